// The page around the web viewer: the screen on a canvas and in the DOM, keys, waits, downloads, printing.
(function () {
  'use strict';

  const columns = 80, rows = 25, cellWidth = 8, cellHeight = 16;
  const width = columns * cellWidth, height = rows * cellHeight;
  // The 16 colours of the PC's text modes, as the colour adapter shows them.
  const colours = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  // The adapter toggles the cursor every 8 frames and blinking text every 16, at 60 frames a second.
  const cursorPhaseMs = 8000 / 60;
  const cursorScanLines = [14, 15];

  const canvas = document.getElementById('selfdoc-canvas');
  const context = canvas.getContext('2d', { alpha: false });
  const frame = context.createImageData(width, height);
  const pixels = new Uint32Array(frame.data.buffer);
  const textView = document.getElementById('selfdoc-text');
  const message = document.getElementById('selfdoc-message');
  const printView = document.getElementById('selfdoc-print');

  // Colours as the canvas stores them: bytes R, G, B, A in memory.
  const canvasColours = colours.map((rgb) => (0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | rgb >> 16) >>> 0);

  // Glyph rows, 16 a character, bit 7 the leftmost pixel: one line of 32 hex digits per character.
  function readFont() {
    const lines = document.getElementById('selfdoc-font').textContent.trim().split(/\s+/);
    const glyphs = new Uint8Array(256 * cellHeight);
    lines.forEach((line, character) => {
      for (let row = 0; row < cellHeight; ++row) glyphs[character * cellHeight + row] = parseInt(line.substr(row * 2, 2), 16);
    });
    return glyphs;
  }
  const glyphs = readFont();

  let video = new Uint8Array(columns * rows * 2);
  let cursor = [0, 0];
  let glyphText = null;          // CP437 byte to Unicode character, from the viewer
  let phase = 0;                 // counts cursor phases: the cursor shows in even ones, blinking text in 0 and 1
  let firstFrame = true;

  function drawCell(cell) {
    const character = video[cell * 2], attribute = video[cell * 2 + 1];
    const background = canvasColours[(attribute >> 4) & 7];
    let foreground = canvasColours[attribute & 15];
    if (attribute & 0x80 && (phase & 2)) foreground = background;
    const row = Math.floor(cell / columns), column = cell % columns;
    const cursorHere = row === cursor[0] && column === cursor[1] && (phase & 1) === 0;
    const pair = [background, foreground];
    let at = row * cellHeight * width + column * cellWidth;
    for (let line = 0; line < cellHeight; ++line, at += width) {
      // The cursor shows in the cell's foreground colour, blinking text or not.
      const cursorLine = cursorHere && cursorScanLines.includes(line);
      const bits = cursorLine ? 0xff : glyphs[character * cellHeight + line];
      pair[1] = cursorLine ? canvasColours[attribute & 15] : foreground;
      for (let x = 0; x < cellWidth; ++x) pixels[at + x] = pair[(bits >> (7 - x)) & 1];
    }
  }

  // What the canvas shows now, so that a frame draws only the cells that look different.
  const shown = { video: new Uint8Array(columns * rows * 2), cursor: [-1, -1], phase: -1, all: true };

  function cellChanged(cell) {
    if (shown.all) return true;
    const at = cell * 2;
    if (video[at] !== shown.video[at] || video[at + 1] !== shown.video[at + 1]) return true;
    if ((video[at + 1] & 0x80) && ((phase ^ shown.phase) & 2)) return true;
    const row = Math.floor(cell / columns), column = cell % columns;
    const cursorMoved = cursor[0] !== shown.cursor[0] || cursor[1] !== shown.cursor[1] || ((phase ^ shown.phase) & 1);
    return cursorMoved && ((row === cursor[0] && column === cursor[1]) || (row === shown.cursor[0] && column === shown.cursor[1]));
  }

  function drawScreen() {
    let firstRow = rows, lastRow = -1;
    for (let cell = 0; cell < columns * rows; ++cell) {
      if (!cellChanged(cell)) continue;
      drawCell(cell);
      const row = Math.floor(cell / columns);
      firstRow = Math.min(firstRow, row);
      lastRow = row;
    }
    shown.video.set(video);
    shown.cursor = cursor.slice();
    shown.phase = phase;
    shown.all = false;
    if (lastRow >= 0) context.putImageData(frame, 0, 0, 0, firstRow * cellHeight, width, (lastRow - firstRow + 1) * cellHeight);
  }

  function screenLines() {
    const lines = [];
    for (let row = 0; row < rows; ++row) {
      let line = '';
      for (let column = 0; column < columns; ++column) line += glyphText[video[(row * columns + column) * 2]];
      lines.push(line);
    }
    return lines;
  }

  function hex(byte) { return (byte < 16 ? '0' : '') + byte.toString(16); }

  const api = {
    // 25 strings of 80 characters, as `selfdoc play --json` gives them.
    screen: () => (glyphText ? screenLines() : []),
    // 25 strings of 160 lower-case hex digits: each cell's attribute byte.
    attrs: () => {
      const lines = [];
      for (let row = 0; row < rows; ++row) {
        let line = '';
        for (let column = 0; column < columns; ++column) line += hex(video[(row * columns + column) * 2 + 1]);
        lines.push(line);
      }
      return lines;
    },
    cursor: () => cursor.slice(),
    waiting: false,   // the viewer blocks for a key and none is queued
    ended: false,     // the viewer has exited
    error: null,      // the reader's message when the embedded image is bad
  };
  window.selfdoc = api;

  // Keys, as the key script names them; the viewer maps them to scan codes and characters.
  const namedKeys = {
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', PageUp: 'PgUp', PageDown: 'PgDn',
    Home: 'Home', End: 'End', Insert: 'Ins', Delete: 'Del', Escape: 'Esc', Enter: 'Enter', Backspace: 'Bksp',
    Tab: 'Tab', ' ': 'Space',
  };
  const keyQueue = [];
  const longestQueue = 64;
  let keyWaiter = null;   // wakes the viewer's blocking key read
  let sleeper = null;     // the viewer's tick sleep: { timer, wake, untilKey }

  function scriptOfKey(event) {
    const key = event.key, plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (/^F([1-9]|10)$/.test(key)) return plain ? '<' + (event.shiftKey ? 'Shift-' : '') + key + '>' : null;
    if (namedKeys[key]) return plain ? '<' + namedKeys[key] + '>' : null;
    if (event.metaKey) return null;
    if (event.ctrlKey !== event.altKey) {
      const letter = /^Key([A-Z])$/.exec(event.code);
      if (!letter) return null;
      if (event.ctrlKey && letter[1] === 'C' && String(window.getSelection())) return null;  // copying
      return '<' + (event.ctrlKey ? 'Ctrl-' : 'Alt-') + letter[1] + '>';
    }
    return [...key].length === 1 ? key : null;
  }

  // A key ends the blocking key read, and the sleep of a key check; a tick read sleeps to its tick.
  function wakeForKey() {
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake();
    } else if (sleeper && sleeper.untilKey) {
      clearTimeout(sleeper.timer);
      const wake = sleeper.wake;
      sleeper = null;
      wake();
    }
  }

  document.addEventListener('keydown', (event) => {
    if (api.ended || api.error || event.isComposing) return;
    const script = scriptOfKey(event);
    if (script === null) return;
    event.preventDefault();
    if (keyQueue.length < longestQueue) keyQueue.push(script);
    api.waiting = false;
    wakeForKey();
  });

  function showText() {
    const text = screenLines().join('\n');
    if (textView.textContent !== text) textView.textContent = text;
  }

  // Crisp at any device pixel ratio: a whole number of device pixels per font pixel whenever the window
  // has room for one; the text layer lies over the canvas cell for cell.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    let device = Math.min(window.innerWidth / width, window.innerHeight / height) * ratio;
    if (device >= 1) device = Math.floor(device);
    const scale = device / ratio;
    canvas.style.width = width * scale + 'px';
    canvas.style.height = height * scale + 'px';
    // Centred on a device pixel's edge, so that no font pixel straddles two.
    const box = document.getElementById('selfdoc-screen').style;
    box.left = Math.max(0, Math.floor((window.innerWidth - width * scale) / 2 * ratio)) / ratio + 'px';
    box.top = Math.max(0, Math.floor((window.innerHeight - height * scale) / 2 * ratio)) / ratio + 'px';
    textView.style.font = cellHeight * scale + 'px/' + cellHeight * scale + 'px monospace';
    textView.style.transform = 'none';
    const measured = textView.scrollWidth;
    if (measured > 0) textView.style.transform = 'scaleX(' + width * scale / measured + ')';
  }
  window.addEventListener('resize', fit);
  // A new device pixel ratio (the page moved to another screen, or zoomed) need not resize the window.
  (function watchRatio() {
    matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)').addEventListener('change', () => {
      fit();
      watchRatio();
    }, { once: true });
  }());

  // The text as the viewer wrote it: line ends and tabs as such, every other byte as its glyph.
  function textOfBytes(bytes) {
    let text = '';
    for (const byte of bytes) {
      if (byte === 0x0d) continue;
      text += byte === 0x0a || byte === 0x09 || byte === 0x0c ? String.fromCharCode(byte) : glyphText[byte];
    }
    return text;
  }

  // A name typed at the prompt may carry a drive and folders; the download takes the last part.
  function downloadName(name) {
    const last = name.split(/[\\/:]/).pop();
    return last || 'document.txt';
  }

  const hooks = {
    show(bytes, row, column, ended) {
      video = bytes.slice();
      cursor = [row, column];
      drawScreen();
      showText();
      if (firstFrame) {
        firstFrame = false;
        performance.mark('selfdoc-first-frame');
        fit();
      }
      if (ended) api.ended = true;
    },
    nextKey: () => (keyQueue.length ? keyQueue.shift() : null),
    waitForKey(wake) {
      if (keyQueue.length) return setTimeout(wake, 0);
      keyWaiter = wake;
      api.waiting = true;
    },
    sleep(ms, untilKey, wake) {
      sleeper = { timer: setTimeout(() => { sleeper = null; wake(); }, ms), wake, untilKey };
    },
    print(bytes) {
      printView.textContent = textOfBytes(bytes);
      setTimeout(() => window.print(), 0);
    },
    download(name, bytes) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = downloadName(name);
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    },
    fail(text) {
      api.error = text;
      document.getElementById('selfdoc-screen').hidden = true;
      message.textContent = 'This document cannot be shown: ' + text;
      message.hidden = false;
    },
    title(text) {
      if (text) document.title = text;
    },
  };

  setInterval(() => {
    phase = (phase + 1) & 3;
    if (!firstFrame) drawScreen();
  }, cursorPhaseMs);

  function imageBytes() {
    const text = document.getElementById('selfdoc-image').textContent.replace(/\s+/g, '');
    try {
      return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    } catch (e) {
      return null;
    }
  }

  const image = imageBytes();
  if (!image) {
    hooks.fail('the embedded image is not valid base64');
    return;
  }
  createSelfdocViewer({ page: hooks }).then((viewer) => {
    glyphText = [];
    for (let byte = 0; byte < 256; ++byte) glyphText.push(String.fromCodePoint(viewer._selfdoc_glyph(byte)));
    const at = viewer._malloc(Math.max(image.length, 1));
    viewer.HEAPU8.set(image, at);
    viewer._selfdoc_run(at, image.length);
  }, (reason) => hooks.fail('the viewer could not start: ' + reason));
}());
