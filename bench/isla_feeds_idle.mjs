// What the island's threads cost together while nothing changes: Quillbeam with its main window
// and the island open, a song playing in the sim's media session and the notification mirror on,
// over 60 s (QB_IDLE_SECONDS). Prints the share of one core the island's threads (weather,
// devices, mirror, media and power, wake watcher, watcher) take, beside its target: under 0.5 %.
import { report } from './machine_load.mjs';
import { threads, share } from './proc_cpu.mjs';
import { startHost, launchBrowser, openWindowPage } from '../tests/pages/harness.mjs';

const SECONDS = Number(process.env.QB_IDLE_SECONDS || 60);
const TARGET = 0.5;

const settle = (ms) => new Promise((r) => setTimeout(r, ms));
const islaTicks = (pid) => {
  const by = new Map();
  for (const t of threads(pid).values()) if (t.name.startsWith('isla-')) by.set(t.name, (by.get(t.name) || 0) + t.ticks);
  return by;
};

const browser = await launchBrowser();
const app = await startHost({ product: true });
try {
  const main = await openWindowPage(browser, app, 'main');
  await openWindowPage(browser, app, 'isla');
  await main.evaluate(async () => {
    const { config } = await window.__SHELL__.core.invoke('get_state', {});
    await window.__SHELL__.core.invoke('set_config', { config: { ...config, isla: true, notifMirror: true } });
  });
  // Long enough to outlast the run: the song keeps playing and nothing else comes.
  await app.api('control', { op: 'media_start', args: { title: 'Long Road', artist: 'Nova Lane', app: 'Spotify.exe', duration: 3600 } });
  await settle(5000);  // the song shown, the mirror's baseline taken

  const pid = app.child.pid;
  const before = islaTicks(pid);
  const t0 = process.hrtime.bigint();
  await settle(SECONDS * 1000);
  const elapsed = Number(process.hrtime.bigint() - t0) / 1e9;
  const after = islaTicks(pid);
  const parts = [...after].map(([name, ticks]) => [name, share(ticks - (before.get(name) || 0), elapsed)]);
  const total = parts.reduce((s, [, v]) => s + v, 0);
  report(`island threads with a song playing and the mirror on: ${total.toFixed(3)} % of one core ` +
    `(target < ${TARGET} %; ${parts.map(([n, v]) => `${n} ${v.toFixed(3)}`).join(', ')}; over ${elapsed.toFixed(1)} s)`, total < TARGET);
} finally {
  await browser.close();
  await app.stop();
}
