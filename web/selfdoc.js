// The page around the web viewer: the screen on a canvas and in the DOM, the document's text, keys from
// the keyboard, touch and the wheel, the place in the address, waits, downloads and printing.
(function () {
  'use strict';

  const columns = 80, rows = 25, cellWidth = 8, cellHeight = 16;
  const width = columns * cellWidth, height = rows * cellHeight;
  const pageLines = 23;
  // The 16 colours of the PC's text modes, as the colour adapter shows them.
  const colours = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  const cssColours = colours.map((rgb) => '#' + rgb.toString(16).padStart(6, '0'));
  // The adapter toggles the cursor every 8 frames and blinking text every 16, at 60 frames a second.
  const cursorPhaseMs = 8000 / 60;

  const byId = (id) => document.getElementById(id);
  const root = document.documentElement;
  const stage = byId('selfdoc-stage'), screenBox = byId('selfdoc-screen'), canvas = byId('selfdoc-canvas');
  const cursorView = byId('selfdoc-cursor'), textView = byId('selfdoc-text'), endedNote = byId('selfdoc-ended');
  const strip = byId('selfdoc-keys'), stripToggle = byId('selfdoc-keys-toggle'), typing = byId('selfdoc-typing');
  const live = byId('selfdoc-live'), message = byId('selfdoc-message');
  const context = canvas.getContext('2d', { alpha: false });
  const frame = context.createImageData(width, height);
  const pixels = new Uint32Array(frame.data.buffer);
  // The document's lines as the page holds them, without markup; line k is the viewer's line k.
  const documentLines = byId('selfdoc-lines').textContent.split('\n');

  // Colours as the canvas stores them: bytes R, G, B, A in memory.
  const canvasColours = colours.map((rgb) => (0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | rgb >> 16) >>> 0);

  // Glyph rows, 16 a character, bit 7 the leftmost pixel: one line of 32 hex digits per character.
  function readFont() {
    const lines = byId('selfdoc-font').textContent.trim().split(/\s+/);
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
  let blinking = false;          // some cell of the screen has the blink bit
  let firstFrame = true;

  // ---- The screen: the canvas draws the cells, a small element over it the cursor, so that a blink of
  // the cursor redraws nothing of the canvas.

  function drawCell(cell) {
    const character = video[cell * 2], attribute = video[cell * 2 + 1];
    const background = canvasColours[(attribute >> 4) & 7];
    const foreground = attribute & 0x80 && (phase & 2) ? background : canvasColours[attribute & 15];
    const pair = [background, foreground];
    let at = Math.floor(cell / columns) * cellHeight * width + (cell % columns) * cellWidth;
    for (let line = 0; line < cellHeight; ++line, at += width) {
      const bits = glyphs[character * cellHeight + line];
      for (let x = 0; x < cellWidth; ++x) pixels[at + x] = pair[(bits >> (7 - x)) & 1];
    }
  }

  // What the canvas shows now, so that a frame draws only the cells that look different.
  const shown = { video: new Uint8Array(columns * rows * 2), phase: -1, all: true };

  function cellChanged(cell) {
    if (shown.all) return true;
    const at = cell * 2;
    if (video[at] !== shown.video[at] || video[at + 1] !== shown.video[at + 1]) return true;
    return (video[at + 1] & 0x80) !== 0 && ((phase ^ shown.phase) & 2) !== 0;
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
    shown.phase = phase;
    shown.all = false;
    if (lastRow >= 0) context.putImageData(frame, 0, 0, 0, firstRow * cellHeight, width, (lastRow - firstRow + 1) * cellHeight);
  }

  // The cursor covers scan lines 14 and 15 of its cell, in the cell's foreground colour.
  function placeCursor() {
    const [row, column] = cursor;
    const onScreen = row < rows && column < columns;
    cursorView.hidden = !onScreen;
    if (!onScreen) return;
    cursorView.style.left = column * 100 / columns + '%';
    cursorView.style.top = (row * cellHeight + 14) * 100 / height + '%';
    cursorView.style.background = cssColours[video[(row * columns + column) * 2 + 1] & 15];
  }

  // The cursor blinks while the reader is at work and for a few seconds after; then it stays on, so that
  // a page waiting for a key draws nothing at all (each blink costs the browser a frame). Blinking
  // text is the document's own and goes on blinking.
  const cursorRestMs = 5000;
  let lastInput = 0, blinkTimer = null;
  const cursorResting = () => performance.now() - lastInput > cursorRestMs;

  function showCursorPhase() { cursorView.style.opacity = phase & 1 && !cursorResting() ? '0' : '1'; }

  // One phase of the adapter's blinking; blinking text changes every other phase.
  function blinkStep() {
    phase = (phase + 1) & 3;
    showCursorPhase();
    if (blinking && (phase & 1) === 0 && !firstFrame) drawScreen();
    if (!blinking && cursorResting()) stopBlinking();
  }

  // With reduced motion nothing blinks: the cursor stays on, blinking text stays shown.
  const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');
  function keepBlinking() {
    if (blinkTimer === null && !reducedMotion.matches) blinkTimer = setInterval(blinkStep, cursorPhaseMs);
  }
  function stopBlinking() {
    clearInterval(blinkTimer);
    blinkTimer = null;
  }
  function noteInput() {
    lastInput = performance.now();
    keepBlinking();
  }
  function followMotionSetting() {
    stopBlinking();
    phase = 0;
    showCursorPhase();
    if (!firstFrame) drawScreen();
    keepBlinking();
  }
  reducedMotion.addEventListener('change', followMotionSetting);

  function screenLines() {
    const lines = [];
    for (let row = 0; row < rows; ++row) {
      let line = '';
      for (let column = 0; column < columns; ++column) line += glyphText[video[(row * columns + column) * 2]];
      lines.push(line);
    }
    return lines;
  }

  function showText() {
    const text = screenLines().join('\n');
    if (textView.textContent !== text) textView.textContent = text;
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

  // ---- The place: the address names the view's top line, and a screen reader hears of a new one.

  let topLine = 0, announcedLine = 0, placeTimer = null;
  const placeDelayMs = 400;  // a burst of moves is one new address and one announcement

  function noteTopLine(line) {
    topLine = line;
    if (placeTimer === null) placeTimer = setTimeout(followPlace, placeDelayMs);
  }

  function followPlace() {
    placeTimer = null;
    if (topLine !== announcedLine) {
      announcedLine = topLine;
      const words = (documentLines[topLine] || '').replace(/[\u2500-\u259f]+/g, ' ').trim();
      live.textContent = 'Line ' + (topLine + 1) + (words ? ': ' + words : '');
    }
    // Replaced, not pushed: moving through a document makes no history.
    const place = topLine > 0 ? '#line=' + (topLine + 1) : '';
    if (location.hash !== place) history.replaceState(history.state, '', place || location.pathname + location.search);
  }

  // The keys that bring the viewer to the place an address names: #line=N, #marker=K.
  function keysOfPlace(hash) {
    const line = /^#line=(\d{1,4})$/.exec(hash);
    if (line) return Number(line[1]) > 1 ? ['N', '<Home>', ...line[1], '<Enter>'] : [];
    const marker = /^#marker=(\d)$/.exec(hash);
    if (marker) return ['<F' + (marker[1] === '0' ? 10 : marker[1]) + '>'];
    return [];
  }

  // ---- Keys, as the key script names them; the viewer maps them to scan codes and characters.

  const namedKeys = {
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', PageUp: 'PgUp', PageDown: 'PgDn',
    Home: 'Home', End: 'End', Insert: 'Ins', Delete: 'Del', Escape: 'Esc', Enter: 'Enter', Backspace: 'Bksp',
    ' ': 'Space',
  };
  const tabScan = 0x0f, shiftF1Scan = 0x54;
  let keyTable = new Set();   // the scan codes of the image's key table
  const keyQueue = [];
  const longestQueue = 64;
  let keyWaiter = null;   // wakes the viewer's blocking key read
  let sleeper = null;     // the viewer's tick sleep: { timer, wake, untilKey }

  // Only the keys the viewer reads: the named keys of its key table and its prompts, F1 to F10, typed
  // characters, and of Ctrl and Alt only Ctrl+S and Alt+S; every other key stays the browser's.
  function scriptOfKey(event) {
    const key = event.key;
    if (event.metaKey) return null;
    if (event.ctrlKey !== event.altKey) return event.code === 'KeyS' ? (event.ctrlKey ? '<Ctrl-S>' : '<Alt-S>') : null;
    const alone = !event.ctrlKey;  // both Ctrl and Alt: AltGr, which types characters only
    const functionKey = /^F([1-9]|10)$/.exec(key);
    if (functionKey) {
      if (!alone || (event.shiftKey && !keyTable.has(shiftF1Scan + Number(functionKey[1]) - 1))) return null;
      return '<' + (event.shiftKey ? 'Shift-' : '') + key + '>';
    }
    if (key === 'Tab') return alone && !event.shiftKey && keyTable.has(tabScan) ? '<Tab>' : null;
    if (namedKeys[key]) return alone ? '<' + namedKeys[key] + '>' : null;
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

  function queueKeys(scripts) {
    if (api.ended || api.error || !glyphText) return;
    noteInput();
    for (const script of scripts) if (keyQueue.length < longestQueue) keyQueue.push(script);
    api.waiting = false;
    wakeForKey();
  }

  // `count` lines on (negative: back), as the Down and Up arrows move them.
  function queueLines(count) {
    queueKeys(Array(Math.min(Math.abs(count), longestQueue)).fill(count > 0 ? '<Down>' : '<Up>'));
  }

  document.addEventListener('keydown', (event) => {
    if (api.error || event.isComposing) return;
    if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    const script = scriptOfKey(event);
    if (script === null) return;
    event.preventDefault();
    if (api.ended) return event.repeat ? undefined : restart();
    queueKeys([script]);
    // The line editor ends at Enter or Esc: the soft keyboard goes with it.
    if (event.target === typing && (script === '<Enter>' || script === '<Esc>')) typing.blur();
  });

  // ---- Touch, the wheel and the key strip.

  // A swipe moves the view line by line with the finger; a flick at its end moves a page.
  const flickPxPerMs = 0.8, flickSpanMs = 100;
  let swipe = null;   // { id, anchor, track: [[time, y]] }

  function rowHeight() { return screenBox.getBoundingClientRect().height / rows; }

  stage.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch') return;
    swipe = swipe ? null : { id: event.pointerId, anchor: event.clientY, track: [[event.timeStamp, event.clientY]] };
  });
  stage.addEventListener('pointermove', (event) => {
    if (!swipe || event.pointerId !== swipe.id) return;
    swipe.track.push([event.timeStamp, event.clientY]);
    const lines = Math.trunc((swipe.anchor - event.clientY) / rowHeight());
    if (lines === 0) return;
    swipe.anchor -= lines * rowHeight();
    queueLines(lines);
  });
  stage.addEventListener('pointerup', (event) => {
    if (!swipe || event.pointerId !== swipe.id) return;
    const recent = swipe.track.filter(([time]) => time >= event.timeStamp - flickSpanMs);
    swipe = null;
    if (recent.length < 2) return;
    const [start, end] = [recent[0], recent[recent.length - 1]];
    const speed = (start[1] - end[1]) / Math.max(end[0] - start[0], 1);
    if (Math.abs(speed) >= flickPxPerMs) queueKeys([speed > 0 ? '<PgDn>' : '<PgUp>']);
  });
  stage.addEventListener('pointercancel', () => { swipe = null; });
  stage.addEventListener('click', (event) => { if (api.ended && event.target !== stripToggle) restart(); });

  // A notch of the wheel moves three lines, as the terminal's --mouse has it; Ctrl and the wheel zoom.
  const notchPx = 100, notchLines = 3;
  let wheelRest = 0;
  function linesOfWheel(event) {
    if (event.deltaMode === WheelEvent.DOM_DELTA_LINE) return Math.trunc(event.deltaY);
    if (event.deltaMode === WheelEvent.DOM_DELTA_PAGE) return Math.trunc(event.deltaY) * pageLines;
    if (Math.abs(event.deltaY) >= notchPx / 2)
      return Math.sign(event.deltaY) * notchLines * Math.max(1, Math.round(Math.abs(event.deltaY) / notchPx));
    wheelRest += event.deltaY;  // a touchpad's small steps add up
    const lines = Math.trunc(wheelRest * notchLines / notchPx);
    wheelRest -= lines * notchPx / notchLines;
    return lines;
  }
  document.addEventListener('wheel', (event) => {
    if (event.ctrlKey || api.ended || api.error) return;
    event.preventDefault();
    const lines = linesOfWheel(event);
    if (lines) queueLines(lines);
  }, { passive: false });

  // The strip's buttons: [label, key, accessible name if the label is a sign, input mode of a prompt].
  const stripRows = [
    [['PgUp', '<PgUp>'], ['PgDn', '<PgDn>'], ['↑', '<Up>', 'Up'], ['↓', '<Down>', 'Down'], ['←', '<Left>', 'Left'],
      ['→', '<Right>', 'Right'], ['Home', '<Home>'], ['End', '<End>'], ['Esc', '<Esc>'],
      ['Find', 'F', null, 'text'], ['Go to line', 'N', null, 'numeric'], ['Write', 'T', null, 'text']],
    Array.from({ length: 10 }, (_, i) => ['F' + (i + 1), '<F' + (i + 1) + '>']),
  ];

  function pressStripKey(key, inputMode) {
    if (api.ended) return restart();
    queueKeys([key]);
    if (key === '<Esc>') typing.blur();
    if (!inputMode) return;
    // A prompt follows: the focused field opens the soft keyboard and feeds the line editor.
    typing.inputMode = inputMode;
    typing.focus();
  }

  function buildStrip() {
    for (const keys of stripRows) {
      const row = document.createElement('div');
      for (const [label, key, name, inputMode] of keys) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label;
        button.dataset.key = key;
        if (name) button.setAttribute('aria-label', name);
        // Pressing a key of the strip leaves the focus (and the soft keyboard) where it is.
        button.addEventListener('pointerdown', (event) => event.preventDefault());
        button.addEventListener('click', () => pressStripKey(key, inputMode));
        row.appendChild(button);
      }
      strip.appendChild(row);
    }
  }
  buildStrip();
  stripToggle.addEventListener('click', () => {
    const showing = root.classList.toggle('selfdoc-show-keys');
    stripToggle.setAttribute('aria-pressed', String(showing));
    fit();
  });

  // What the soft keyboard types arrives as the field's new value; a blank kept in front of it lets
  // Backspace show as the blank's removal even in an empty prompt.
  const keptBlank = ' ';
  function takeTyped() {
    const value = typing.value;
    const keys = value.startsWith(keptBlank) ? [] : ['<Bksp>'];
    for (const character of value.slice(value.startsWith(keptBlank) ? keptBlank.length : 0))
      keys.push(character === ' ' ? '<Space>' : character === '\n' ? '<Enter>' : character);
    typing.value = keptBlank;
    queueKeys(keys);
  }
  typing.addEventListener('input', (event) => { if (!event.isComposing) takeTyped(); });
  typing.addEventListener('compositionend', takeTyped);
  typing.addEventListener('focus', () => { typing.value = keptBlank; });

  // ---- Scaling: whole device pixels a font pixel when that fills most of the room, else a smooth scale
  // that fills it; the text layer lies over the canvas cell for cell.
  const wholeShare = 0.8;

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = stage.clientWidth, roomHeight = stage.clientHeight;
    if (!roomWidth || !roomHeight) return;
    const room = Math.min(roomWidth / width, roomHeight / height) * ratio;  // device pixels a font pixel
    const whole = Math.floor(room);
    const device = whole >= 1 && whole >= wholeShare * room ? whole : room;
    const scale = device / ratio;
    const box = screenBox.style;
    box.width = width * scale + 'px';
    box.height = height * scale + 'px';
    // Centred on a device pixel's edge, so that no font pixel straddles two.
    box.left = Math.max(0, Math.floor((roomWidth - width * scale) / 2 * ratio)) / ratio + 'px';
    box.top = Math.max(0, Math.floor((roomHeight - height * scale) / 2 * ratio)) / ratio + 'px';
    canvas.classList.toggle('selfdoc-smooth', device !== whole);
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

  // ---- The viewer's hooks.

  // A name typed at the prompt may carry a drive and folders; the download takes the last part. A name
  // ending in .EXE gets the image itself, any other the text as the page holds it.
  function download(name) {
    const last = name.split(/[\\/:]/).pop() || 'document.txt';
    const blob = /\.exe$/i.test(last) ? new Blob([image], { type: 'application/octet-stream' })
      : new Blob([documentLines.join('\n') + '\n'], { type: 'text/plain;charset=utf-8' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = last;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  function showEnded(ended) {
    api.ended = ended;
    root.classList.toggle('selfdoc-ended', ended);
    endedNote.hidden = !ended;
  }

  const hooks = {
    show(bytes, row, column, top, ended) {
      video = bytes.slice();
      cursor = [row, column];
      blinking = video.some((byte, at) => at & 1 && byte & 0x80);
      if (blinking) keepBlinking();
      drawScreen();
      placeCursor();
      showText();
      noteTopLine(top);
      if (firstFrame) {
        firstFrame = false;
        performance.mark('selfdoc-first-frame');
        requestAnimationFrame(() => setTimeout(() => root.classList.add('selfdoc-text')));  // once it is painted
      }
      if (ended) {
        keyQueue.length = 0;
        showEnded(true);
      }
    },
    keyTable(scans) { keyTable = new Set(scans); },
    nextKey: () => (keyQueue.length ? keyQueue.shift() : null),
    waitForKey(wake) {
      if (keyQueue.length) return setTimeout(wake, 0);
      keyWaiter = wake;
      api.waiting = true;
    },
    sleep(ms, untilKey, wake) {
      sleeper = { timer: setTimeout(() => { sleeper = null; wake(); }, ms), wake, untilKey };
    },
    // LPT1, LPT2 and PRN: the print dialog, whose style prints the document's text.
    print() { setTimeout(() => window.print(), 0); },
    download,
    fail(text) {
      api.error = text;
      root.classList.replace('selfdoc-live', 'selfdoc-broken');
      message.textContent = 'This document cannot be shown: ' + text;
      message.hidden = false;
    },
    title(text) {
      if (text) document.title = text;
    },
  };

  function imageBytes() {
    const text = byId('selfdoc-image').textContent.replace(/\s+/g, '');
    try {
      return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    } catch (e) {
      return null;
    }
  }

  // The viewer could not start (a host's policy that forbids WebAssembly, a browser without it): the
  // page says so in a sentence and shows the document's text instead of its screen.
  let policyRefused = false;
  document.addEventListener('securitypolicyviolation', () => { policyRefused = true; });
  function failToStart(reason) {
    const refused = policyRefused || /Content.Security.Policy/i.test(String(reason));
    api.error = 'the viewer could not start: ' + String(reason).split('\n')[0];
    root.classList.replace('selfdoc-live', 'selfdoc-failed');
    message.textContent = 'The screen of this document cannot be shown here: ' +
      (refused ? 'the site\'s security policy does not allow WebAssembly.' : 'this browser could not start WebAssembly.') +
      ' Its text follows.';
    message.hidden = false;
  }

  let viewer = null, imageAt = 0;
  function run(openingKeys) {
    keyQueue.push(...openingKeys);
    viewer._selfdoc_run(imageAt, image.length);
  }

  // After the end a key, a tap or a click starts the document again, at its first page.
  function restart() {
    noteInput();
    showEnded(false);
    keyQueue.length = 0;
    run([]);
  }

  function start(module) {
    viewer = module;
    glyphText = [];
    for (let byte = 0; byte < 256; ++byte) glyphText.push(String.fromCodePoint(viewer._selfdoc_glyph(byte)));
    imageAt = viewer._malloc(Math.max(image.length, 1));
    viewer.HEAPU8.set(image, imageAt);
    run(keysOfPlace(location.hash));
  }

  fit();
  noteInput();
  followMotionSetting();
  window.addEventListener('hashchange', () => queueKeys(keysOfPlace(location.hash)));
  const image = imageBytes();
  if (!image) {
    hooks.fail('the embedded image is not valid base64');
    return;
  }
  if (typeof createSelfdocViewer !== 'function') {
    failToStart('the viewer\'s script did not load');
    return;
  }
  createSelfdocViewer({ page: hooks }).then(start, failToStart);
}());
