// Idle cost: Quillbeam with its main window open in Chromium and every background thread of
// set-up running, measured from /proc over 60 s (QB_IDLE_SECONDS). Prints the share of one core
// for the whole process and for each thread; the target is under 1 %.
import { threads, processTicks, share } from './proc_cpu.mjs';
import { startHost, launchBrowser, openWindowPage } from '../tests/pages/harness.mjs';

const SECONDS = Number(process.env.QB_IDLE_SECONDS || 60);

const app = await startHost({ product: true });
const browser = await launchBrowser();
try {
  const page = await openWindowPage(browser, app, 'main');
  await page.evaluate(() => window.__SHELL__.core.invoke('get_state', {}));
  await new Promise((r) => setTimeout(r, 2000));  // start-up settles

  const pid = app.child.pid;
  const before = threads(pid);
  const total0 = processTicks(pid);
  const t0 = process.hrtime.bigint();
  await new Promise((r) => setTimeout(r, SECONDS * 1000));
  const elapsed = Number(process.hrtime.bigint() - t0) / 1e9;
  const after = threads(pid);
  const total = processTicks(pid) - total0;

  const byName = new Map();
  for (const [tid, t] of after) {
    const used = t.ticks - (before.get(tid)?.ticks ?? 0);
    const e = byName.get(t.name) || { count: 0, ticks: 0 };
    e.count += 1;
    e.ticks += used;
    byName.set(t.name, e);
  }
  const pct = (ticks) => share(ticks, elapsed);
  console.log(`idle cost, main window open: ${pct(total).toFixed(3)} % of one core (target < 1 %; over ${elapsed.toFixed(1)} s)`);
  for (const [name, e] of [...byName].sort((a, b) => b[1].ticks - a[1].ticks))
    console.log(`  ${name.padEnd(16)} x${String(e.count).padEnd(3)} ${pct(e.ticks).toFixed(3)} %`);
  if (pct(total) >= 1) process.exitCode = 1;
} finally {
  await browser.close();
  await app.stop();
}
