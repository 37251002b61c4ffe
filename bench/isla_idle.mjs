// What the island costs an idle Quillbeam: two cores side by side over the same 60 s
// (QB_IDLE_SECONDS), both with the main window's page open in Chromium, one with the island on and
// its page open, the other with the island switched off. Prints the difference in the share of
// one core the core process takes, beside its target: under 0.3 %.
import { report } from './machine_load.mjs';
import { threads, processTicks, share } from './proc_cpu.mjs';
import { startHost, launchBrowser, openWindowPage, together } from '../tests/pages/harness.mjs';

const SECONDS = Number(process.env.QB_IDLE_SECONDS || 60);
const TARGET = 0.3;

const settle = (ms) => new Promise((r) => setTimeout(r, ms));
const watchTicks = (pid) => [...threads(pid).values()].filter((t) => t.name === 'overlay-watch').reduce((n, t) => n + t.ticks, 0);

const browser = await launchBrowser();
const [withIsla, without] = await together(startHost({ product: true }), startHost({ product: true }));
try {
  await openWindowPage(browser, withIsla, 'main');
  await openWindowPage(browser, withIsla, 'isla');
  const main = await openWindowPage(browser, without, 'main');
  await main.evaluate(async () => {
    const { config } = await window.__SHELL__.core.invoke('get_state', {});
    await window.__SHELL__.core.invoke('set_config', { config: { ...config, isla: false } });
  });
  await settle(3000);  // start-up settles

  const runs = [withIsla, without].map((app) => ({ pid: app.child.pid }));
  for (const r of runs) Object.assign(r, { total: processTicks(r.pid), watch: watchTicks(r.pid) });
  const t0 = process.hrtime.bigint();
  await settle(SECONDS * 1000);
  const elapsed = Number(process.hrtime.bigint() - t0) / 1e9;
  const [on, off] = runs.map((r) => ({
    total: share(processTicks(r.pid) - r.total, elapsed),
    watch: share(watchTicks(r.pid) - r.watch, elapsed),
  }));
  const added = on.total - off.total;
  report(`island idle cost: ${added >= 0 ? '+' : ''}${added.toFixed(3)} % of one core (target < ${TARGET} %; ` +
    `core ${on.total.toFixed(3)} % with the island, ${off.total.toFixed(3)} % without; the overlays' watcher thread ` +
    `${on.watch.toFixed(3)} % and ${off.watch.toFixed(3)} %; over ${elapsed.toFixed(1)} s)`, added < TARGET);
} finally {
  await browser.close();
  await withIsla.stop();
  await without.stop();
}
