// Idle cost: three Quillbeams side by side over the same 60 s (QB_IDLE_SECONDS), every background
// thread of set-up running in each. One has only its main window, its page open in Chromium, and
// every overlay switched off; the second has the island, the dock, the control centre and the menu
// bar on as well, each with its page open; the third has every surface: those four, a scene on
// the primary screen with desktop widgets drawn on it (the statistics cards asking the core every
// few seconds), and the launcher and the start panel made once and put away. Each prints the share
// of one core the core process takes, read from /proc, beside its target of under 1 %, then the
// share of each of its threads.
import { report } from './machine_load.mjs';
import { threads, processTicks, share } from './proc_cpu.mjs';
import { startHost, launchBrowser, openWindowPage, together } from '../tests/pages/harness.mjs';

const SECONDS = Number(process.env.QB_IDLE_SECONDS || 60);
const TARGET = 1;
const OVERLAYS = ['isla', 'dock', 'control', 'menubar'];

const settle = (ms) => new Promise((r) => setTimeout(r, ms));

async function configure(page, on) {
  await page.evaluate(async (v) => {
    const { config } = await window.__SHELL__.core.invoke('get_state', {});
    await window.__SHELL__.core.invoke('set_config', { config: { ...config, isla: v, dock: v, controlCenter: v, menuBar: v } });
  }, on);
}

const WIDGETS = [['clock', 0.85, 0.1], ['calendar', 0.85, 0.3], ['battery', 0.85, 0.5], ['music', 0.6, 0.1],
  ['notes', 0.6, 0.3], ['cpu', 0.6, 0.5], ['ram', 0.4, 0.1], ['topcpu', 0.4, 0.3]];

// Every further surface: a scene with widgets on the primary screen, and the launcher and the
// start panel shown once and put away again; their pages open.
async function everySurface(browser, app, main) {
  await main.evaluate(async (widgets) => {
    const invoke = window.__SHELL__.core.invoke;
    await invoke('set_wallpaper', { monitor: 0, id: 'builtin-aurora' });
    const layout = widgets.map(([kind, x, y], i) => ({ id: 'w' + i, kind, x, y, size: 's', text: null, tz: null, opts: null }));
    await invoke('widgets_save', { layout, grid: false });
    for (const cmd of ['spot_toggle', 'start_toggle']) {
      await invoke(cmd, {});
      await new Promise((r) => setTimeout(r, 700));  // past the grace after a show
      await invoke(cmd, {});
    }
  }, WIDGETS);
  for (const label of ['wall-0', 'spot', 'start']) await openWindowPage(browser, app, label);
}

// The ticks of each thread name of a process, with the number of threads of that name.
function byName(pid) {
  const out = new Map();
  for (const t of threads(pid).values()) {
    const e = out.get(t.name) || { count: 0, ticks: 0 };
    e.count += 1;
    e.ticks += t.ticks;
    out.set(t.name, e);
  }
  return out;
}

const browser = await launchBrowser();
const [bare, all, every] = await together(startHost({ product: true }), startHost({ product: true }), startHost({ product: true }));
try {
  await configure(await openWindowPage(browser, bare, 'main'), false);
  await configure(await openWindowPage(browser, all, 'main'), true);
  for (const label of OVERLAYS) await openWindowPage(browser, all, label);
  const main = await openWindowPage(browser, every, 'main');
  await configure(main, true);
  for (const label of OVERLAYS) await openWindowPage(browser, every, label);
  await everySurface(browser, every, main);
  await settle(3000);  // start-up settles

  const runs = [
    { app: bare, what: 'main window only' },
    { app: all, what: 'main window, island, dock, control centre and menu bar' },
    { app: every, what: 'every surface, with a scene and eight widgets' },
  ];
  for (const r of runs) Object.assign(r, { pid: r.app.child.pid, total: processTicks(r.app.child.pid), threads: byName(r.app.child.pid) });
  const t0 = process.hrtime.bigint();
  await settle(SECONDS * 1000);
  const elapsed = Number(process.hrtime.bigint() - t0) / 1e9;
  for (const r of runs) {
    const pct = share(processTicks(r.pid) - r.total, elapsed);
    report(`idle cost, ${r.what}: ${pct.toFixed(3)} % of one core (target < ${TARGET} %; over ${elapsed.toFixed(1)} s)`, pct < TARGET);
    const rows = [...byName(r.pid)].map(([name, e]) => [name, e.count, e.ticks - (r.threads.get(name)?.ticks ?? 0)]);
    for (const [name, count, ticks] of rows.sort((a, b) => b[2] - a[2]))
      console.log(`  ${name.padEnd(16)} x${String(count).padEnd(3)} ${share(ticks, elapsed).toFixed(3)} %`);
  }
} finally {
  await browser.close();
  await bare.stop();
  await all.stop();
  await every.stop();
}
