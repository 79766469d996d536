// The web page in headless Chromium: after every key its screen, attributes, cursor and canvas match
// `selfdoc play`; downloads, printing, a self-scrolling page in real time, a bad image, no requests.
// Usage: node browser_test.mjs --selfdoc BINARY --source DIR
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { Browser } from './devtools.mjs';
import { commandText, coloursText, scrollingText, tourText, tourTitle } from './documents.mjs';

const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const selfdoc = options.selfdoc, source = options.source;
const work = mkdtempSync(join(tmpdir(), 'selfdoc-web-'));
const failures = [];

function fail(what) {
  failures.push(what);
  console.log('FAIL ' + what);
}

function run(args, input) {
  const result = spawnSync(selfdoc, args, { cwd: work, input, encoding: 'utf8', maxBuffer: 64 << 20 });
  if (result.status !== 0 && !args.includes('info')) throw new Error('selfdoc ' + args.join(' ') + ': ' + result.stderr);
  return result;
}

// ---- the oracle's own tables: the colour adapter's palette, CP437's glyphs, the font file.
const palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
const cp437 = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼' +
  Array.from({ length: 95 }, (_, i) => String.fromCharCode(32 + i)).join('') + '⌂' +
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
const byteOfGlyph = new Map([...cp437].map((glyph, byte) => [glyph, byte]).reverse());
const font = readFileSync(join(source, 'web/font/cp437-8x16.hex'), 'utf8').trim().split('\n')
  .map((line) => Array.from({ length: 16 }, (_, row) => parseInt(line.substr(row * 2, 2), 16)));

// ---- documents and their pages.
const documents = {
  tour: { text: tourText(source), pack: ['--title', tourTitle], title: tourTitle },
  colours: { text: coloursText(), pack: ['--title', 'Colours <&> ½'], title: 'Colours <&> ½' },
  command: { text: commandText, pack: [], title: 'command.txt' },
  scrolling: { text: scrollingText(), pack: [], title: 'scrolling.txt' },
};
for (const [name, document] of Object.entries(documents)) {
  document.file = join(work, name + '.txt');
  writeFileSync(document.file, document.text);
  document.page = join(work, name + '.html');
  document.image = join(work, name + '.exe');  // the same image, for the player
  run(['pack', document.file, '--html', '-o', document.page, ...document.pack]);
  run(['pack', document.file, '-o', document.image, ...document.pack]);
}

// ---- key scripts over the viewer's features, compared key by key.
const word = (text) => [...text].map((c) => (c === ' ' ? '<Space>' : c));
const cases = [
  { document: 'tour', keys: ['<PgDn>', '<Down>', '<Down>', '<Up>', '<Right>', '<Right>', '<Left>', '<End>', '<Up>', '<Home>'] },
  { document: 'tour', keys: ['<F2>', '<F3>', '<F4>', '<F5>', '<F10>', '<Shift-F2>'] },
  { document: 'tour', keys: ['F', ...word('colour'), '<Enter>', 'C', 'N', ...word('120'), '<Enter>'] },
  { document: 'tour', keys: ['N', '1', '2', '<Left>', '<Ins>', '5', '<Bksp>', '<Del>', '<Enter>', 'F', 'a', 'b', '<Esc>'] },
  { document: 'tour', keys: ['<F6>', 'x', '<Down>', '<Down>', '<F7>', '<PgDn>', '<Down>', '<F8>', '<Up>'] },
  { document: 'tour', keys: ['S', '<PgDn>', '<Down>', '<Right>', 'S', '<PgUp>', '<Ctrl-B>', '<Alt-Q>', '<Tab>'] },
  { document: 'tour', keys: ['T', '<Esc>', '<PgDn>', '<Esc>'] },
  { document: 'colours', keys: ['<Right>', '<Left>', '<Down>'] },
  { document: 'command', keys: ['x', '<Down>', 'y', '<Esc>'] },
];

// One key a tick, as a person types after each screen has settled; the tick after the last lets a viewer
// that checks for a key before it blocks (the wait command) reach its blocking read.
function paced(keys) { return [...keys, ''].join(' <wait 1> '); }

function played(document, keys) {
  const result = JSON.parse(run(['play', document.image, '--keys', paced(keys), '--json']).stdout);
  if (result.end !== 'blocked' && result.end !== 'exit') throw new Error('the player ended by "' + result.end + '" after ' + keys.join(' '));
  return result;
}

const settled = 'window.selfdoc && (selfdoc.waiting || selfdoc.ended || selfdoc.error !== null)';

async function pageState(page) {
  return JSON.parse(await page.evaluate('JSON.stringify({screen: selfdoc.screen(), attrs: selfdoc.attrs(), cursor: selfdoc.cursor(), ended: selfdoc.ended, text: document.getElementById("selfdoc-text").textContent})'));
}

async function canvasPixels(page) {
  const data = await page.evaluate(`(() => {
    const canvas = document.getElementById('selfdoc-canvas');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 8192) text += String.fromCharCode.apply(null, rgba.subarray(i, i + 8192));
    return [canvas.width, canvas.height, btoa(text)];
  })()`);
  return { width: data[0], height: data[1], rgba: Buffer.from(data[2], 'base64') };
}

// Whether a cell's pixels are the glyph with its foreground `shown` (the background while blinking text
// is off), and the cursor's scan lines 14 and 15 in the foreground colour when `cursorOn`.
function cellIs(pixels, row, column, byte, attribute, shown, cursorOn) {
  const foreground = palette[attribute & 15], background = palette[(attribute >> 4) & 7];
  const pixel = (x, y) => {
    const at = ((row * 16 + y) * 640 + column * 8 + x) * 4;
    return pixels.rgba[at] << 16 | pixels.rgba[at + 1] << 8 | pixels.rgba[at + 2];
  };
  const lineIs = (y, bits, on) => [...Array(8).keys()].every((x) => pixel(x, y) === (bits & (0x80 >> x) ? on : background));
  return [...Array(16).keys()].every((y) => (cursorOn && y >= 14 ? lineIs(y, 0xff, foreground) : lineIs(y, font[byte][y], shown)));
}

// A cell as the adapter may draw it at some moment: blinking text on or off, the cursor on or off.
function cellMatches(pixels, row, column, byte, attribute, cursorHere) {
  const foreground = palette[attribute & 15], background = palette[(attribute >> 4) & 7];
  const shown = attribute & 0x80 ? [foreground, background] : [foreground];
  const cursor = cursorHere ? [false, true] : [false];
  return shown.some((s) => cursor.some((c) => cellIs(pixels, row, column, byte, attribute, s, c)));
}

function compareCanvas(what, pixels, expected) {
  if (pixels.width !== 640 || pixels.height !== 400) return fail(`${what}: the canvas is ${pixels.width}x${pixels.height}`);
  for (let row = 0; row < 25; ++row) {
    const glyphs = [...expected.screen[row]];
    for (let column = 0; column < 80; ++column) {
      const byte = byteOfGlyph.get(glyphs[column]);
      const attribute = parseInt(expected.attrs[row].substr(column * 2, 2), 16);
      const cursorHere = expected.cursor[0] === row && expected.cursor[1] === column;
      if (!cellMatches(pixels, row, column, byte, attribute, cursorHere))
        return fail(`${what}: canvas cell ${row},${column} is not glyph ${byte.toString(16)} in ${attribute.toString(16)}`);
    }
  }
}

function compareState(what, got, expected) {
  for (let row = 0; row < 25; ++row) {
    if (got.screen[row] !== expected.screen[row])
      return fail(`${what}: row ${row} reads\n  "${got.screen[row]}"\n  not "${expected.screen[row]}"`);
    if (got.attrs[row] !== expected.attrs[row]) return fail(`${what}: the attributes of row ${row} differ`);
  }
  if (got.cursor.join() !== expected.cursor.join()) return fail(`${what}: cursor ${got.cursor} not ${expected.cursor}`);
  if (got.text !== expected.screen.join('\n')) return fail(`${what}: the page's text is not its screen`);
  if (got.ended !== (expected.end === 'exit')) return fail(`${what}: ended is ${got.ended}, the player ended by ${expected.end}`);
}

async function openPage(browser, file, ready = settled) {
  const page = await browser.newPage();
  await page.send('Page.addScriptToEvaluateOnNewDocument', {
    // Every key press the page has taken in, so that a check never reads the screen from before the key.
    source: "window.print = () => { window.printedText = document.getElementById('selfdoc-print').textContent; };" +
      'window.keysSeen = 0; window.addEventListener("keydown", () => ++window.keysSeen, true);',
  });
  await page.goto(pathToFileURL(file).href);
  await page.until(ready);
  return page;
}

async function closePage(browser, page) {
  const [own, ...others] = page.requests;  // the first is the page itself
  for (const url of others)
    if (url !== own && !url.startsWith('data:') && !url.startsWith('blob:')) fail(`a page asked for ${url}`);
  for (const e of page.exceptions) fail('an exception in the page: ' + JSON.stringify(e).slice(0, 300));
  await browser.send('Target.closeTarget', { targetId: page.targetId });
}

async function keyByKey(browser, c) {
  const document = documents[c.document];
  const page = await openPage(browser, document.page);
  const title = await page.evaluate('document.title');
  if (title !== document.title) fail(`${c.document}: the tab's title is "${title}", not "${document.title}"`);
  for (let n = 0; n <= c.keys.length; ++n) {
    const what = `${c.document} after "${c.keys.slice(0, n).join(' ')}"`;
    if (n > 0) {
      await page.press(c.keys[n - 1]);
      if (!(await page.until(`keysSeen === ${n} && ${settled}`).then(() => true, () => false))) {
        fail(`${what}: the page neither waits for a key nor ended`);
        break;
      }
    }
    const expected = played(document, c.keys.slice(0, n));
    const before = failures.length;
    compareState(what, await pageState(page), expected);
    compareCanvas(what, await canvasPixels(page), expected);
    if (failures.length !== before) break;
  }
  await closePage(browser, page);
}

// T with a file name downloads the text under that name; LPT1 prints it; NUL writes nothing.
async function writing(browser) {
  const document = documents.tour;
  const downloads = join(work, 'downloads');
  await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  const page = await openPage(browser, document.page);
  let typed = 0;
  const type = async (keys) => {
    for (const key of keys) {
      await page.press(key);
      await page.until(`keysSeen === ${++typed} && ${settled}`);
    }
  };
  const done = browser.event((m) => m.method === 'Browser.downloadProgress' && m.params.state === 'completed');
  await type(['T', ...word('C:\\NOTES\\TOUR.TXT'), '<Enter>']);
  await done;
  const image = document.image;
  const expectedBytes = spawnSync(selfdoc, ['unpack', image], { maxBuffer: 64 << 20 }).stdout;
  // Printed as a printer takes the bytes: line ends, tabs and form feeds act; the rest shows as glyphs.
  const expectedText = run(['unpack', image, '--utf8']).stdout.replace(/\r/g, '').replace(/○/g, '\t').replace(/♀/g, '\f');
  const names = readdirSync(downloads);
  if (names.join() !== 'TOUR.TXT') fail(`T downloaded ${names.join(', ') || 'nothing'}, not TOUR.TXT`);
  else if (!readFileSync(join(downloads, 'TOUR.TXT')).equals(expectedBytes)) fail('the download is not the stored text');
  await type(['T', '<Home>', ...word('lpt1'), '<Enter>']);
  await page.until('window.printedText !== undefined', 3000).catch(() => fail('LPT1 opened no print dialog'));
  const printed = await page.evaluate('window.printedText');
  if (printed !== undefined && printed !== expectedText) fail('the printed text is not the document\'s text');
  await type(['T', '<Home>', ...word('nul'), '<Enter>']);
  if (readdirSync(downloads).length !== 1) fail('NUL made a download');
  await closePage(browser, page);
}

// The self-scrolling page steps every 8 ticks of 65,536 / 1,193,182 seconds, and Ins halves the period,
// within 10% over 16 steps; timed from the step after the keys. The steps are timed by the page's own
// clock, so the cases' pages scroll side by side, each in a tab of its own.
async function realTime(browser) {
  const cases = [{ keys: [], ticks: 8 }, { keys: ['<Ins>'], ticks: 4 }, { keys: ['<Ins>', '<Ins>', '<Ins>'], ticks: 1 }];
  await Promise.all(cases.map((c) => scrollsInTime(browser, c)));
}

async function scrollsInTime(browser, c) {
  const tickMs = 65536 / 1193182 * 1000, steps = 16;
  const page = await openPage(browser, documents.scrolling.page, 'window.selfdoc && selfdoc.screen().length > 0');
  const step = (count) => page.evaluate(`new Promise((resolve) => {
    const times = [];
    let last = selfdoc.screen()[1];
    const timer = setInterval(() => {
      const now = selfdoc.screen()[1];
      if (now === last) return;
      last = now;
      times.push(performance.now());
      if (times.length === ${count}) { clearInterval(timer); resolve(times); }
    }, 1);
  })`);
  await step(1);
  for (const key of c.keys) await page.press(key);
  await step(2);  // the key is taken before a step
  const times = await step(steps + 1);
  const stepMs = (times[steps] - times[0]) / steps, expectedMs = c.ticks * tickMs;
  console.log(`self-scrolling after "${c.keys.join(' ')}": ${stepMs.toFixed(1)} ms a step, ${expectedMs.toFixed(1)} expected`);
  if (Math.abs(stepMs - expectedMs) > expectedMs * 0.1)
    fail(`after "${c.keys.join(' ')}" the page scrolls a line every ${stepMs.toFixed(1)} ms, not ${expectedMs.toFixed(1)}`);
  await closePage(browser, page);
}

// A damaged image in a page: the reader's message, in the page and in selfdoc.error.
async function badImage(browser) {
  const image = join(work, 'bad.exe');
  run(['pack', documents.command.file, '-o', image]);
  const bytes = readFileSync(image);
  bytes[bytes.length - 1] ^= 0x40;  // the last line table entry no longer points at the end of the text
  writeFileSync(image, bytes);
  const reader = run(['info', image]).stderr.trim();
  const message = reader.slice(reader.indexOf(': ') + 2);
  const good = readFileSync(documents.command.page, 'utf8');
  const bad = good.replace(/(<script id="selfdoc-image" type="application\/octet-stream">)[^<]*/, (_, open) => open + bytes.toString('base64'));
  const page = join(work, 'bad.html');
  writeFileSync(page, bad);
  const tab = await openPage(browser, page);
  const shown = await tab.evaluate('[selfdoc.error, document.getElementById("selfdoc-message").textContent, document.getElementById("selfdoc-message").hidden]');
  if (!reader || shown[0] !== message) fail(`selfdoc.error is ${JSON.stringify(shown[0])}, the reader says ${JSON.stringify(message)}`);
  if (!shown[1].includes(message) || shown[2]) fail('the page does not show the reader\'s message');
  await closePage(browser, tab);
}

// Scaled to the window keeping the aspect; with room for it a whole number of device pixels per font
// pixel, the edges on device pixels, centred.
async function scaling(browser) {
  const page = await openPage(browser, documents.colours.page);
  const windows = [
    { ratio: 1, width: 800, height: 600 }, { ratio: 2, width: 800, height: 600 }, { ratio: 1.5, width: 1000, height: 700 },
    { ratio: 1.25, width: 1366, height: 768 }, { ratio: 3, width: 390, height: 844 }, { ratio: 1, width: 500, height: 420 },
    { ratio: 1.75, width: 1920, height: 1080 },
  ];
  for (const w of windows) {
    await page.send('Emulation.setDeviceMetricsOverride', { width: w.width, height: w.height, deviceScaleFactor: w.ratio, mobile: false });
    await page.until(`devicePixelRatio === ${w.ratio} && innerWidth === ${w.width}`);
    await new Promise((r) => setTimeout(r, 50));
    const box = await page.evaluate("(() => { const r = document.getElementById('selfdoc-canvas').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()");
    const [left, top, width, height] = box.map((v) => v * w.ratio);  // in device pixels
    const room = Math.min(w.width / 640, w.height / 400) * w.ratio;
    const what = `a ${w.width}x${w.height} window at ratio ${w.ratio}: the canvas at ${box.join(', ')}`;
    // Layout keeps lengths in 64ths of a CSS pixel; painting snaps them to device pixels.
    const near = (a, b) => Math.abs(a - b) <= w.ratio / 64 + 1e-9;
    if (!near(width, height * 1.6)) fail(`${what} does not keep the aspect`);
    else if (room >= 1 && !near(width, 640 * Math.floor(room))) fail(`${what} is not ${Math.floor(room)} device pixels a font pixel`);
    else if (room < 1 && !near(width, 640 * room)) fail(`${what} does not fill the window`);
    else if (room >= 1 && (!near(left, Math.round(left)) || !near(top, Math.round(top)))) fail(`${what} lies off the device pixels`);
    else if (Math.abs(2 * left + width - w.width * w.ratio) > 2 || Math.abs(2 * top + height - w.height * w.ratio) > 2) fail(`${what} is not centred`);
  }
  await page.send('Emulation.clearDeviceMetricsOverride');
  await closePage(browser, page);
}

// Blinking text and the cursor take turns on and off, each within a second.
async function blinking(browser) {
  const page = await openPage(browser, documents.colours.page);
  const state = await pageState(page);
  const cells = [];
  for (let row = 0; row < 25 && cells.length === 0; ++row) {
    for (let column = 0; column < 80; ++column) {
      const attribute = parseInt(state.attrs[row].substr(column * 2, 2), 16);
      const byte = byteOfGlyph.get([...state.screen[row]][column]);
      if (attribute & 0x80 && (attribute & 15) !== ((attribute >> 4) & 7) && font[byte].some((bits) => bits)) {
        cells.push({ row, column, byte, attribute, what: 'blinking text' });
        break;
      }
    }
  }
  const [row, column] = state.cursor;
  const cursorAttribute = parseInt(state.attrs[row].substr(column * 2, 2), 16);
  cells.push({ row, column, byte: byteOfGlyph.get([...state.screen[row]][column]), attribute: cursorAttribute, what: 'the cursor' });
  const seen = cells.map(() => new Set());
  for (let sample = 0; sample < 16; ++sample) {
    const pixels = await canvasPixels(page);
    cells.forEach((c, i) => {
      const foreground = palette[c.attribute & 15], background = palette[(c.attribute >> 4) & 7];
      if (c.what === 'the cursor') {
        if (cellIs(pixels, c.row, c.column, c.byte, c.attribute, foreground, true)) seen[i].add('on');
        if (cellIs(pixels, c.row, c.column, c.byte, c.attribute, foreground, false)) seen[i].add('off');
      } else {
        if (cellIs(pixels, c.row, c.column, c.byte, c.attribute, foreground, false)) seen[i].add('on');
        if (cellIs(pixels, c.row, c.column, c.byte, c.attribute, background, false)) seen[i].add('off');
      }
    });
    await new Promise((r) => setTimeout(r, 70));
  }
  cells.forEach((c, i) => {
    if (seen[i].size !== 2) fail(`${c.what} at ${c.row},${c.column} was only ever ${[...seen[i]].join(' and ') || 'neither on nor off'}`);
  });
  await closePage(browser, page);
}

// From a web server as from disk: the page alone is served, and nothing else is asked for.
async function served(browser) {
  const html = readFileSync(documents.command.page);
  const asked = [];
  const server = createServer((request, response) => {
    asked.push(request.url);
    if (request.url !== '/command.html') return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(html);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/command.html`);
    await page.until(settled).catch(() => fail('the served page never waits for a key'));
    const expected = played(documents.command, []);
    compareState('the served page', await pageState(page), expected);
    await closePage(browser, page);
  } finally {
    server.close();
  }
  const others = asked.filter((url) => url !== '/command.html');
  if (others.length) fail('the served page asked for ' + others.join(', '));
}

const browser = await Browser.launch();
try {
  // The real-time checks spend seconds waiting for steps: the other checks run meanwhile.
  const timed = realTime(browser).catch((error) => fail(String(error.stack || error)));
  for (const c of cases) await keyByKey(browser, c);
  await writing(browser);
  await scaling(browser);
  await blinking(browser);
  await served(browser);
  await badImage(browser);
  await timed;
} catch (error) {
  fail(String(error.stack || error));
} finally {
  await browser.close();
  if (!failures.length) rmSync(work, { recursive: true, force: true });
}
console.log(failures.length ? `${failures.length} failed (files kept in ${work})` : 'all browser checks passed');
process.exit(failures.length ? 1 : 0);
