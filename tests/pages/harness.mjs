// Starts a shell host on a fresh simulated drive and a headless Chromium, for page tests.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import http from 'node:http';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

export const buildDir = process.env.QB_BUILD_DIR || path.resolve(import.meta.dirname, '../../build');

export const chromiumFlags = [
  '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required',
  // Names other than this machine's own resolve to nothing, so the browser's own services
  // (updates, accounts, form filling) are never looked up outside it.
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE *.localhost, EXCLUDE 127.0.0.1',
];

// Every limit on a wait is multiplied by QB_TEST_TIME_SCALE (1 by default): a machine that is
// slower or busier than most raises it. A wait ends as soon as what it waits for happens; the
// limit only says when to give up.
export const timeScale = Math.max(1, Number(process.env.QB_TEST_TIME_SCALE) || 1);
export const scaled = (ms) => ms * timeScale;

export async function launchBrowser() {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumFlags, headless: true, timeout: scaled(30000) });
  // Playwright's own waits (a selector, a function, a click's checks) get the scaled limit too; a
  // page of newPage() has a context of its own made here.
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const ctx = await newContext(options);
    ctx.setDefaultTimeout(scaled(30000));
    return ctx;
  };
  return browser;
}

// A port on 127.0.0.1 that nothing listens on: a connection to it is refused at once.
export async function closedPort() {
  const s = net.createServer();
  await new Promise((r) => s.listen(0, '127.0.0.1', r));
  const { port } = s.address();
  await new Promise((r) => s.close(r));
  return port;
}

// The weather services' hosts of the product.
export const WEATHER_HOSTS = ['geocoding-api.open-meteo.com', 'api.open-meteo.com'];

// Starts the test host (or, with `product`, Quillbeam itself) on a fresh simulated drive and waits
// for the line that says where it listens: a JSON line from the host, the desktop view's URL from
// the product. `launcher` runs before the binary, which it is given as its last argument
// (['sh', '-c', 'ulimit -Sn 128; exec "$0" "$@"'], say). `root` starts it again on the drive (and
// so with the settings) of an earlier start that was stopped with `keep`. Quillbeam finds its
// weather services on a closed port of this machine unless the scenario names services.
export async function startHost({ product = false, args = [], env = {}, scenario, launcher = [], root } = {}) {
  root ??= mkdtempSync(path.join(tmpdir(), 'qb-sim-'));
  if (product) {
    const port = await closedPort();
    env = { QB_SERVICES: JSON.stringify({ connectTo: WEATHER_HOSTS.map((h) => `${h}:443:127.0.0.1:${port}`) }), ...env };
  }
  if (scenario) {
    const file = path.join(root, 'scenario.json');
    writeFileSync(file, JSON.stringify(scenario));
    env = { ...env, QB_SCENARIO: file };
    if (!product) args = [...args, '--scenario', file];
  }
  const binary = product ? 'src/app/quillbeam' : 'tests/pages/qb_shell_host';
  const argv = product ? args : ['--sim-root', root, '--page-port', '0', '--asset-port', '0', ...args];
  const [command, ...before] = [...launcher, path.join(buildDir, binary)];
  const child = spawn(command, [...before, ...argv], {
    env: { ...process.env, QB_SIM_ROOT: root, QB_PAGE_PORT: '0', QB_ASSET_PORT: '0', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const stderr = [];
  child.stderr.on('data', (d) => { stderr.push(String(d)); if (process.env.QB_VERBOSE) process.stderr.write(d); });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const info = await new Promise((resolve, reject) => {
    const rl = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error('the host did not start: ' + stderr.join(''))), scaled(15000));
    rl.on('line', (line) => {
      let found = null;
      if (line.startsWith('{')) found = JSON.parse(line);
      else if (line.startsWith('http://127.0.0.1:')) {
        const u = new URL(line);
        found = { view: line, token: u.searchParams.get('k'), pagePort: Number(u.port) };
      }
      if (!found) return;
      clearTimeout(timer);
      resolve(found);
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the host exited with ${code}: ${stderr.join('')}`)); });
  });
  const api = async (op, body = {}) => {
    const res = await fetch(new URL(`/view/${info.token}/api/${op}`, info.view), {
      method: 'POST', body: JSON.stringify(body), headers: { 'content-type': 'application/json' },
    });
    const j = await res.json();
    if (!j.ok) throw new Error(j.error);
    return j.value;
  };
  return {
    ...info,
    root,
    child,
    stderr,
    api,
    windowUrl: (label) => api('window_url', { label }),
    async stop({ keep = false } = {}) {
      if (child.exitCode === null) child.kill('SIGTERM');
      const r = await exited;
      if (!keep) rmSync(root, { recursive: true, force: true });
      return r;
    },
    exited,
  };
}

// Runs start-ups side by side (promises of something with stop() or close()) and gives their
// results in order; when one fails, those that started are stopped again.
export async function together(...starts) {
  const settled = await Promise.allSettled(starts);
  const failed = settled.find((s) => s.status === 'rejected');
  if (!failed) return settled.map((s) => s.value);
  for (const s of settled) if (s.status === 'fulfilled') await (s.value.stop ? s.value.stop() : s.value.close());
  throw failed.reason;
}

// Opens a window's page alone and waits until its page object is connected.
export async function openWindowPage(browser, host, label) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(await host.windowUrl(label));
  await page.waitForFunction(() => window.__SHELL__ !== undefined);
  page.errors = errors;
  return page;
}

// Starts the test host and a browser with one window open (the options of `open_window`, a test
// host command); gives both and what stops them, checking that the host ends cleanly.
export async function startWithWindow(options) {
  const host = await startHost();
  const browser = await launchBrowser();
  const control = await openWindowPage(browser, host, 'main');
  await control.evaluate((o) => window.__SHELL__.core.invoke('open_window', o), options);
  await control.close();
  const stop = async () => {
    await browser.close();
    const r = await host.stop();
    assert.equal(r.code, 0, 'the host ends cleanly: ' + host.stderr.join(''));
  };
  return { host, browser, stop };
}

// Answers some commands in the context's pages instead of the core: command -> reply, { error }
// to fail, or { hold } to keep the call waiting in window.held. Every call is recorded in
// window.calls as [command, arguments, Date.now()]; window.realInvoke reaches the core directly.
export function fakeCommands(ctx, fakes) {
  return ctx.addInitScript((f) => {
    window.calls = [];
    window.held = [];
    let real;
    Object.defineProperty(window, '__SHELL__', {
      configurable: true,
      get: () => real,
      set: (v) => {
        const inv = v.core.invoke;
        window.realInvoke = inv;
        v.core.invoke = (cmd, args) => {
          window.calls.push([cmd, JSON.parse(JSON.stringify(args || {})), Date.now()]);
          if (Object.prototype.hasOwnProperty.call(f, cmd)) {
            const r = f[cmd];
            if (r && r.hold) return new Promise((resolve, reject) => window.held.push({ cmd, args, resolve, reject }));
            if (r && r.error) return Promise.reject(r.error);
            return Promise.resolve(JSON.parse(JSON.stringify(r)));
          }
          return inv(cmd, args);
        };
        real = v;
      },
    });
  }, fakes);
}

// Polls `fn` until it gives a true value, which it returns; fails after `ms` milliseconds (scaled).
// A poll that throws counts as not yet (a page still loading, a frame made anew); the last error
// is told with the timeout.
// In a page: no transition or animation with an end is under way (endless ones, a spinner say,
// never end and are left out). For page.evaluate and waitForFunction.
export const animationsAtRest = () =>
  document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().endTime === Infinity);

export async function until(fn, what, ms = 15000) {
  const end = Date.now() + scaled(ms);
  let failed;
  for (;;) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) {
      failed = e;
    }
    if (Date.now() > end) throw new Error('timed out waiting for ' + what + (failed ? ' (last: ' + failed.message + ')' : ''));
    await new Promise((r) => setTimeout(r, 25));
  }
}

const sceneThumbs = JSON.stringify(Object.fromEntries(readdirSync(path.resolve(import.meta.dirname, '../../ui/scenes'))
  .filter((f) => f.endsWith('.html'))
  .map((f) => ['builtin-' + f.slice(0, -5), 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7'])));

// Fills the main page's cache of scene captures with a picture for every built-in scene, as after
// an earlier start, in the pages of a browser context or a page that load from now on: the main
// page then does not load each scene to capture it while a test runs.
export function cacheSceneCaptures(target) {
  return target.addInitScript((thumbs) => {
    try {
      if (!localStorage.getItem('tovask-scene-thumbs-v3')) localStorage.setItem('tovask-scene-thumbs-v3', thumbs);
    } catch (e) { /* a sandboxed frame has no storage */ }
  }, sceneThumbs);
}

// Opens the desktop view of a running Quillbeam and waits until the view has drawn and the main
// window's page is up, with the scene captures cached. Page errors of the view are collected in
// `view.errors`. `init` runs before the scripts of the view and of every window's page in it.
export async function openDesktopView(browser, app, viewport = { width: 1600, height: 900 }, init) {
  const view = await browser.newPage({ viewport });
  view.errors = [];
  view.on('pageerror', (e) => view.errors.push(e));
  await cacheSceneCaptures(view);
  if (init) await view.addInitScript(init);
  await view.goto(app.view);
  await view.evaluate(() => window.__VIEW__.ready);
  await view.waitForFunction(() => document.querySelector('iframe[data-label="main"]')?.contentWindow.__SHELL__ !== undefined);
  return view;
}

// A raw request with full control over the path and headers; one left unanswered fails.
export function raw(port, reqPath, headers = {}, agent = undefined) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: reqPath, agent, headers: { host: `127.0.0.1:${port}`, ...headers } }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks), reused: req.reusedSocket }));
    });
    req.setTimeout(scaled(10000), () => req.destroy(new Error(`no answer to ${reqPath}`)));
    req.on('error', reject);
    req.end();
  });
}

