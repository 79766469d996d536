// What the browser checks share: the documents packed as pages and images, the player as the oracle,
// pages opened in Chromium, and the page's screen, canvas and cursor compared with the player's.
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { commandText, coloursText, longText, markupText, scrollingText, tourText, tourTitle } from './documents.mjs';

export const options = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
export const selfdoc = options.selfdoc, source = options.source;
export const work = mkdtempSync(join(tmpdir(), 'selfdoc-web-'));
export const failures = [];

export function fail(what) {
  failures.push(what);
  console.log('FAIL ' + what);
}

export function run(args, input) {
  const result = spawnSync(selfdoc, args, { cwd: work, input, encoding: 'utf8', maxBuffer: 64 << 20 });
  if (result.status !== 0 && !args.includes('info')) throw new Error('selfdoc ' + args.join(' ') + ': ' + result.stderr);
  return result;
}

// ---- the oracle's own tables: the colour adapter's palette, CP437's glyphs, the font file.
export const palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
const cp437 = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼' +
  Array.from({ length: 95 }, (_, i) => String.fromCharCode(32 + i)).join('') + '⌂' +
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
  '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
export const byteOfGlyph = new Map([...cp437].map((glyph, byte) => [glyph, byte]).reverse());
export const font = readFileSync(join(source, 'web/font/cp437-8x16.hex'), 'utf8').trim().split('\n')
  .map((line) => Array.from({ length: 16 }, (_, row) => parseInt(line.substr(row * 2, 2), 16)));

// ---- documents and their pages.
export const documents = {
  tour: { text: tourText(source), pack: ['--title', tourTitle], title: tourTitle },
  colours: { text: coloursText(), pack: ['--title', 'Colours <&> ½'], title: 'Colours <&> ½' },
  command: { text: commandText, pack: [], title: 'command.txt' },
  scrolling: { text: scrollingText(), pack: [], title: 'scrolling.txt' },
  long: { text: longText(), pack: [], title: 'long.txt' },
  markup: { text: markupText.stored, pack: [], title: 'markup.txt' },
};
for (const [name, document] of Object.entries(documents)) {
  document.file = join(work, name + '.txt');
  writeFileSync(document.file, document.text);
  document.page = join(work, name + '.html');
  document.image = join(work, name + '.exe');  // the same image, for the player
  run(['pack', document.file, '--html', '-o', document.page, ...document.pack]);
  run(['pack', document.file, '-o', document.image, ...document.pack]);
}

export const word = (text) => [...text].map((c) => (c === ' ' ? '<Space>' : c));

// One key a tick, as a person types after each screen has settled; the tick after the last lets a viewer
// that checks for a key before it blocks (the wait command) reach its blocking read.
function paced(keys) { return [...keys, ''].join(' <wait 1> '); }

export function played(document, keys) {
  const result = JSON.parse(run(['play', document.image, '--keys', paced(keys), '--json']).stdout);
  if (result.end !== 'blocked' && result.end !== 'exit') throw new Error('the player ended by "' + result.end + '" after ' + keys.join(' '));
  return result;
}

export const settled = 'window.selfdoc && (selfdoc.waiting || selfdoc.ended || selfdoc.error !== null)';

// The Row figure of the status bar, as a number.
export function rowFigure(screen) {
  const row = /Row=(\d{4})/.exec(screen[24]);
  return row ? Number(row[1]) : NaN;
}

export async function pageState(page) {
  return JSON.parse(await page.evaluate(`JSON.stringify({
    screen: selfdoc.screen(), attrs: selfdoc.attrs(), cursor: selfdoc.cursor(), ended: selfdoc.ended,
    text: document.getElementById('selfdoc-text').textContent,
    cursorView: (() => { const s = document.getElementById('selfdoc-cursor').style; return [s.left, s.top, s.background]; })(),
  })`));
}

export async function canvasPixels(page) {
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
// is off). The cursor is no part of the canvas: an element over it shows it.
export function cellIs(pixels, row, column, byte, attribute, shown) {
  const background = palette[(attribute >> 4) & 7];
  const pixel = (x, y) => {
    const at = ((row * 16 + y) * 640 + column * 8 + x) * 4;
    return pixels.rgba[at] << 16 | pixels.rgba[at + 1] << 8 | pixels.rgba[at + 2];
  };
  const lineIs = (y, bits, on) => [...Array(8).keys()].every((x) => pixel(x, y) === (bits & (0x80 >> x) ? on : background));
  return [...Array(16).keys()].every((y) => lineIs(y, font[byte][y], shown));
}

// A cell as the adapter may draw it at some moment: blinking text on or off.
function cellMatches(pixels, row, column, byte, attribute) {
  const foreground = palette[attribute & 15], background = palette[(attribute >> 4) & 7];
  const shown = attribute & 0x80 ? [foreground, background] : [foreground];
  return shown.some((s) => cellIs(pixels, row, column, byte, attribute, s));
}

export function compareCanvas(what, pixels, expected) {
  if (pixels.width !== 640 || pixels.height !== 400) return fail(`${what}: the canvas is ${pixels.width}x${pixels.height}`);
  for (let row = 0; row < 25; ++row) {
    const glyphs = [...expected.screen[row]];
    for (let column = 0; column < 80; ++column) {
      const byte = byteOfGlyph.get(glyphs[column]);
      const attribute = parseInt(expected.attrs[row].substr(column * 2, 2), 16);
      if (!cellMatches(pixels, row, column, byte, attribute))
        return fail(`${what}: canvas cell ${row},${column} is not glyph ${byte.toString(16)} in ${attribute.toString(16)}`);
    }
  }
}

// The cursor element over the cell at `cursor`, in the cell's foreground colour.
function cursorViewIs(view, cursor, attrs) {
  const [row, column] = cursor;
  const near = (text, value) => Math.abs(parseFloat(text) - value) < 1e-6;
  const rgb = palette[parseInt(attrs[row].substr(column * 2, 2), 16) & 15];
  const colour = `rgb(${rgb >> 16}, ${(rgb >> 8) & 255}, ${rgb & 255})`;
  return near(view[0], column * 100 / 80) && near(view[1], (row * 16 + 14) * 100 / 400) && view[2] === colour;
}

export function compareState(what, got, expected) {
  for (let row = 0; row < 25; ++row) {
    if (got.screen[row] !== expected.screen[row])
      return fail(`${what}: row ${row} reads\n  "${got.screen[row]}"\n  not "${expected.screen[row]}"`);
    if (got.attrs[row] !== expected.attrs[row]) return fail(`${what}: the attributes of row ${row} differ`);
  }
  if (got.cursor.join() !== expected.cursor.join()) return fail(`${what}: cursor ${got.cursor} not ${expected.cursor}`);
  if (!cursorViewIs(got.cursorView, expected.cursor, expected.attrs)) return fail(`${what}: the cursor is drawn at ${got.cursorView}`);
  if (got.text !== expected.screen.join('\n')) return fail(`${what}: the page's text is not its screen`);
  if (got.ended !== (expected.end === 'exit')) return fail(`${what}: ended is ${got.ended}, the player ended by ${expected.end}`);
}

// A tab on `file` (with `hash`), settled. Every key press the page has taken in is counted, so that a
// check never reads the screen from before the key; a print is counted in place of the dialog; and each
// key records whether the page cancelled it.
export async function openPage(browser, file, { ready = settled, hash = '', setup = async () => {} } = {}) {
  const page = await browser.newPage();
  await page.send('Page.addScriptToEvaluateOnNewDocument', {
    source: 'window.printed = 0; window.print = () => { ++window.printed; };' +
      'window.keysSeen = 0; window.addEventListener("keydown", () => ++window.keysSeen, true);' +
      'window.cancelled = []; window.addEventListener("keydown", (e) => window.cancelled.push(e.defaultPrevented));',
  });
  await setup(page);
  await page.goto(pathToFileURL(file).href + hash);
  await page.until(ready);
  return page;
}

export async function closePage(browser, page, { exceptions = true } = {}) {
  const [own, ...others] = page.requests;  // the first is the page itself
  for (const url of others)
    if (url !== own && !url.startsWith('data:') && !url.startsWith('blob:')) fail(`a page asked for ${url}`);
  if (exceptions) for (const e of page.exceptions) fail('an exception in the page: ' + JSON.stringify(e).slice(0, 300));
  await browser.send('Target.closeTarget', { targetId: page.targetId });
}

// Presses `keys` one by one, each once the page has taken in the one before and settled.
export async function typeKeys(page, keys) {
  for (const key of keys) {
    const seen = await page.evaluate('keysSeen');
    await page.press(key);
    await page.until(`keysSeen === ${seen + 1} && ${settled}`);
  }
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Serves `html` as /page.html with `headers` on a port of its own while `use(url)` runs; resolves with
// every path the browser asked for.
export async function served(html, headers, use) {
  const asked = [];
  const server = createServer((request, response) => {
    asked.push(request.url);
    if (request.url !== '/page.html') return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', ...headers }).end(html);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    await use(`http://127.0.0.1:${server.address().port}/page.html`);
  } finally {
    server.close();
  }
  return asked;
}
