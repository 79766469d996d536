// Benchmark of the tour's web page: its size, how soon after navigation its first frame is drawn, from
// a cold browser and in a warm one, and what the page costs its renderer while it waits for a key.
// Goals: at most 250 KB, the first frame within 100 ms, waiting under 0.5% of a core.
// The size, as the README states it between <!--tour-page-size--> and <!--/tour-page-size-->, and the
// first frame and the cost of waiting, as docs/web.md states them, are rewritten in DIR from this run;
// TourPage.TheReadmeStatesItsSize checks the size against the build.
// Usage: node bench/web_page_bench.mjs --selfdoc BINARY --source DIR [--runs N]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { Browser } from '../tests/web/devtools.mjs';
import { tourText, tourTitle } from '../tests/web/documents.mjs';

const options = { runs: '10' };
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const work = mkdtempSync(join(tmpdir(), 'selfdoc-web-bench-'));
const text = join(work, 'tour.txt'), page = join(work, 'tour.html');
writeFileSync(text, tourText(options.source));
const packed = spawnSync(options.selfdoc, ['pack', text, '--title', tourTitle, '--html', '-o', page], { encoding: 'utf8' });
if (packed.status !== 0) throw new Error(packed.stderr);

const size = statSync(page).size;
const gzipped = gzipSync(readFileSync(page), { level: 9 }).length;

// Rewrites the figure that `file` of the source states between <!--NAME--> and <!--/NAME-->.
function restate(file, name, figure) {
  const path = join(options.source, file);
  const before = readFileSync(path, 'utf8');
  const marked = new RegExp(`<!--${name}-->[^<]*<!--/${name}-->`);
  if (!marked.test(before)) throw new Error(`${file} states no figure between <!--${name}--> and <!--/${name}-->`);
  const restated = before.replace(marked, () => `<!--${name}-->${figure}<!--/${name}-->`);
  if (restated === before) return;
  writeFileSync(path, restated);
  console.log(`${file}: the ${name} restated as ${figure}`);
}

const kb = (bytes) => Math.round(bytes / 1024);
restate('README.md', 'tour-page-size', `${kb(size)} KB (${kb(gzipped)} KB gzipped)`);

// Milliseconds from the navigation's start to the page's first frame, in a fresh tab of `browser`.
async function firstFrame(browser) {
  const tab = await browser.newPage();
  await tab.goto(pathToFileURL(page).href);
  await tab.until("performance.getEntriesByName('selfdoc-first-frame').length > 0");
  const ms = await tab.evaluate("performance.getEntriesByName('selfdoc-first-frame')[0].startTime");
  await browser.send('Target.closeTarget', { targetId: tab.targetId });
  return ms;
}

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `median ${median.toFixed(1)} ms, min ${sorted[0].toFixed(1)}, max ${sorted[sorted.length - 1].toFixed(1)}`;
}

const cold = [], warm = [];
const runs = Number(options.runs);
for (let run = 0; run < runs; ++run) {
  const browser = await Browser.launch();
  try {
    cold.push(await firstFrame(browser));
    warm.push(await firstFrame(browser));
  } finally {
    await browser.close();
  }
}
// The renderer's share of a core over 5 s, once the page has waited for a key long enough for its
// cursor to rest (5 s after the last input), in a browser of its own.
async function waitingCost() {
  const browser = await Browser.launch();
  try {
    const tab = await browser.newPage();
    await tab.goto(pathToFileURL(page).href);
    await tab.until('window.selfdoc && selfdoc.waiting');
    await new Promise((r) => setTimeout(r, 7000));
    const before = await browser.rendererCpuSeconds(), start = Date.now();
    await new Promise((r) => setTimeout(r, 5000));
    return (await browser.rendererCpuSeconds() - before) / ((Date.now() - start) / 1000);
  } finally {
    await browser.close();
  }
}
const waiting = await waitingCost();
rmSync(work, { recursive: true, force: true });

const median = (samples) => [...samples].sort((a, b) => a - b)[Math.floor(samples.length / 2)];
restate('docs/web.md', 'first-frame', `${Math.round(median(cold))} ms`);
restate('docs/web.md', 'waiting-cost', `${(waiting * 100).toFixed(2)}%`);

const goal = (ok) => (ok ? 'within the goal' : 'OVER THE GOAL');
console.log(`tour page: ${(size / 1024).toFixed(1)} KB (${(gzipped / 1024).toFixed(1)} KB gzipped), ${goal(size <= 250 * 1024)} of 250 KB`);
console.log(`first frame, cold browser (${runs} runs): ${summary(cold)}, ${goal(Math.max(...cold) <= 100)} of 100 ms`);
console.log(`first frame, warm browser (${runs} runs): ${summary(warm)}`);
console.log(`waiting for a key: ${(waiting * 100).toFixed(2)}% of a core in the renderer, ${goal(waiting < 0.005)} of 0.5%`);
