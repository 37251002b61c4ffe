// Idle cost, side by side over the same 60 s (QB_IDLE_SECONDS), every background thread of set-up
// running in each Quillbeam:
//   - every surface: started with --tray (the main window hidden), the island, the dock, the
//     control centre and the menu bar on with their pages open, the taskbar hidden, six desktop
//     widgets (among them the weather and the processor's) drawn on a video on the primary screen,
//     a scene on the second, the cursor resting on bare desktop away from every overlay and widget;
//   - for reference, a Quillbeam with its main window open and every overlay off;
//   - the floor: a bare thread that only wakes every 50 ms (bench/sleeper).
// Targets for every surface: at most 1.5 times the floor's CPU, and at most 25 wake-ups a second
// (the voluntary context switches of all its threads). Each figure is printed with the machine's
// load beside it, then the share of one core and the wake-ups of each thread.
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { threadFigures, loadavg } from './proc_cpu.mjs';
import { buildDir, startHost, launchBrowser, openWindowPage, closedPort, together, until } from '../tests/pages/harness.mjs';

const SECONDS = Number(process.env.QB_IDLE_SECONDS || 60);
const CPU_TIMES_FLOOR = 1.5;
const WAKES_TARGET = 25;
const OVERLAYS = ['isla', 'dock', 'control', 'menubar'];
const WIDGETS = [['clock', 0.85, 0.1], ['calendar', 0.85, 0.35], ['battery', 0.6, 0.1], ['music', 0.6, 0.35],
  ['weather', 0.35, 0.1], ['cpu', 0.35, 0.35]];
// Bare desktop on the second screen: no overlay, widget or window there.
const RESTING = { x: 2900, y: 540 };
const CLIP = path.join(import.meta.dirname, '../tests/pages/fixtures/wall_clip.webm');
const THUMB = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

const settle = (ms) => new Promise((r) => setTimeout(r, ms));
const invokeIn = (page, cmd, args) => page.evaluate(([c, a]) => window.__SHELL__.core.invoke(c, a), [cmd, args]);

async function configure(page, on) {
  const { config } = await invokeIn(page, 'get_state', {});
  const every = on ? { hideTaskbar: true, weatherCity: 'Lyon' } : {};
  await invokeIn(page, 'set_config', { config: { ...config, isla: on, dock: on, controlCenter: on, menuBar: on, ...every } });
}

// A window's page whose weather services are a closed port of this machine.
async function openOffline(browser, app, label) {
  const page = await browser.newPage();
  const base = `http://127.0.0.1:${await closedPort()}`;
  await page.addInitScript((b) => { window.__qbWeatherServices = { geocoding: b, forecast: b }; }, base);
  await page.goto(await app.windowUrl(label));
  return page;
}

// The floor: the bare sleeper, ready once it says so; stopped by closing its input.
async function startSleeper() {
  const child = spawn(path.join(buildDir, 'bench/sleeper'), ['50'], { stdio: ['pipe', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', resolve);
    child.once('exit', (code) => reject(new Error(`the sleeper exited with ${code}`)));
  });
  return { child, stop: () => new Promise((r) => { child.once('exit', r); child.stdin.end(); }) };
}

async function everySurface(browser, app) {
  const main = await openWindowPage(browser, app, 'main');
  await configure(main, true);
  const videos = path.join(app.root, 'Users/alex/Videos');
  mkdirSync(videos, { recursive: true });
  copyFileSync(CLIP, path.join(videos, 'olas.webm'));
  const [clip] = await invokeIn(main, 'import_paths', { paths: [path.join(videos, 'olas.webm')] });
  await invokeIn(main, 'set_wallpaper', { monitor: 0, id: clip.id });
  await invokeIn(main, 'set_wallpaper', { monitor: 1, id: 'builtin-aurora' });
  const layout = WIDGETS.map(([kind, x, y], i) => ({ id: 'w' + i, kind, x, y, size: 's', text: null, tz: null, opts: null }));
  await invokeIn(main, 'widgets_save', { layout, grid: false });
  // The imported video's light copy is made once, after its thumbnail; idle starts after it.
  await invokeIn(main, 'save_thumb', { id: clip.id, data: THUMB });
  const busy = () => [...threadFigures(app.child.pid).values()].some((t) => t.name === 'optimize-video');
  await until(() => !busy(), 'the video optimisation to end', 60000);
  for (const label of [...OVERLAYS, 'wall-1']) await openWindowPage(browser, app, label);
  const wall = await openOffline(browser, app, 'wall-0');
  await until(() => wall.evaluate((n) => document.querySelectorAll('#widgets .w').length === n, WIDGETS.length), 'the widgets drawn');
  await main.close();
  await app.api('control', { op: 'cursor', args: { ...RESTING, left: false } });
}

// Each thread name's share of one core and wake-ups a second between two readings.
function rows(before, after, seconds) {
  const by = new Map();
  for (const [tid, t] of after) {
    const b = before.get(tid) ?? { ns: 0, wakes: 0 };
    const e = by.get(t.name) ?? { count: 0, ns: 0, wakes: 0 };
    by.set(t.name, { count: e.count + 1, ns: e.ns + t.ns - b.ns, wakes: e.wakes + t.wakes - b.wakes });
  }
  return [...by].map(([name, e]) => ({ name, count: e.count, pct: e.ns / 1e7 / seconds, wakes: e.wakes / seconds }));
}

const browser = await launchBrowser();
const started = Date.now();
const [every, bare, sleeper] = await together(startHost({ product: true, args: ['--tray'] }), startHost({ product: true }),
  startSleeper());
try {
  await configure(await openWindowPage(browser, bare, 'main'), false);
  await everySurface(browser, every);
  // Start-up settles, and the updater's first check (25 s after the start) is past.
  await settle(Math.max(3000, started + 30000 - Date.now()));

  const runs = [
    { pid: every.child.pid, what: 'every surface on' },
    { pid: bare.child.pid, what: 'main window only, every overlay off' },
    { pid: sleeper.child.pid, what: 'the floor, a bare thread waking every 50 ms' },
  ];
  const loadBefore = loadavg();
  for (const r of runs) r.before = threadFigures(r.pid);
  const t0 = process.hrtime.bigint();
  await settle(SECONDS * 1000);
  const elapsed = Number(process.hrtime.bigint() - t0) / 1e9;
  for (const r of runs) r.rows = rows(r.before, threadFigures(r.pid), elapsed);
  const loadAfter = loadavg();
  const total = (r, key) => r.rows.reduce((s, t) => s + t[key], 0);
  const [all, , floor] = runs;
  const load = `load ${loadBefore} -> ${loadAfter}`;
  console.log(`idle over ${elapsed.toFixed(1)} s (${load}):`);
  for (const r of runs) {
    console.log(`  ${r.what}: ${total(r, 'pct').toFixed(3)} % of one core, ${total(r, 'wakes').toFixed(1)} wake-ups/s`);
    if (r === floor) continue;
    for (const t of r.rows.sort((a, b) => b.wakes - a.wakes || b.pct - a.pct).filter((t) => t.pct >= 0.0005 || t.wakes >= 0.05))
      console.log(`    ${t.name.padEnd(16)} x${String(t.count).padEnd(3)} ${t.pct.toFixed(3)} %  ${t.wakes.toFixed(1)}/s`);
  }
  const ratio = total(all, 'pct') / total(floor, 'pct');
  const wakes = total(all, 'wakes');
  console.log(`idle with every surface on: ${ratio.toFixed(2)}x the floor's CPU (target <= ${CPU_TIMES_FLOOR}x; ` +
    `${total(all, 'pct').toFixed(3)} % against ${total(floor, 'pct').toFixed(3)} %; ${load})`);
  console.log(`idle with every surface on: ${wakes.toFixed(1)} wake-ups a second (target <= ${WAKES_TARGET}; ` +
    `the floor ${total(floor, 'wakes').toFixed(1)}; ${load})`);
  if (!(ratio <= CPU_TIMES_FLOOR) || !(wakes <= WAKES_TARGET)) process.exitCode = 1;
} finally {
  await browser.close();
  await every.stop();
  await bare.stop();
  await sleeper.stop();
}
