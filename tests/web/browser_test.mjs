// The web page in headless Chromium: after every key its screen, attributes, cursor and canvas match
// `selfdoc play`; downloads, printing, a self-scrolling page in real time, scaling, blinking, a served
// page, a bad image; then the desktop's and the phone's tiers. No request ever leaves the page.
// Usage: node browser_test.mjs --selfdoc BINARY --source DIR
import { readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { Browser } from './devtools.mjs';
import { desktopTier, idleCost } from './desktop_tier.mjs';
import {
  byteOfGlyph, canvasPixels, cellIs, closePage, compareCanvas, compareState, documents, fail, failures, font,
  openPage, pageState, palette, pause, played, run, served, settled, typeKeys, word, work,
} from './harness.mjs';
import { markupText } from './documents.mjs';
import { phoneTier } from './phone_tier.mjs';

// ---- key scripts over the viewer's features, compared key by key.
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

// T with a file name downloads the text without its markup, as UTF-8 with LF line ends, under the
// name's last part; a name ending in .EXE downloads the image; LPT1 prints; NUL writes nothing.
async function writing(browser) {
  const document = documents.markup;
  const downloads = join(work, 'downloads');
  await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  const page = await openPage(browser, document.page);
  const downloaded = async (typed, name, expected) => {
    const done = browser.event((m) => m.method === 'Browser.downloadProgress' && m.params.state === 'completed');
    await typeKeys(page, ['T', '<Home>', ...word(typed), '<Enter>']);
    await done;
    const bytes = readFileSync(join(downloads, name), { encoding: null });
    if (!bytes.equals(expected)) fail(`T ${typed} downloaded ${JSON.stringify(bytes.toString('utf8').slice(0, 80))}`);
  };
  await downloaded('C:\\NOTES\\PLAIN.TXT', 'PLAIN.TXT', Buffer.from(markupText.plain, 'utf8'));
  await downloaded('a:copy.exe', 'copy.exe', readFileSync(document.image));
  const names = readdirSync(downloads).sort();
  if (names.join() !== 'PLAIN.TXT,copy.exe') fail(`T downloaded ${names.join(', ')}`);
  await typeKeys(page, ['T', '<Home>', ...word('lpt1'), '<Enter>']);
  await page.until('printed === 1', 3000).catch(() => fail('LPT1 opened no print dialog'));
  await typeKeys(page, ['T', '<Home>', ...word('nul'), '<Enter>']);
  if (readdirSync(downloads).length !== 2) fail('NUL made a download');
  await closePage(browser, page);
}

// The self-scrolling page steps every 8 ticks of 65,536 / 1,193,182 seconds, and Ins halves the period,
// within 10% over 16 steps; timed from the step after the keys. The steps are timed by the page's own
// clock, so the cases' pages scroll side by side, each in a tab of its own.
async function realTime(browser) {
  const cases = [{ keys: [], ticks: 8 }, { keys: ['<Ins>'], ticks: 4 }, { keys: ['<Ins>', '<Ins>', '<Ins>'], ticks: 1 }];
  await Promise.all(cases.map((c) => scrollsInTime(browser, c)));
}

const tickMs = 65536 / 1193182 * 1000;
const started = 'window.selfdoc && selfdoc.screen().length > 0';

// Resolves with the page's times of the next `count` changes of its first text row.
function stepTimes(page, count) {
  return page.evaluate(`new Promise((resolve) => {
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
}

async function scrollsInTime(browser, c) {
  const steps = 16;
  const page = await openPage(browser, documents.scrolling.page, { ready: started });
  await stepTimes(page, 1);
  for (const key of c.keys) await page.press(key);
  await stepTimes(page, 2);  // the key is taken before a step
  const times = await stepTimes(page, steps + 1);
  const stepMs = (times[steps] - times[0]) / steps, expectedMs = c.ticks * tickMs;
  console.log(`self-scrolling after "${c.keys.join(' ')}": ${stepMs.toFixed(1)} ms a step, ${expectedMs.toFixed(1)} expected`);
  if (Math.abs(stepMs - expectedMs) > expectedMs * 0.1)
    fail(`after "${c.keys.join(' ')}" the page scrolls a line every ${stepMs.toFixed(1)} ms, not ${expectedMs.toFixed(1)}`);
  await closePage(browser, page);
}

// A page whose timers the browser holds back (a frozen tab, as a hidden one is) makes up the steps
// when it runs again: it shows the line it should have reached by then, within a step or two.
async function catchingUp(browser) {
  const page = await openPage(browser, documents.scrolling.page, { ready: started });
  await stepTimes(page, 1);
  const lineNow = 'Number(/Line (\\d+)/.exec(selfdoc.screen()[1]) ? /Line (\\d+)/.exec(selfdoc.screen()[1])[1] : 0)';
  const [line, time] = await page.evaluate(`[${lineNow}, performance.now()]`);
  await page.send('Page.setWebLifecycleState', { state: 'frozen' });
  await pause(3000);
  await page.send('Page.setWebLifecycleState', { state: 'active' });
  await pause(300);
  const [later, laterTime] = await page.evaluate(`[${lineNow}, performance.now()]`);
  const expected = line + (laterTime - time) / (8 * tickMs);
  console.log(`after 3 s frozen the page shows line ${later}, ${expected.toFixed(1)} expected`);
  if (Math.abs(later - expected) > 2) fail(`after 3 s frozen the page shows line ${later}, not ${expected.toFixed(1)}`);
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

// Scaled to the window keeping the aspect: a whole number of device pixels per font pixel when that
// fills at least 80% of the room, the edges on device pixels, centred; else a smooth scale that fills
// it. Nearest-neighbour scaling is never used below one device pixel a font pixel.
async function scaling(browser) {
  const page = await openPage(browser, documents.colours.page);
  // Each window a size of its own: the browser's emulation tells a page of no new ratio alone.
  const windows = [
    { ratio: 1, width: 800, height: 600, whole: 1 }, { ratio: 2, width: 800, height: 620, whole: 2 },
    { ratio: 1.5, width: 1000, height: 700, whole: 2 }, { ratio: 1.25, width: 1366, height: 768, whole: 2 },
    { ratio: 1, width: 1360, height: 768 }, { ratio: 1, width: 500, height: 300 },
    { ratio: 1.75, width: 1920, height: 1080, whole: 4 }, { ratio: 1, width: 1900, height: 1080 },
  ];
  for (const w of windows) {
    await page.send('Emulation.setDeviceMetricsOverride', { width: w.width, height: w.height, deviceScaleFactor: w.ratio, mobile: false });
    await page.until(`devicePixelRatio === ${w.ratio} && innerWidth === ${w.width}`);
    await pause(50);
    const [box, rendering] = await page.evaluate("(() => { const c = document.getElementById('selfdoc-canvas'), r = c.getBoundingClientRect(); return [[r.left, r.top, r.width, r.height], getComputedStyle(c).imageRendering]; })()");
    const [left, top, width, height] = box.map((v) => v * w.ratio);  // in device pixels
    const room = Math.min(w.width / 640, w.height / 400) * w.ratio;
    const what = `a ${w.width}x${w.height} window at ratio ${w.ratio}: the canvas at ${box.join(', ')}, ${rendering}`;
    // Layout keeps lengths in 64ths of a CSS pixel; painting snaps them to device pixels.
    const near = (a, b) => Math.abs(a - b) <= w.ratio / 64 + 1e-9;
    if (!near(width, height * 1.6)) fail(`${what} does not keep the aspect`);
    else if (w.whole && !near(width, 640 * w.whole)) fail(`${what} is not ${w.whole} device pixels a font pixel`);
    else if (!w.whole && !near(width, 640 * room)) fail(`${what} does not fill the window`);
    else if (w.whole && (!near(left, Math.round(left)) || !near(top, Math.round(top)))) fail(`${what} lies off the device pixels`);
    else if ((rendering !== 'auto') !== Boolean(w.whole)) fail(`${what} is scaled the wrong way`);
    else if (Math.abs(2 * left + width - w.width * w.ratio) > 2 || Math.abs(2 * top + height - w.height * w.ratio) > 2) fail(`${what} is not centred`);
  }
  await page.send('Emulation.clearDeviceMetricsOverride');
  await closePage(browser, page);
}

// Blinking text takes turns on and off in the canvas, and the cursor element over it, each within a second.
async function blinking(browser) {
  const page = await openPage(browser, documents.colours.page);
  const state = await pageState(page);
  let blinker = null;
  for (let row = 0; row < 25 && !blinker; ++row) {
    for (let column = 0; column < 80 && !blinker; ++column) {
      const attribute = parseInt(state.attrs[row].substr(column * 2, 2), 16);
      const byte = byteOfGlyph.get([...state.screen[row]][column]);
      if (attribute & 0x80 && (attribute & 15) !== ((attribute >> 4) & 7) && font[byte].some((bits) => bits)) blinker = { row, column, byte, attribute };
    }
  }
  const text = new Set(), cursor = new Set();
  for (let sample = 0; sample < 16; ++sample) {
    const pixels = await canvasPixels(page);
    const { row, column, byte, attribute } = blinker;
    if (cellIs(pixels, row, column, byte, attribute, palette[attribute & 15])) text.add('on');
    if (cellIs(pixels, row, column, byte, attribute, palette[(attribute >> 4) & 7])) text.add('off');
    cursor.add(await page.evaluate("getComputedStyle(document.getElementById('selfdoc-cursor')).opacity"));
    await pause(70);
  }
  if (text.size !== 2) fail(`blinking text at ${blinker.row},${blinker.column} was only ever ${[...text].join(' and ') || 'neither on nor off'}`);
  if ([...cursor].sort().join() !== '0,1') fail(`the cursor's opacity was only ever ${[...cursor].join(' and ')}`);
  await closePage(browser, page);
}

// From a web server as from disk: the page alone is served, and nothing else is asked for.
async function servedPage(browser) {
  const asked = await served(readFileSync(documents.command.page), {}, async (url) => {
    const page = await browser.newPage();
    await page.goto(url);
    await page.until(settled).catch(() => fail('the served page never waits for a key'));
    compareState('the served page', await pageState(page), played(documents.command, []));
    await closePage(browser, page);
  });
  const others = asked.filter((url) => url !== '/page.html');
  if (others.length) fail('the served page asked for ' + others.join(', '));
}

const browser = await Browser.launch();
try {
  // The real-time checks and the cost of waiting spend seconds waiting: the other checks run meanwhile.
  const timed = Promise.all([realTime(browser), catchingUp(browser), idleCost()]).catch((error) => fail(String(error.stack || error)));
  for (const c of cases) await keyByKey(browser, c);
  await writing(browser);
  await scaling(browser);
  await blinking(browser);
  await servedPage(browser);
  await badImage(browser);
  await desktopTier(browser);
  await phoneTier(browser);
  await timed;
} catch (error) {
  fail(String(error.stack || error));
} finally {
  await browser.close();
  if (!failures.length) rmSync(work, { recursive: true, force: true });
}
console.log(failures.length ? `${failures.length} failed (files kept in ${work})` : 'all browser checks passed');
process.exit(failures.length ? 1 : 0);
