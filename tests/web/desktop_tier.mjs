// The page on a desktop: the browser's own keys stay the browser's, the whole text is in the page and
// read as it should be, a live region follows the view, the end says so and starts again, print media,
// the wheel, the address, reduced motion, the cost of waiting, and a host that forbids WebAssembly.
import { readFileSync } from 'node:fs';

import { Browser } from './devtools.mjs';
import { markupText } from './documents.mjs';
import {
  closePage, compareState, documents, fail, openPage, pageState, pause, played, rowFigure, served, settled, typeKeys,
} from './harness.mjs';

// Every key but those the viewer reads passes to the browser uncancelled; F1 to F10 are the document's.
async function browserKeys(browser) {
  const page = await openPage(browser, documents.tour.page);
  const passed = ['<Ctrl-F>', '<Ctrl-P>', '<Ctrl-R>', '<Ctrl-L>', '<Ctrl-A>', '<Ctrl-D>', '<Ctrl-U>', '<Ctrl-C>',
    '<Alt-D>', '<Alt-F>', '<Ctrl-F5>', '<Shift-F5>', '<Shift-F6>', '<F11>', '<F12>', '<Tab>', '<Shift-Tab>'];
  const taken = ['<PgDn>', '<F5>', '<F6>', '<Ctrl-S>', '<Alt-S>', 'x', '<Esc>'];
  for (const [keys, cancelled] of [[passed, false], [taken, true]]) {
    for (const key of keys) {
      const before = await page.evaluate('cancelled.length');
      await page.press(key);
      await page.until(`cancelled.length === ${before + 1}`, 3000).catch(() => {});
      const got = await page.evaluate('cancelled[cancelled.length - 1]');
      if (got !== cancelled) fail(`${key} is ${got ? '' : 'not '}cancelled by the page`);
    }
  }
  await closePage(browser, page);
}

// A desktop shows no key strip until its "keys" button asks for one; the screen then fits above it.
async function keysToggle(browser) {
  const page = await openPage(browser, documents.tour.page);
  const layout = `(() => { const strip = document.getElementById('selfdoc-keys').getBoundingClientRect();
    const screen = document.getElementById('selfdoc-screen').getBoundingClientRect();
    return [strip.height, screen.bottom <= strip.top + 0.5, document.getElementById('selfdoc-keys-toggle').getAttribute('aria-pressed')]; })()`;
  const [hidden] = await page.evaluate(layout);
  if (hidden !== 0) fail(`a desktop shows a key strip ${hidden} px high`);
  await page.click('#selfdoc-keys-toggle');
  const [height, above, pressed] = await page.evaluate(layout);
  if (!(height > 0) || !above || pressed !== 'true') fail(`after "keys" the strip is ${height} px high, the screen above it: ${above}, pressed: ${pressed}`);
  await typeKeys(page, ['<PgDn>']);
  await page.click('#selfdoc-keys button[data-key="<PgUp>"]');
  await page.until(`${settled} && /Row=0001/.test(selfdoc.screen()[24])`, 3000).catch(() => fail('the strip\'s PgUp does not act on a click'));
  await closePage(browser, page);
}

// The nodes of the accessibility tree: their roles and names.
async function accessibleNodes(page) {
  await page.send('Accessibility.enable');
  const { nodes } = await page.send('Accessibility.getFullAXTree');
  return nodes.filter((n) => !n.ignored).map((n) => ({ role: n.role && n.role.value, name: (n.name && n.name.value) || '' }));
}

// Every line is in the page right after load, for find-in-page and screen readers; the screen is an
// image with a name; screen readers meet no run of box-drawing characters.
async function wholeText(browser) {
  const long = await openPage(browser, documents.long.page);
  const lines = await long.evaluate("document.getElementById('selfdoc-lines').textContent.split('\\n')");
  if (lines.length !== 200 || lines[149] !== 'Line 150 of the long document') fail(`the page's text holds ${lines.length} lines, line 150 "${lines[149]}"`);
  // The text is laid out once the screen's first frame is painted: at once, for a person.
  await long.until("window.find('Line 150 of the long')", 1000).catch(() => fail('find-in-page does not find line 150'));
  await closePage(browser, long);
  const tour = await openPage(browser, documents.tour.page);
  await tour.until("window.find('goes on past the right edge')", 1000).catch(() => fail('find-in-page does not find the tour\'s text'));
  const nodes = await accessibleNodes(tour);
  if (!nodes.some((n) => (n.role === 'image' || n.role === 'img') && n.name.includes('screen'))) fail('the screen is no image with a name');
  if (!nodes.some((n) => n.role === 'region' && n.name === 'The document\'s text')) fail('the text is no named region');
  const texts = nodes.filter((n) => n.role === 'StaticText').map((n) => n.name);
  if (!texts.some((t) => t.includes('Welcome to selfdoc: a text and the viewer'))) fail('screen readers do not reach the tour\'s text');
  const drawn = texts.find((t) => /[\u2500-\u259f]/.test(t));
  if (drawn !== undefined) fail(`screen readers read box drawing: "${drawn.slice(0, 60)}"`);
  await closePage(browser, tour);
}

// A move changes what the live region says: the new top line.
async function liveRegion(browser) {
  const page = await openPage(browser, documents.long.page);
  const politeness = await page.evaluate("document.getElementById('selfdoc-live').getAttribute('aria-live')");
  if (politeness !== 'polite') fail(`the live region is "${politeness}"`);
  await typeKeys(page, ['<PgDn>']);
  await page.until("document.getElementById('selfdoc-live').textContent === 'Line 24: Line 24 of the long document'", 3000)
    .catch(async () => fail(`after PgDn the live region says "${await page.evaluate("document.getElementById('selfdoc-live').textContent")}"`));
  await closePage(browser, page);
}

const endedNoteShown = `(() => { const note = document.getElementById('selfdoc-ended'), box = note.getBoundingClientRect();
  return selfdoc.ended && !note.hidden && box.width > 0 && box.height > 0 && /ended/.test(note.textContent); })()`;

// After Esc the page says the document ended; Enter, or a click, starts it again at its first page.
async function ending(browser) {
  const page = await openPage(browser, documents.tour.page);
  const first = played(documents.tour, []);
  for (const again of ['enter', 'click']) {
    await typeKeys(page, ['<PgDn>', '<Esc>']);
    await page.until(endedNoteShown, 3000).catch(() => fail('after Esc the page does not say that the document ended'));
    if (again === 'enter') await page.press('<Enter>');
    else await page.click('#selfdoc-screen');
    await page.until(`!selfdoc.ended && ${settled}`, 3000).catch(() => fail(`${again} after the end does not start the document again`));
    compareState(`${again} after the end`, await pageState(page), first);
  }
  await closePage(browser, page);
}

// Print media shows the document's whole text, without markup, and nothing else.
async function printMedia(browser) {
  for (const [document, check] of [
    [documents.long, (lines) => lines[0] === 'Line 1 of the long document' && lines[lines.length - 1] === 'Line 200 of the long document'],
    [documents.markup, (lines) => lines.join('\n') === markupText.plain.trimEnd()],
  ]) {
    const page = await openPage(browser, document.page);
    await page.send('Emulation.setEmulatedMedia', { media: 'print' });
    const printed = (await page.evaluate('document.body.innerText')).trim().split('\n');
    if (!check(printed)) fail(`${document.title} prints as "${printed.slice(0, 3).join(' / ')} ... ${printed.slice(-1)}"`);
    await closePage(browser, page);
  }
}

// A notch of the wheel moves three lines, either way.
async function wheel(browser) {
  const page = await openPage(browser, documents.long.page);
  for (const [delta, keys] of [[100, ['<Down>', '<Down>', '<Down>']], [-100, ['<Down>', '<Down>', '<Down>', '<Up>', '<Up>', '<Up>']]]) {
    await page.send('Input.dispatchMouseEvent', { type: 'mouseWheel', x: 400, y: 300, deltaX: 0, deltaY: delta });
    const expected = played(documents.long, keys);
    await page.until(`${settled} && selfdoc.screen()[24] === ${JSON.stringify(expected.screen[24])}`, 3000).catch(() => {});
    compareState(`a wheel notch of ${delta}`, await pageState(page), expected);
  }
  await closePage(browser, page);
}

// #line=N opens at line N and #marker=K at marker K; the address follows the view without adding to
// the history, and a reload comes back to the same place.
async function addresses(browser) {
  const page = await openPage(browser, documents.long.page, { hash: '#line=120' });
  const row = async () => rowFigure(await page.evaluate('selfdoc.screen()'));
  if ((await row()) !== 120) fail(`#line=120 opens at Row=${await row()}`);
  const history = await page.evaluate('history.length');
  await typeKeys(page, ['<PgDn>', '<Down>', '<Up>']);
  await page.until("location.hash === '#line=143'", 3000).catch(async () => fail(`after PgDn the address ends in ${await page.evaluate('location.hash')}`));
  if ((await page.evaluate('history.length')) !== history) fail('moving through the document adds to the history');
  await page.send('Page.reload');
  await page.until(`${settled} && /Row=0143/.test(selfdoc.screen()[24])`, 5000).catch(async () => fail(`a reload comes back at Row=${await row()}`));
  await closePage(browser, page);
  const marked = await openPage(browser, documents.tour.page, { hash: '#marker=3' });
  compareState('#marker=3', await pageState(marked), played(documents.tour, ['<F3>']));
  await closePage(browser, marked);
}

// With reduced motion the screen of a blinking page stays as it is: the same pixels for two seconds.
async function reducedMotion(browser) {
  const reduce = (page) => page.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-reduced-motion', value: 'reduce' }] });
  const page = await openPage(browser, documents.colours.page, { setup: reduce });
  const first = await page.screenshot();
  for (let shot = 0; shot < 8; ++shot) {
    await pause(250);
    if (!(await page.screenshot()).equals(first)) return fail(`with reduced motion the screen changed after ${(shot + 1) * 250} ms`);
  }
  await closePage(browser, page);
}

// A page that waits for a key costs its renderer less than 0.5% of a core once its cursor has come to
// rest: the CPU time of the renderer processes over 5 s, in a browser of its own with that one page.
const cursorRestMs = 5000;
export async function idleCost() {
  const browser = await Browser.launch();
  try {
    const page = await openPage(browser, documents.tour.page);
    await pause(cursorRestMs + 2000);
    const before = await browser.rendererCpuSeconds(), start = Date.now();
    await pause(5000);
    const share = (await browser.rendererCpuSeconds() - before) / ((Date.now() - start) / 1000);
    console.log(`a page waiting for a key: ${(share * 100).toFixed(3)}% of a core in the renderer`);
    if (share >= 0.005) fail(`a page waiting for a key costs ${(share * 100).toFixed(2)}% of a core`);
    await closePage(browser, page);
  } finally {
    await browser.close();
  }
}

// A host whose policy forbids WebAssembly gets a short message and the document's text; one that
// forbids scripts gets the page's note and the text.
async function strictHosts(browser) {
  const html = readFileSync(documents.tour.page);
  const textShown = `(() => { const r = document.getElementById('selfdoc-document').getBoundingClientRect();
    return r.height > 200 && document.getElementById('selfdoc-lines').innerText.includes('Welcome to selfdoc'); })()`;
  await served(html, { 'Content-Security-Policy': "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'" }, async (url) => {
    const page = await browser.newPage();
    await page.goto(url);
    await page.until('window.selfdoc && selfdoc.error !== null', 5000).catch(() => fail('a host without WebAssembly: no error'));
    const shown = await page.evaluate("document.getElementById('selfdoc-message').innerText");
    if (!/security policy/.test(shown) || shown.length > 160) fail(`a host without WebAssembly: the page says "${shown}"`);
    if (!(await page.evaluate(textShown))) fail('a host without WebAssembly: the text is not shown');
    await closePage(browser, page, { exceptions: false });
  });
  await served(html, { 'Content-Security-Policy': "default-src 'none'; style-src 'unsafe-inline'" }, async (url) => {
    const page = await browser.newPage();
    await page.goto(url);
    const note = await page.evaluate("document.getElementById('selfdoc-note').innerText");
    if (!/script/.test(note)) fail(`a host without scripts: the page's note reads "${note}"`);
    if (!(await page.evaluate(textShown))) fail('a host without scripts: the text is not shown');
    await closePage(browser, page, { exceptions: false });
  });
}

export async function desktopTier(browser) {
  await browserKeys(browser);
  await keysToggle(browser);
  await wholeText(browser);
  await liveRegion(browser);
  await ending(browser);
  await printMedia(browser);
  await wheel(browser);
  await addresses(browser);
  await reducedMotion(browser);
  await strictHosts(browser);
}
