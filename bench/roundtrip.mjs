// Page-to-core round trip of a trivial command in headless Chromium, next to a bare WebSocket
// echo on the same server, and the resident memory of an idle Quillbeam with its main window
// open. Run with scripts/bench.
import { readFileSync } from 'node:fs';
import { startHost, launchBrowser, openWindowPage } from '../tests/pages/harness.mjs';

const N = Number(process.env.QB_BENCH_CALLS || 10000);

function stats(samples) {
  const s = [...samples].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: at(0.5), p99: at(0.99) };
}

function rssKiB(pid) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
  return Number(line.replace(/\D+/g, ''));
}

const browser = await launchBrowser();

const host = await startHost({ args: ['--echo', '--isolate'] });
const page = await openWindowPage(browser, host, 'main');
if (!(await page.evaluate(() => self.crossOriginIsolated))) console.log('warning: timers are coarse (page not cross-origin isolated)');
const invokeUs = await page.evaluate(async (n) => {
  const out = new Float64Array(n);
  for (let i = 0; i < 200; i++) await window.__SHELL__.core.invoke('echo', { i });  // warm-up
  for (let i = 0; i < n; i++) {
    const t = performance.now();
    await window.__SHELL__.core.invoke('echo', { i });
    out[i] = (performance.now() - t) * 1000;
  }
  return Array.from(out);
}, N);
const echoUs = await page.evaluate(async (n) => {
  const ws = await new Promise((resolve) => { const s = new WebSocket(`ws://${location.host}/echo`); s.onopen = () => resolve(s); });
  const once = (msg) => new Promise((resolve) => { ws.onmessage = () => resolve(); ws.send(msg); });
  const out = new Float64Array(n);
  for (let i = 0; i < 200; i++) await once(JSON.stringify({ t: 'call', id: i, cmd: 'echo', args: { i } }));
  for (let i = 0; i < n; i++) {
    const t = performance.now();
    await once(JSON.stringify({ t: 'call', id: i, cmd: 'echo', args: { i } }));
    out[i] = (performance.now() - t) * 1000;
  }
  return Array.from(out);
}, N);
await host.stop();

const inv = stats(invokeUs), echo = stats(echoUs);
console.log(`round trip over ${N} calls (microseconds)`);
console.log(`  invoke 'echo'       median ${inv.median.toFixed(1)}  p99 ${inv.p99.toFixed(1)}`);
console.log(`  bare WebSocket echo median ${echo.median.toFixed(1)}  p99 ${echo.p99.toFixed(1)}`);
console.log(`  ratio               median ${(inv.median / echo.median).toFixed(2)}x  p99 ${(inv.p99 / echo.p99).toFixed(2)}x  (target: within 1.5x)`);

// Idle memory of the product itself with its main window open.
const app = await startHost({ product: true });
const mainPage = await openWindowPage(browser, app, 'main');
await new Promise((r) => setTimeout(r, 3000));
console.log(`idle Quillbeam with the main window open: resident ${(rssKiB(app.child.pid) / 1024).toFixed(1)} MiB (core process; Chromium not counted)`);
await mainPage.close();
await app.stop();
await browser.close();
