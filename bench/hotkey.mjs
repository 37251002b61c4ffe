// The launcher's hot key and the start panel, as a person sees them in the desktop view: from the
// key (pressed through the sim, as Windows delivers it) or the start panel's toggle to the first
// frame the view draws with the panel shown and the keyboard in its search field. The first use
// after start-up makes the window; later uses only show it. Measured on a plain desktop and on one
// with the island, the dock, the control centre and the menu bar on and a scene playing on the
// primary screen, each beside the view's own floor: a sim change (another window activated) until
// the view has drawn it. Targets: first use under 1 s, later use under 300 ms. Run with
// scripts/bench.
import { startDesktop } from '../tests/pages/desktop_session.mjs';
import { until } from '../tests/pages/harness.mjs';

const RUNS = Number(process.env.QB_BENCH_RUNS || 3);
const LATER = 5;
const FIRST_MS = 1000;
const LATER_MS = 300;
const settle = (ms) => new Promise((r) => setTimeout(r, ms));

// In the view: resolves with the time of the first drawn frame in which `done()` holds.
const ARM = `window.__qbDrawn = (done) => new Promise((resolve) => {
  const tick = () => { if (done()) resolve(Date.now()); else requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
});`;

// The panel's frame shown with the keyboard in its field.
const panelReady = (label) => `(() => {
  const f = document.querySelector('iframe[data-label="${label}"]');
  const doc = f && f.style.display !== 'none' && f.contentDocument;
  return !!doc && doc.readyState !== 'loading' && doc.activeElement?.id === 'q' && doc.hasFocus();
})()`;
const panelHidden = (label) => `(() => {
  const f = document.querySelector('iframe[data-label="${label}"]');
  return !f || f.style.display === 'none';
})()`;

async function timed(d, ready, act) {
  await d.view.evaluate(ARM);
  const drawn = d.view.evaluate(`window.__qbDrawn(() => ${ready})`);
  const t0 = Date.now();
  await act();
  return (await drawn) - t0;
}

const press = (d) => d.control('press_hot_key', { modifiers: 1, vk: 0x20 });
const toggleStart = (d) => d.invokeMain('start_toggle', {});

async function use(d, label, act) {
  await d.control('cursor', { x: 900, y: 500 });
  const ms = await timed(d, panelReady(label), act);
  await settle(700);  // past the grace after a show
  await act();
  await d.view.waitForFunction(panelHidden(label));
  await settle(200);
  return ms;
}

// The view's floor: a window activated in the sim until the view draws it in front.
async function floor(d) {
  const apps = (await d.scene()).sim.windows.filter((w) => w.role === 'app');
  const out = [];
  for (let i = 0; i < LATER; i++) {
    const hwnd = apps[i % apps.length].hwnd;
    out.push(await timed(d, `!!document.querySelector('.w-app.active[data-hwnd="${hwnd}"]')`, () => d.control('activate', { hwnd })));
    await settle(100);
  }
  return out;
}

async function session(busy) {
  const d = await startDesktop();
  try {
    await until(async () => (await d.scene()).sim.hotKeys.registered.length === 1, 'the hot key registered');
    await d.control('foreground_rule', { rule: 'allow' });
    if (busy) {
      await d.setConfig({ isla: true, dock: true, controlCenter: true, menuBar: true });
      await d.invokeMain('set_wallpaper', { monitor: 0, id: 'builtin-aurora' });
    }
    await settle(2000);
    const r = { floor: await floor(d), spot: [], start: [] };
    for (const [label, act] of [['spot', press], ['start', toggleStart]]) {
      for (let i = 0; i <= LATER; i++) r[label].push(await use(d, label, () => act(d)));
    }
    return r;
  } finally {
    await d.stop();
  }
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const setups = [{ busy: false, what: 'plain desktop' }, { busy: true, what: 'overlays on and a scene playing' }];
let missed = false;
for (const s of setups) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await session(s.busy));
  const fl = median(runs.flatMap((r) => r.floor));
  console.log(`hot key, ${s.what} (median of ${RUNS} starts; the view draws a sim change in ${fl} ms):`);
  for (const [label, name] of [['spot', 'launcher by its hot key'], ['start', 'start panel by its toggle']]) {
    const first = runs.map((r) => r[label][0]);
    const later = runs.flatMap((r) => r[label].slice(1));
    console.log(`  ${name}, first use: ${median(first)} ms (target < ${FIRST_MS} ms; runs ${first.join(', ')})`);
    console.log(`  ${name}, later use: ${median(later)} ms (target < ${LATER_MS} ms; max ${Math.max(...later)} ms of ${later.length})`);
    if (!(median(first) < FIRST_MS) || !(median(later) < LATER_MS)) missed = true;
  }
}
if (missed) process.exitCode = 1;
