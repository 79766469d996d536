// The page on a phone (390x844 at ratio 3, touch): the screen fits the viewport upright and turned, a
// swipe moves the view with the finger and a flick pages, the key strip's real buttons act, a prompt
// opens the soft keyboard's field, and a tap after the end starts the document again.
import {
  closePage, compareState, documents, fail, openPage, pageState, pause, played, rowFigure, settled, word,
} from './harness.mjs';

const upright = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } };
const turned = { width: 844, height: 390, deviceScaleFactor: 3, mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } };

async function asPhone(page) {
  await page.send('Emulation.setDeviceMetricsOverride', upright);
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
}

const openPhonePage = (browser, document) => openPage(browser, document.page, { setup: asPhone });
const button = (key) => `#selfdoc-keys button[data-key=${JSON.stringify(key)}]`;

// The canvas inside the viewport, nothing wider or taller than it, no zoom, the key strip shown.
async function fitsViewport(page, what) {
  const [canvas, viewport, scroll, scale, strip] = await page.evaluate(`(() => {
    const r = document.getElementById('selfdoc-canvas').getBoundingClientRect();
    return [[r.left, r.top, r.right, r.bottom], [innerWidth, innerHeight],
      [document.documentElement.scrollWidth, document.documentElement.scrollHeight], visualViewport.scale,
      document.getElementById('selfdoc-keys').getBoundingClientRect().height];
  })()`);
  const [width, height] = viewport;
  const inside = canvas[0] >= 0 && canvas[1] >= 0 && canvas[2] <= width && canvas[3] <= height && canvas[2] - canvas[0] > width / 3;
  if (!inside) fail(`${what}: the canvas lies at ${canvas.join(', ')} in a viewport of ${width}x${height}`);
  if (scroll[0] > width || scroll[1] > height) fail(`${what}: the page is ${scroll.join('x')} in a viewport of ${width}x${height}`);
  if (Math.abs(scale - 1) > 0.01) fail(`${what}: the page is zoomed to ${scale}`);
  if (!(strip > 0)) fail(`${what}: no key strip`);
}

async function turning(browser) {
  const page = await openPhonePage(browser, documents.tour);
  await fitsViewport(page, 'upright');
  for (const [metrics, what] of [[turned, 'turned'], [upright, 'upright again']]) {
    await page.send('Emulation.setDeviceMetricsOverride', metrics);
    await page.until(`innerWidth === ${metrics.width}`);
    await pause(100);
    await fitsViewport(page, what);
  }
  await closePage(browser, page);
}

// A slow swipe up moves the view a line for each row the finger travels, and down moves it back; a
// flick moves a page more.
async function swiping(browser) {
  const page = await openPhonePage(browser, documents.long);
  const [x, y, rowHeight] = await page.evaluate(`(() => {
    const r = document.getElementById('selfdoc-screen').getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height * 0.8, r.height / 25];
  })()`);
  const distance = 100, lines = Math.trunc(distance / rowHeight);
  const path = (from, to, steps) => Array.from({ length: steps + 1 }, (_, i) => [x, from + (to - from) * i / steps]);
  const row = async () => rowFigure(await page.evaluate('selfdoc.screen()'));
  const settle = (figure) => page.until(`${settled} && /Row=0*${figure},/.test(selfdoc.screen()[24])`, 3000).catch(() => {});
  await page.touch(path(y, y - distance, 10), { stepMs: 40, holdMs: 300 });
  await settle(1 + lines);
  if ((await row()) !== 1 + lines) fail(`a swipe up by ${lines} rows moves the view to Row=${await row()}`);
  await page.touch(path(y - distance, y, 10), { stepMs: 40, holdMs: 300 });
  await settle(1);
  if ((await row()) !== 1) fail(`a swipe back down leaves the view at Row=${await row()}`);
  await page.touch(path(y, y - distance, 2));  // as fast as the browser takes it
  await settle(1 + lines + 23);
  if ((await row()) !== 1 + lines + 23) fail(`a flick up by ${lines} rows moves the view to Row=${await row()}`);
  await closePage(browser, page);
}

// The strip's buttons, each with its name; PgDn taps as the key does.
async function strip(browser) {
  const page = await openPhonePage(browser, documents.tour);
  const names = await page.evaluate(`[...document.querySelectorAll('#selfdoc-keys button')].map((b) => b.getAttribute('aria-label') || b.textContent)`);
  const expected = ['PgUp', 'PgDn', 'Up', 'Down', 'Left', 'Right', 'Home', 'End', 'Esc', 'Find', 'Go to line', 'Write',
    ...Array.from({ length: 10 }, (_, i) => 'F' + (i + 1))];
  if (names.join() !== expected.join()) fail(`the strip's buttons are named ${names.join(', ')}`);
  await page.tap(button('<PgDn>'));
  await page.until(`${settled} && /Row=0024/.test(selfdoc.screen()[24])`, 3000).catch(() => {});
  compareState('the strip\'s PgDn', await pageState(page), played(documents.tour, ['<PgDn>']));
  await closePage(browser, page);
}

// Find and Go to line focus the field of the soft keyboard; what it types goes to the line editor, and
// Enter ends the prompt and lets the keyboard go.
async function prompts(browser) {
  const page = await openPhonePage(browser, documents.tour);
  for (const [key, typed, mode] of [['F', 'colour', 'text'], ['N', '120', 'numeric']]) {
    await page.tap(button(key));
    await page.until(`document.activeElement.id === 'selfdoc-typing' && ${settled}`, 3000)
      .catch(() => fail(`${key} on the strip does not focus the soft keyboard's field`));
    const inputMode = await page.evaluate('document.activeElement.inputMode');
    if (inputMode !== mode) fail(`${key} on the strip asks for the keyboard "${inputMode}"`);
    await page.send('Input.insertText', { text: typed });
    await page.until(`${settled} && selfdoc.screen()[24].includes(${JSON.stringify(typed)})`, 3000).catch(() => {});
    await page.press('<Enter>');
    await page.until(`${settled} && document.activeElement.id !== 'selfdoc-typing'`, 3000)
      .catch(() => fail(`Enter after ${key} leaves the soft keyboard's field focused`));
  }
  compareState('F and N through the soft keyboard', await pageState(page),
    played(documents.tour, ['F', ...word('colour'), '<Enter>', 'N', ...word('120'), '<Enter>']));
  await closePage(browser, page);
}

// Esc on the strip ends the document; a tap on the screen starts it again.
async function tapAfterTheEnd(browser) {
  const page = await openPhonePage(browser, documents.tour);
  await page.tap(button('<PgDn>'));
  await page.tap(button('<Esc>'));
  await page.until('selfdoc.ended', 3000).catch(() => fail('Esc on the strip does not end the document'));
  await page.tap('#selfdoc-screen');
  await page.until(`!selfdoc.ended && ${settled}`, 3000).catch(() => fail('a tap after the end does not start the document again'));
  compareState('a tap after the end', await pageState(page), played(documents.tour, []));
  await closePage(browser, page);
}

export async function phoneTier(browser) {
  await turning(browser);
  await swiping(browser);
  await strip(browser);
  await prompts(browser);
  await tapAfterTheEnd(browser);
}
