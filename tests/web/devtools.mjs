// Headless Chromium driven through the DevTools protocol over a pipe: NUL-separated JSON on descriptors 3 and 4.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// A Chromium of our own, with a fresh profile; `send` speaks to the browser or, with a session, to a page.
export class Browser {
  static async launch({ width = 800, height = 600 } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'selfdoc-chromium-'));
    const args = [
      '--headless', '--remote-debugging-pipe', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-extensions',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows', '--mute-audio', `--window-size=${width},${height}`,
      `--user-data-dir=${profile}`, 'about:blank',
    ];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    // A process group of its own, so that its helper processes end with it.
    const child = spawn(process.env.CHROMIUM || 'chromium', args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    let log = '';
    child.stderr.on('data', (chunk) => { log = (log + chunk).slice(-4000); });
    const browser = new Browser(child, profile, () => log);
    await browser.send('Browser.getVersion');
    return browser;
  }

  constructor(child, profile, log) {
    this.child = child;
    this.profile = profile;
    this.log = log;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.buffer = '';
    child.stdio[4].setEncoding('utf8');
    child.stdio[4].on('data', (chunk) => this.receive(chunk));
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.on('exit', () => {
      for (const { reject } of this.pending.values()) reject(new Error('the browser exited: ' + this.log()));
      this.pending.clear();
    });
  }

  receive(chunk) {
    this.buffer += chunk;
    let end;
    while ((end = this.buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(this.buffer.slice(0, end));
      this.buffer = this.buffer.slice(end + 1);
      if (message.id && this.pending.has(message.id)) {
        const { resolve, reject, method } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(method + ': ' + message.error.message));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // Calls `listener` with every event; returns a function that stops it.
  listen(listener) {
    this.listeners.push(listener);
    return () => { this.listeners = this.listeners.filter((l) => l !== listener); };
  }

  // Resolves with the first event that `accept` takes, or rejects after `ms`.
  event(accept, ms = 10000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { stop(); reject(new Error('no such event within ' + ms + ' ms')); }, ms);
      const stop = this.listen((message) => {
        if (!accept(message)) return;
        clearTimeout(timer);
        stop();
        resolve(message);
      });
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Network.enable');
    return page;
  }

  // Seconds the threads of the renderer processes have run: /proc's scheduler figures where there are
  // any, else the browser's own (in steps of 10 ms).
  async rendererCpuSeconds() {
    const renderers = (await this.send('SystemInfo.getProcessInfo')).processInfo.filter((p) => p.type === 'renderer');
    let total = 0;
    for (const { id, cpuTime } of renderers) {
      try {
        for (const thread of readdirSync(`/proc/${id}/task`))
          total += Number(readFileSync(`/proc/${id}/task/${thread}/schedstat`, 'utf8').split(' ')[0]) / 1e9;
      } catch (e) {
        total += cpuTime;
      }
    }
    return total;
  }

  // Asks the browser to close, ends its process group if it lingers, then removes its profile.
  async close() {
    const wait = (ms) => new Promise((r) => setTimeout(r, ms));
    this.send('Browser.close').catch(() => {});
    await Promise.race([this.exited, wait(5000)]);
    try {
      process.kill(-this.child.pid, 'SIGKILL');
    } catch (e) { /* the group has ended already */ }
    await Promise.race([this.exited, wait(2000)]);
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

// One tab: navigation, script evaluation, keys, pictures, and every request it made.
export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.requests = [];
    this.exceptions = [];
    browser.listen((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Network.requestWillBeSent') this.requests.push(message.params.request.url);
      if (message.method === 'Runtime.exceptionThrown') this.exceptions.push(message.params.exceptionDetails);
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async goto(url) {
    const loaded = this.browser.event((m) => m.sessionId === this.sessionId && m.method === 'Page.loadEventFired');
    const result = await this.send('Page.navigate', { url });
    if (result.errorText) throw new Error(url + ': ' + result.errorText);
    await loaded;
  }

  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(result.exceptionDetails));
    return result.result.value;
  }

  // Evaluates `expression` until it is true; rejects after `ms`.
  async until(expression, ms = 10000) {
    const start = Date.now();
    for (;;) {
      if (await this.evaluate(expression)) return;
      if (Date.now() - start > ms) throw new Error('still not true after ' + ms + ' ms: ' + expression);
      await new Promise((r) => setTimeout(r, 5));
    }
  }

  // One key of a key script ("a", "<PgDn>", "<Shift-F2>", "<Ctrl-S>", "<Alt-S>") as a real key press;
  // also the keys beyond the script's: "<F11>", "<F12>", "<Ctrl-F5>".
  async press(item) {
    const key = browserKey(item);
    const base = { modifiers: key.modifiers, key: key.key, code: key.code, windowsVirtualKeyCode: key.keyCode };
    await this.send('Input.dispatchKeyEvent', { type: key.text ? 'keyDown' : 'rawKeyDown', text: key.text, ...base });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  }

  // The centre of the first element that `selector` matches, brought into view, in CSS pixels.
  async centreOf(selector) {
    return this.evaluate(`(() => {
      const element = document.querySelector(${JSON.stringify(selector)});
      element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const r = element.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    })()`);
  }

  // A click of the left mouse button on the element `selector` matches.
  async click(selector) {
    const [x, y] = await this.centreOf(selector);
    for (const type of ['mousePressed', 'mouseReleased']) await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }

  // One finger: down at the first point, through the others `stepMs` apart, up `holdMs` after the last.
  async touch(points, { stepMs = 0, holdMs = 0 } = {}) {
    const wait = (ms) => new Promise((r) => setTimeout(r, ms));
    const at = ([x, y]) => [{ x, y, id: 1 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(points[0]) });
    for (const point of points.slice(1)) {
      await wait(stepMs);
      await this.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(point) });
    }
    await wait(holdMs);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async tap(selector) { await this.touch([await this.centreOf(selector)]); }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }
}

const modifierBits = { Alt: 1, Ctrl: 2, Shift: 8 };
const namedKeys = {
  Up: ['ArrowUp', 'ArrowUp', 38], Down: ['ArrowDown', 'ArrowDown', 40], Left: ['ArrowLeft', 'ArrowLeft', 37],
  Right: ['ArrowRight', 'ArrowRight', 39], PgUp: ['PageUp', 'PageUp', 33], PgDn: ['PageDown', 'PageDown', 34],
  Home: ['Home', 'Home', 36], End: ['End', 'End', 35], Ins: ['Insert', 'Insert', 45], Del: ['Delete', 'Delete', 46],
  Esc: ['Escape', 'Escape', 27], Enter: ['Enter', 'Enter', 13, '\r'], Bksp: ['Backspace', 'Backspace', 8],
  Tab: ['Tab', 'Tab', 9], Space: [' ', 'Space', 32, ' '],
};

// The key event a US keyboard sends for a key-script item.
export function browserKey(item) {
  const named = /^<((?:Shift|Ctrl|Alt)-)?([A-Za-z0-9]+)>$/.exec(item);
  if (!named) {
    const upper = item.toUpperCase();
    const code = /[A-Z]/.test(upper) ? 'Key' + upper : /[0-9]/.test(item) ? 'Digit' + item : '';
    const shifted = item !== item.toLowerCase();
    return { key: item, code, keyCode: upper.charCodeAt(0), text: item, modifiers: shifted ? modifierBits.Shift : 0 };
  }
  const modifiers = named[1] ? modifierBits[named[1].slice(0, -1)] : 0;
  const name = named[2];
  if (/^F([1-9]|1[0-2])$/.test(name)) return { key: name, code: name, keyCode: 111 + Number(name.slice(1)), modifiers };
  if (namedKeys[name]) {
    const [key, code, keyCode, text] = namedKeys[name];
    return { key, code, keyCode, text, modifiers };
  }
  if (/^[A-Za-z]$/.test(name) && modifiers) {
    const letter = name.toUpperCase();
    return { key: name.toLowerCase(), code: 'Key' + letter, keyCode: letter.charCodeAt(0), modifiers };
  }
  throw new Error('no browser key for ' + item);
}
