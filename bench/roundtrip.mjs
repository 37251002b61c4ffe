// Page-to-core round trips in headless Chromium beside a bare WebSocket echo of the same bytes on
// the same server. Trivial invokes and echoes alternate call by call on one page, large ones in
// blocks, so that a change of load falls on both alike. Measured: the latency of a trivial command, the core's CPU
// time for large calls, the core's CPU time for each extra listener of a large event beside a
// bare loopback send of the same bytes (bench/loopback_floor.cpp), and the resident memory of an
// idle Quillbeam with its main window open. Each figure is printed beside its target and the
// machine's load; the run exits non-zero when one misses. Run with scripts/bench.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { note, report } from './machine_load.mjs';
import { cpuNs } from './proc_cpu.mjs';
import { buildDir, startHost, launchBrowser, openWindowPage, until } from '../tests/pages/harness.mjs';

const N = Number(process.env.QB_BENCH_CALLS || 10000);
const BLOCK = Number(process.env.QB_BENCH_BLOCK || 500);
const BIG_CALLS = Number(process.env.QB_BENCH_BIG_CALLS || 2000);  // per size, of each kind
const BIG_BLOCK = 100;
// The extra listeners of the event: the pages of the six overlay windows.
const OVERLAYS = ['isla', 'dock', 'control', 'menubar', 'spot', 'start'];
const EXTRA_LISTENERS = OVERLAYS.length;
// A trivial call within 10 % of the bare echo of its frame.
const TRIVIAL_RATIO = 1.1;
const BIG_RATIO = 2;
const LISTENER_US = 50;

function stats(samples) {
  const s = [...samples].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: at(0.5), p99: at(0.99) };
}

function rssKiB(pid) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
  return Number(line.replace(/\D+/g, ''));
}

// CPU time of a process so far in microseconds.
const cpuUs = (pid) => cpuNs(pid) / 1000;

// Runs each of `kinds` (name -> async function of the block size) in turn, block after block,
// until each ran `total` times; returns the core CPU time each used, in microseconds per call,
// and what the functions returned, joined.
async function alternate(pid, total, block, kinds) {
  const cpu = Object.fromEntries(Object.keys(kinds).map((k) => [k, 0]));
  const out = Object.fromEntries(Object.keys(kinds).map((k) => [k, []]));
  for (let done = 0; done < total; done += block) {
    const n = Math.min(block, total - done);
    for (const [name, run] of Object.entries(kinds)) {
      const before = cpuUs(pid);
      out[name].push(...((await run(n)) || []));
      cpu[name] += cpuUs(pid) - before;
    }
  }
  for (const k of Object.keys(cpu)) cpu[k] /= total;
  return { cpu, out };
}

// A base64-like text of `bytes` characters, as cover art or an icon travels.
const payload = (bytes) => {
  const abc = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  let s = '';
  for (let i = 0; i < bytes; i++) s += abc[(i * 7919 + (i >> 6)) % 64];
  return s;
};

const ms = (us) => `${(us / 1000).toFixed(2)} ms`;
const ratio = (a, b) => `${(a / b).toFixed(2)}x`;

const browser = await launchBrowser();
const host = await startHost({ args: ['--echo', '--isolate'] });
const pid = host.child.pid;
const page = await openWindowPage(browser, host, 'main');
if (!(await page.evaluate(() => self.crossOriginIsolated))) console.log('warning: timers are coarse (page not cross-origin isolated)');

// The page's two ways to the core: invoke through the page object, and the bare echo socket with
// the frame invoke would send.
await page.evaluate(async () => {
  const ws = await new Promise((resolve) => { const s = new WebSocket(`ws://${location.host}/echo`); s.onopen = () => resolve(s); });
  const once = (msg) => new Promise((resolve) => { ws.onmessage = () => resolve(); ws.send(msg); });
  let id = 1;
  const timed = async (n, call) => {
    const out = new Float64Array(n);
    for (let i = 0; i < n; i++) {
      const t = performance.now();
      await call(i);
      out[i] = (performance.now() - t) * 1000;
    }
    return Array.from(out);
  };
  const calls = {
    invoke: (i) => window.__SHELL__.core.invoke('echo', window.bench.args.data ? window.bench.args : { i }),
    echo: (i) => once(JSON.stringify({ t: 'call', id: id++, cmd: 'echo', args: window.bench.args.data ? window.bench.args : { i } })),
  };
  window.bench = {
    args: {},
    invoke: (n) => timed(n, calls.invoke),
    echo: (n) => timed(n, calls.echo),
    // One of each in turn, the first of each pair the other way round from the last pair's, so
    // that a change of load falls on both alike even within a block.
    paired: async (n) => {
      const out = { invoke: new Float64Array(n), echo: new Float64Array(n) };
      for (let i = 0; i < n; i++) {
        for (const kind of i % 2 ? ['invoke', 'echo'] : ['echo', 'invoke']) {
          const t = performance.now();
          await calls[kind](i);
          out[kind][i] = (performance.now() - t) * 1000;
        }
      }
      return { invoke: Array.from(out.invoke), echo: Array.from(out.echo) };
    },
  };
});
const inPage = (fn) => (n) => page.evaluate(([f, k]) => window.bench[f](k), [fn, n]);

// The trivial calls in pairs, an invoke and an echo one after the other.
await page.evaluate((k) => window.bench.paired(k), 400);  // warm-up
const small = { invoke: [], echo: [] };
for (let done = 0; done < N; done += BLOCK) {
  const got = await page.evaluate((k) => window.bench.paired(k), Math.min(BLOCK, N - done));
  for (const kind of ['invoke', 'echo']) small[kind].push(...got[kind]);
}
const inv = stats(small.invoke), echo = stats(small.echo);
console.log(`round trip of a trivial call over ${N} calls of each, an invoke and an echo in turn:`);
report(`  invoke median ${inv.median.toFixed(1)} us vs echo ${echo.median.toFixed(1)} us = ${ratio(inv.median, echo.median)}` +
  ` (p99 ${inv.p99.toFixed(1)} vs ${echo.p99.toFixed(1)} us = ${ratio(inv.p99, echo.p99)}) (target < ${TRIVIAL_RATIO}x)`,
  inv.median < TRIVIAL_RATIO * echo.median);

for (const kib of [64, 256]) {
  await page.evaluate((text) => { window.bench.args = { data: text }; }, payload(kib * 1024));
  const calls = kib === 64 ? BIG_CALLS : BIG_CALLS / 4;
  await alternate(pid, 2 * BIG_BLOCK, BIG_BLOCK, { invoke: inPage('invoke'), echo: inPage('echo') });  // warm-up
  const big = await alternate(pid, calls, BIG_BLOCK, { invoke: inPage('invoke'), echo: inPage('echo') });
  report(`${kib} KiB invoke: ${ms(big.cpu.invoke)} vs echo ${ms(big.cpu.echo)} of core CPU = ` +
    `${ratio(big.cpu.invoke, big.cpu.echo)} (target < ${BIG_RATIO}x)`, big.cpu.invoke < BIG_RATIO * big.cpu.echo);
}

// An event with a 64 KiB payload, emitted by the main page to itself alone, then also to the
// pages of the overlay windows; the difference is what each extra listener costs the core.
const listeners = [];
for (const label of OVERLAYS) {
  await page.evaluate((o) => window.__SHELL__.core.invoke('open_window', o), { label, page: 'index.html' });
  const p = await openWindowPage(browser, host, label);
  await p.evaluate(() => { window.got = 0; window.__SHELL__.event.listen('bench:big', () => { window.got++; }); });
  listeners.push(p);
}
await page.evaluate(() => window.__SHELL__.event.listen('bench:big', () => {}));
await page.evaluate((text) => { window.bench.args = { event: 'bench:big', payload: { data: text } }; }, payload(64 * 1024));
const setListening = (on) => Promise.all(listeners.map((p) => p.evaluate((o) =>
  window.__SHELL__.core.invoke(o ? 'plugin:event|listen' : 'plugin:event|unlisten', { event: 'bench:big' }), on)));
const emits = (n) => page.evaluate(async (k) => { for (let i = 0; i < k; i++) await window.__SHELL__.core.invoke('emit_all', window.bench.args); }, n);
let expected = 0;
const delivered = async () => {
  await until(async () => (await Promise.all(listeners.map((p) => p.evaluate(() => window.got)))).every((g) => g >= expected), 'every event delivered');
};
// The floor, in blocks between the core's: the same frame sent bare to as many sockets of
// another process, by a program that does nothing else (its own CPU time, not the core's). Its
// reader takes all there is at each read, or 1000 bytes a read as Chromium reads a page's socket
// while its messages come slowly; the sender pays more for the second.
const frameBytes = 10 + JSON.stringify({ t: 'event', event: 'bench:big', payload: { data: payload(64 * 1024) } }).length;
const floorReads = { whole: 256 * 1024, small: 1000 };
const floor = { whole: 0, small: 0, rounds: 0 };
const bareSends = (n) => {
  for (const [kind, read] of Object.entries(floorReads)) {
    const args = [frameBytes, n, n, EXTRA_LISTENERS, read].map(String);
    floor[kind] += JSON.parse(execFileSync(path.join(buildDir, 'bench/loopback_floor'), args)).per_extra_us * n;
  }
  floor.rounds += n;
};
const events = await alternate(pid, BIG_CALLS / 2, BIG_BLOCK, {
  alone: async (n) => { await setListening(false); await emits(n); },
  shared: async (n) => { await setListening(true); expected += n; await emits(n); await delivered(); },
  floor: async (n) => { bareSends(n); },
});
const perListener = (events.cpu.shared - events.cpu.alone) / EXTRA_LISTENERS;
report(`event with a 64 KiB payload: ${perListener.toFixed(1)} us of core CPU per extra listener ` +
  `(${ms(events.cpu.alone)} with one listener) (target < ${LISTENER_US} us)`, perListener < LISTENER_US);
console.log(`  beside it, the floor: the same ${frameBytes} bytes sent bare over loopback TCP, ` +
  `${(floor.whole / floor.rounds).toFixed(1)} us of CPU per extra socket to a reader taking all there is, ` +
  `${(floor.small / floor.rounds).toFixed(1)} us to one taking ${floorReads.small} bytes a read as Chromium does when they come slowly`);
for (const p of listeners) await p.close();
await host.stop();

// Idle memory of the product itself with its main window open.
const app = await startHost({ product: true });
const mainPage = await openWindowPage(browser, app, 'main');
await new Promise((r) => setTimeout(r, 3000));
note(`idle Quillbeam with the main window open: resident ${(rssKiB(app.child.pid) / 1024).toFixed(1)} MiB (core process; Chromium not counted)`);
await mainPage.close();
await app.stop();
await browser.close();
