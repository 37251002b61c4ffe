// The desktop widgets' frames in headless Chromium, on the primary wallpaper's page as Quillbeam
// serves it, with 50 widgets of every kind in its layout and new data for them at every draw: the
// frame of a draw of the whole layer with every card new (as after a change of the layout), of the
// periodic redraw, and of the layer showing what one loader (the processor cards' statistics)
// brought; the median of many frames each, and how many cards each changed.
//
// A frame is the work of the page's main thread from the draw's first line until the frame it made
// is painted: the draw's script, then the style recalculation, layout, pre-paint, paint and
// layerization the browser runs for the next frame (or inside the script, where it reads layout
// after a write). It is read from a trace of the page (Chromium's DevTools tracing, through a CDP
// session): the draw is bracketed by console.timeStamp marks, and the browser's own events of those
// steps are added up between them; waiting for the frame's turn counts for nothing. Raster and
// compositing run on other threads and are left out. Beside each figure, in the same run and
// frame for frame, its floor: the same page's frame after one text outside the layer changed.
// The wallpaper behind is a built-in scene, paused, so that its frames do not share the page's
// thread with the draws. Every service the cards' loaders ask (the page itself or the guarded
// fetch) is on a closed port of this machine. Target: the frame's script, style and layout together
// under 8 ms, for the draw with every card new and for the periodic redraw; paint is measured and
// shown beside it (a person waits for it too) but is not part of what is judged. Run with scripts/bench.
import { report } from './machine_load.mjs';
import { traceFrames, IN_PAGE } from './page_frames.mjs';
import { startHost, launchBrowser, openWindowPage, closedPort, until } from '../tests/pages/harness.mjs';

const ROUNDS = Number(process.env.QB_BENCH_ROUNDS || 100);
const TARGET_MS = 8;
const W = 1920;
const H = 1080;
// The hosts the guarded fetch lets through.
const SERVICE_HOSTS = [
  'api.binance.com', 'api.coinbase.com', 'api.stripe.com', 'api.polar.sh', 'api.lemonsqueezy.com', 'api.paddle.com', 'api.gumroad.com',
  'api.deepseek.com', 'api.github.com', 'api.linear.app', 'api.resend.com', 'plausible.io', 'api.frankfurter.app',
  'query1.finance.yahoo.com', 'api.open-meteo.com', 'geocoding-api.open-meteo.com',
];
// Every kind once, then a second card of the kinds a desktop most often holds twice.
const KINDS = [
  'clock', 'calendar', 'weather', 'battery', 'music', 'notes', 'world',
  'cpu', 'ram', 'network', 'storage', 'temp', 'topcpu', 'topram', 'batdots', 'batgauge',
  'flip', 'analog', 'segment', 'date', 'daynum', 'today', 'world3', 'prog_day', 'prog_month', 'prog_year',
  'wx_hourly', 'wx_week', 'wx_detail', 'wx_sun', 'crypto', 'currency', 'revenue', 'revenue_chart', 'deepseek', 'github', 'claude',
  'clock', 'calendar', 'world', 'cpu', 'ram', 'network', 'analog', 'flip', 'segment', 'today', 'crypto', 'world3', 'revenue_chart',
];
const SIZES = { calendar: 'm', music: 'm', network: 'm', flip: 'm', segment: 'm', today: 'm', world3: 'm', wx_hourly: 'm', wx_week: 'l', revenue_chart: 'm', claude: 'm' };
const OPTS = {
  world3: { a: 'Europe/Paris', b: 'America/New_York', c: 'Asia/Tokyo' }, crypto: { sym: 'BTC' }, currency: { from: 'EUR', to: 'USD' },
  revenue: { svc: 'stripe', key: 'rk_test', goal: '2000' }, revenue_chart: { svc: 'stripe', key: 'rk_test', goal: '' },
  deepseek: { key: 'sk_test' }, github: { user: 'alex' },
};
const layout = KINDS.map((kind, i) => ({
  id: 'b' + i, kind, x: (i % 10) / 10, y: Math.floor(i / 10) / 6, size: SIZES[kind] || 's',
  text: kind === 'notes' ? 'Llamar a Marta · comprar pan' : null, tz: kind === 'world' ? 'Asia/Tokyo' : null, opts: OPTS[kind] || null,
}));

// In the page: what every loader would have brought, for each card, changed a little at each call.
function fill(S, round) {
  const hours = (n, start) => Array.from({ length: n }, (_, i) => new Date(start + i * 3600000).toISOString().slice(0, 13) + ':00');
  const now = Date.now();
  const day = new Date(now).toISOString().slice(0, 10);
  const wave = (n, base) => Array.from({ length: n }, (_, i) => base + 20 * Math.sin((i + round) / 3));
  const stats = {
    cpu: 20 + (round % 60), ram: 55, ramUsed: 9.1e9, ramTotal: 17.1e9, down: 1.4e6 + round, up: 2.2e5, diskFree: 2.1e11, diskTotal: 5.1e11,
    temp: 58, topCpu: [{ name: 'chrome.exe', cpu: 12.5 }, { name: 'Code.exe', cpu: 6.1 }, { name: 'explorer.exe', cpu: 1.2 }],
    topRam: [{ name: 'chrome.exe', mem: 2.1e9 }, { name: 'Code.exe', mem: 9.5e8 }, { name: 'Teams.exe', mem: 6.4e8 }],
  };
  const fc = {
    current: { time: new Date(now).toISOString().slice(0, 13) + ':00', temperature_2m: 21.4, weather_code: 2, wind_speed_10m: 14.2, precipitation: 0 },
    hourly: { time: hours(48, now - 3600000), temperature_2m: wave(48, 15), weather_code: Array.from({ length: 48 }, (_, i) => [0, 2, 3, 61, 80][i % 5]) },
    daily: {
      time: Array.from({ length: 7 }, (_, i) => new Date(now + i * 86400000).toISOString().slice(0, 10)),
      temperature_2m_max: wave(7, 22), temperature_2m_min: wave(7, 9), weather_code: [0, 2, 3, 61, 71, 80, 95],
      sunrise: [day + 'T08:12'], sunset: [day + 'T17:44'], precipitation_probability_max: [35],
    },
  };
  const bat = { bat: { mains: false, pct: 64 } };
  const byKind = {
    cpu: { s: stats, hist: wave(24, 40) }, network: { s: stats, hist: wave(30, 50) },
    ram: { s: stats }, storage: { s: stats }, temp: { s: stats }, topcpu: { s: stats }, topram: { s: stats }, batdots: bat, batgauge: bat,
    wx_hourly: { place: 'Lyon', fc }, wx_week: { place: 'Lyon', fc }, wx_detail: { place: 'Lyon', fc }, wx_sun: { place: 'Lyon', fc },
    crypto: { sym: 'BTC', price: 64250.5 + round, change: 1.23 }, currency: { from: 'EUR', to: 'USD', rate: 1.0842 },
    revenue: { svc: 'stripe', total: 1234.5, currency: 'usd', cut: false, buckets: wave(14, 80) },
    revenue_chart: { svc: 'stripe', total: 1234.5, currency: 'usd', cut: false, buckets: wave(14, 80) },
    deepseek: { balance: 12.34, currency: 'USD' }, github: { user: 'alex', followers: 120, repos: 31 },
    claude: { five: { utilization: 42, resets_at: new Date(now + 7.2e6).toISOString() }, week: { utilization: 71, resets_at: new Date(now + 2.6e8).toISOString() }, sub: 'pro' },
  };
  for (const it of S.items) if (byKind[it.kind]) S.data[it.id] = byKind[it.kind];
  S.weather = { city: 'Lyon', name: 'Lyon', temp: 21.4, code: 2, max: 24.6, min: 11.5 };
  S.battery = [false, 64];
  S.media = { title: 'Claro de luna', artist: 'Debussy', app: 'Spotify', playing: true, position: 10, duration: 300, art: '' };
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const closed = await closedPort();
const browser = await launchBrowser();
const app = await startHost({
  product: true, env: { QB_SERVICES: JSON.stringify({ connectTo: SERVICE_HOSTS.map((host) => `${host}:443:127.0.0.1:${closed}`) }) },
});
try {
  const main = await openWindowPage(browser, app, 'main');
  const invoke = (cmd, args) => main.evaluate(([c, a]) => window.__SHELL__.core.invoke(c, a), [cmd, args]);
  const { config } = await invoke('get_state', {});
  await invoke('set_config', { config: { ...config, weatherCity: 'Lyon' } });
  await invoke('set_wallpaper', { monitor: 0, id: 'builtin-aurora' });
  await invoke('toggle_pause', {});
  await invoke('widgets_save', { layout, grid: false });
  const ctx = await browser.newContext({ viewport: { width: W, height: H } });
  await ctx.addInitScript((base) => { window.__qbWeatherServices = { geocoding: base, forecast: base }; }, `http://127.0.0.1:${closed}`);
  const wall = await ctx.newPage();
  wall.errors = [];
  wall.on('pageerror', (e) => wall.errors.push(e));
  await wall.goto(await app.windowUrl('wall-0'));
  await until(() => wall.evaluate((n) => document.querySelectorAll('#widgets .w').length === n, layout.length), `${layout.length} cards drawn`);
  await wall.evaluate(`window.__qbFill = ${fill}; ${IN_PAGE}`);
  const stopTrace = await traceFrames(wall);
  const r = await wall.evaluate(async (rounds) => {
    const { S } = await import('./widgets/state.js');
    const { draw, redraw } = await import('./widgets/draw.js');
    const root = document.getElementById('widgets');
    const cpuCards = S.items.filter((it) => it.kind === 'cpu');
    // The page's own redraws and loads would land among the measured frames: only these draw now.
    for (const t of S.timers) clearInterval(t);
    S.timers = [];
    // The floor's text, outside the layer.
    const probe = document.body.appendChild(document.createElement('div'));
    probe.style.cssText = 'position: fixed; left: 4px; bottom: 4px; font: 12px sans-serif; color: #fff;';
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
    // The cards a draw changed: added, or with anything in them changed.
    let records = [];
    const seen = new MutationObserver((list) => { records.push(...list); });
    const changed = () => {
      const cards = new Set();
      for (const m of [...records, ...seen.takeRecords()]) {
        if (m.target === root) {
          for (const node of m.addedNodes) if (node.classList && node.classList.contains('w')) cards.add(node);
        } else {
          const card = (m.target.nodeType === Node.ELEMENT_NODE ? m.target : m.target.parentElement).closest('#widgets > .w');
          if (card) cards.add(card);
        }
      }
      records = [];
      return cards.size;
    };
    // Each round gives the cards new data, runs `before` and lets its frame go by, then makes the
    // frame of `show` (labelled `label`), then that of the floor; and counts the cards it changed.
    // The first rounds warm up, under labels of their own.
    const time = async (label, before, show) => {
      let touched = 0;
      for (let i = 0; i < rounds + 10; i++) {
        const warm = i < 10 ? 'warm-' : '';
        window.__qbFill(S, i);
        before();
        await frame();
        seen.observe(root, { childList: true, subtree: true, attributes: true, characterData: true });
        await window.__qbFrame(warm + label, show);
        const n = changed();
        seen.disconnect();
        if (!warm) touched += n;
        await window.__qbFrame(warm + 'floor-' + label, () => { probe.textContent = `${label} ${i}`; });
      }
      return touched / rounds;
    };
    // As on a page that stopped drawing: the layer empty, every card to be made.
    const empty = () => { S.draws = false; draw(); S.draws = true; };
    const touched = {
      all: await time('all', empty, () => draw()), redraw: await time('redraw', () => {}, () => draw()), one: await time('one', () => {}, () => redraw(cpuCards)),
    };
    probe.remove();
    return { touched, cards: root.querySelectorAll('.w').length, errors: root.querySelectorAll('.wm-err').length, cpu: cpuCards.length };
  }, ROUNDS);
  const frames = await stopTrace();
  if (r.cards !== layout.length || r.errors) throw new Error(`${r.cards} cards drawn, ${r.errors} showing an error`);
  if (wall.errors.length) throw wall.errors[0];
  const fig = (label) => {
    const f = frames[label] || [];
    if (f.length !== ROUNDS) throw new Error(`${f.length} frames of ${label} in the trace, ${ROUNDS} made`);
    const judged = f.map((x) => x.script + x.style + x.layout);
    return { judged: median(judged), ...Object.fromEntries(['total', 'script', 'style', 'layout', 'paint'].map((k) => [k, median(f.map((x) => x[k]))])) };
  };
  const ms = (v) => `${v.toFixed(2)} ms`;
  // Judged: script + style + layout; paint, and the whole frame with it, beside.
  const line = (what, label) => {
    const f = fig(label);
    const floor = fig('floor-' + label);
    const text = `widget layer, ${what}: script+style+layout ${ms(f.judged)} median (script ${ms(f.script)}, style ${ms(f.style)}, `
      + `layout ${ms(f.layout)}); paint ${ms(f.paint)}, whole frame ${ms(f.total)}; ${r.touched[label].toFixed(1)} cards changed; `
      + `floor ${ms(floor.judged)} (whole frame ${ms(floor.total)}); ${ROUNDS} frames`;
    report(`${text} (target: script+style+layout < ${TARGET_MS} ms)`, f.judged < TARGET_MS);
  };
  line(`a draw of ${layout.length} widgets, every card new`, 'all');
  line(`the periodic redraw of ${layout.length} widgets with new data`, 'redraw');
  line(`after the processor cards' load (${r.cpu} of ${layout.length})`, 'one');
} finally {
  await browser.close();
  await app.stop();
}
