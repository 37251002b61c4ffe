// The core's memory with its main window open in Chromium: its own memory (anonymous resident
// memory: heap, stacks and mappings of its own, RssAnon) beside the whole resident figure (VmRSS,
// which also counts the pages of its executable and libraries), at start and after sustained
// work: 1,000 set_wallpaper and clear_wallpaper cycles through the page API. Target: under 16 MB
// resident at start. Run with scripts/bench.
import { readFileSync } from 'node:fs';
import { report } from './machine_load.mjs';
import { startHost, launchBrowser, openWindowPage } from '../tests/pages/harness.mjs';

const CYCLES = Number(process.env.QB_BENCH_CYCLES || 1000);
const TARGET_MB = 16;

// Resident and anonymous resident memory of the process, in MB (10^6 bytes).
function memory(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = (key) => Number(status.split('\n').find((l) => l.startsWith(key + ':')).replace(/\D+/g, ''));
  return { resident: (kib('VmRSS') * 1024) / 1e6, own: (kib('RssAnon') * 1024) / 1e6 };
}
const line = (what, m, target) =>
  `${what}: own ${m.own.toFixed(1)} MB, resident ${m.resident.toFixed(1)} MB` + (target ? ` (target < ${target} MB resident)` : '');
const settle = (ms) => new Promise((r) => setTimeout(r, ms));

const browser = await launchBrowser();
const app = await startHost({ product: true });
try {
  const page = await openWindowPage(browser, app, 'main');
  await page.evaluate(() => window.__SHELL__.core.invoke('get_state', {}));
  await settle(3000);
  const start = memory(app.child.pid);
  report(line('core memory at start, main window open', start, TARGET_MB), start.resident < TARGET_MB);

  await page.evaluate(async (n) => {
    const ids = ['builtin-aurora', 'builtin-seda'];
    for (let i = 0; i < n; i++) {
      await window.__SHELL__.core.invoke('set_wallpaper', { monitor: 0, id: ids[i % ids.length] });
      await window.__SHELL__.core.invoke('clear_wallpaper', { monitor: 0 });
    }
  }, CYCLES);
  await settle(1000);
  const after = memory(app.child.pid);
  console.log(line(`core memory after ${CYCLES} set_wallpaper and clear_wallpaper cycles`, after) +
    ` (${after.own - start.own >= 0 ? '+' : ''}${(after.own - start.own).toFixed(1)} MB own)`);
} finally {
  await browser.close();
  await app.stop();
}
