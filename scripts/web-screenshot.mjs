// Writes docs/web-page.png: the tour's web page in headless Chromium, as the README shows it.
// Usage: node scripts/web-screenshot.mjs [BINARY] [KEY...]   (default build/selfdoc, the first page)
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { Browser } from '../tests/web/devtools.mjs';
import { tourText, tourTitle } from '../tests/web/documents.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const [binary = join(root, 'build/selfdoc'), ...keys] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'selfdoc-shot-'));
const text = join(work, 'tour.txt'), page = join(work, 'tour.html');
writeFileSync(text, tourText(root));
const packed = spawnSync(binary, ['pack', text, '--title', tourTitle, '--html', '-o', page], { encoding: 'utf8' });
if (packed.status !== 0) throw new Error(packed.stderr);

const browser = await Browser.launch({ width: 1280, height: 800 });
try {
  const tab = await browser.newPage();
  await tab.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 800, deviceScaleFactor: 1, mobile: false });
  await tab.goto(pathToFileURL(page).href);
  await tab.until('selfdoc.waiting');
  for (const key of keys) {
    await tab.press(key);
    await tab.until('selfdoc.waiting || selfdoc.ended');
  }
  writeFileSync(join(root, 'docs/web-page.png'), await tab.screenshot());
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
