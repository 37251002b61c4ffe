// The catalogue widgets in the desktop view against the real core, their services faked over
// HTTPS on 127.0.0.1 and the machine's figures set on the sim: each card on the primary wallpaper
// shows its service's figures, a service that fails or cannot be reached shows its error, and the
// service keys go only to their own service, in their own header, and are not stored as typed.
// The editor driven with the mouse adds, moves, resizes and removes cards; the layout it saves is
// drawn on the wallpaper and is still there when Quillbeam starts again on the same computer.
// Screenshots of the wallpaper and of the editor in es, en and fr when QB_SHOTS_DIR is set.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { closedPort, until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { startFakeHttps } from './fake_https.mjs';
import { coveredBy } from './text_fit.mjs';

const SHOTS = process.env.QB_SHOTS_DIR;
const GIB = 1024 ** 3;
const MIN = 60000;
const KEYS = { stripe: 'sk_live_fake_51', polar: 'polar_oat_fake_2', deepseek: 'sk-ds-fake-77' };
const LOGIN = 'sk-ant-oat-fake-9';
const HOSTS = [
  'api.binance.com', 'api.frankfurter.app', 'api.stripe.com', 'api.github.com', 'api.deepseek.com',
  'geocoding-api.open-meteo.com', 'api.open-meteo.com', 'api.anthropic.com',
];

// The services' answers by host and path; anything else is a 404.
function answer(host, url) {
  const now = Date.now();
  const iso = (ms) => new Date(ms).toISOString();
  const day = (ms) => iso(ms).slice(0, 10);
  const hours = Array.from({ length: 24 }, (_, h) => `${day(now)}T${String(h).padStart(2, '0')}:00`);
  const routes = {
    'api.binance.com/api/v3/ticker/24hr': url.searchParams.get('symbol') === 'BTCUSDT' && { symbol: 'BTCUSDT', lastPrice: '64250.50', priceChangePercent: '2.350' },
    'api.frankfurter.app/latest': url.search === '?from=EUR&to=USD' && { amount: 1, base: 'EUR', rates: { USD: 1.0832 } },
    'api.stripe.com/v1/balance_transactions': {
      object: 'list', has_more: false, data: [
        { id: 'txn_3', type: 'charge', created: Math.floor((now - 2 * 86400000) / 1000), net: 125000, currency: 'eur' },
        { id: 'txn_2', type: 'payout', created: Math.floor((now - 3 * 86400000) / 1000), net: -40000, currency: 'eur' },
        { id: 'txn_1', type: 'refund', created: Math.floor((now - 4 * 86400000) / 1000), net: -2500, currency: 'eur' },
      ],
    },
    'api.github.com/users/ana-dev': { login: 'ana-dev', followers: 1520, public_repos: 48 },
    'api.github.com/users/caido': 500,
    'api.deepseek.com/user/balance': { is_available: true, balance_infos: [{ currency: 'USD', total_balance: '18.40' }] },
    'geocoding-api.open-meteo.com/v1/search': url.searchParams.get('name') === 'Bilbao' && { results: [{ name: 'Bilbao', latitude: 43.26271, longitude: -2.92528 }] },
    'api.open-meteo.com/v1/forecast': url.searchParams.get('latitude') === '43.26271' && {
      current: { time: hours[12], temperature_2m: 17.4, weather_code: 3, wind_speed_10m: 23.6, precipitation: 0 },
      hourly: { time: hours, temperature_2m: hours.map((_, i) => 10 + i / 2), weather_code: hours.map(() => 3) },
      daily: {
        time: [day(now)], temperature_2m_max: [19.2], temperature_2m_min: [11.8], weather_code: [61],
        sunrise: [`${day(now)}T06:32`], sunset: [`${day(now)}T21:51`], precipitation_probability_max: [40],
      },
    },
    'api.anthropic.com/api/oauth/usage': {
      five_hour: { utilization: 12.5, resets_at: iso(now + 120 * MIN + 20000) },
      seven_day: { utilization: 41, resets_at: iso(now + 3 * 1440 * MIN + 20000) },
    },
  };
  return routes[host + url.pathname] || 404;
}

const asked = [];
function serve(req, res) {
  const host = req.headers.host.replace(/:\d+$/, '');
  asked.push({ host, url: req.url, headers: req.headers });
  const body = answer(host, new URL(req.url, 'https://' + host));
  res.writeHead(typeof body === 'number' ? body : 200, { 'content-type': 'application/json' });
  res.end(JSON.stringify(typeof body === 'number' ? { error: 'status ' + body } : body));
}

let d, view, service, scenario;
before(async () => {
  service = await startFakeHttps(HOSTS, serve);
  const services = { ...service.services, connectTo: [...service.services.connectTo, `api.polar.sh:443:127.0.0.1:${await closedPort()}`] };
  const login = { claudeAiOauth: { accessToken: LOGIN, expiresAt: Date.now() + 86400000, subscriptionType: 'max' } };
  const process = (pid, exe, cpu, memory) => ({ pid, exe, path: `Program Files/${exe}`, cpu, memory });
  scenario = {
    services,
    userFiles: [{ path: '.claude/.credentials.json', content: JSON.stringify(login) }],
    processes: [process(5100, 'Photoshop.exe', 240, 3 * GIB), process(5200, 'Code.exe', 160, 2 * GIB), process(5300, 'Spotify.exe', 120, 1.5 * GIB)],
  };
  d = await startDesktop({ scenario });
  view = d.view;
});
after(async () => {
  await d?.stop();
  service?.close();
});

const wall = () => d.frameOf('wall-0');
const FIGURES = {
  cpu: 37, logicalProcessors: 4, memory: { total: 16 * GIB, available: 4 * GIB },
  disks: [{ mount: 'C:\\', total: 512 * GIB, free: 200 * GIB }],
  networks: [{ name: 'Ethernet', received: 5000, transmitted: 700 }],
  sensors: [{ label: 'CPU Package', celsius: 64.4 }],
};

// The grid's cell (c, r) on the 1920 x 1080 primary monitor, as the fractions a layout holds.
const cell = (c, r) => ({ x: (131 + c * 186) / 1920, y: (64 + r * 186) / 1080 });
const item = (id, kind, [c, r], size = 's', opts = null) => ({ id, kind, ...cell(c, r), size, text: null, tz: null, opts });

// Each card, where it lies and what it shows in Spanish once its data is in.
const CARDS = [
  [item('crypto', 'crypto', [0, 0], 's', { sym: 'btc' }), 'BTC 64.251 +2,35 % · 24 h'],
  [item('fx', 'currency', [1, 0], 's', { from: 'eur', to: 'usd' }), 'EUR → USD 1,0832 1 EUR'],
  [item('stripe', 'revenue', [2, 0], 's', { svc: 'stripe', key: KEYS.stripe, goal: '' }), 'STRIPE 1225 € últimos 30 días'],
  [item('polar', 'revenue', [3, 0], 's', { svc: 'polar', key: KEYS.polar, goal: '' }), 'Ingresos Sin conexión'],
  [item('gh', 'github', [4, 0], 's', { user: 'ana-dev' }), 'GITHUB · ana-dev 1520 seguidores · 48 repos'],
  [item('gh500', 'github', [5, 0], 's', { user: 'caido' }), 'GitHub HTTP 500'],
  [item('wind', 'wx_detail', [6, 0]), 'Bilbao Viento 24 km/h Lluvia 40 %'],
  [item('sun', 'wx_sun', [7, 0]), 'Bilbao Salida 06:32 Puesta 21:51'],
  [item('ai', 'claude', [0, 1], 'm'), 'CLAUDE · MAX Sesión 13 % se renueva en 2 h 0 min Semana 41 % se renueva en 3 d 0 h'],
  [item('net', 'network', [2, 1], 'm'), 'RED Bajada 0 B/s Subida 0 B/s'],
  [item('cpu', 'cpu', [4, 1]), 'CPU 37 %'],
  [item('ram', 'ram', [5, 1]), 'RAM 75 % 12,0 GB / 16,0 GB'],
  [item('disk', 'storage', [6, 1]), 'DISCO C: 200 GB Libre · 512 GB'],
  [item('temp', 'temp', [7, 1]), 'CPU 64°'],
  [item('topcpu', 'topcpu', [0, 2]), 'MÁS CPU Photoshop 60 % Code 40 % Spotify 30 %'],
  [item('topram', 'topram', [1, 2]), 'MÁS MEMORIA Photoshop 3,0 GB Code 2,0 GB Spotify 1,5 GB'],
];
const LAYOUT = CARDS.map(([it]) => it);

// What the wallpaper's cards show, as a person reads them, by item id.
const shown = async (frame = wall()) => (await frame).evaluate(() => Object.fromEntries(
  [...document.querySelectorAll('#widgets .w')].map((el) => [el.dataset.id, el.innerText.replace(/\s+/g, ' ').trim()])));
// Where the wallpaper draws each card, [id, size, left, top], and where a layout puts them.
const placed = async () => (await wall()).evaluate(() => [...document.querySelectorAll('#widgets .w')]
  .map((el) => [el.dataset.id, el.classList[2], el.offsetLeft, el.offsetTop]));
const placesOf = (layout) => layout.map((it) => [it.id, it.size, Math.round(it.x * 1920), Math.round(it.y * 1080)]);
const drawing = (layout) => async () => JSON.stringify(await placed()) === JSON.stringify(placesOf(layout));

// Quillbeam's main window minimised, and every other application's.
async function bareDesktop() {
  const s = await d.scene();
  const main = s.windows.find((w) => w.label === 'main')?.hwnd;
  for (const w of s.sim.windows.filter((x) => (x.role === 'app' || x.hwnd === main) && !x.minimized)) await d.control('minimize', { hwnd: w.hwnd });
  await until(async () => (await d.simWindow('main'))?.minimized !== false, 'the main window minimised');
}

// The layout on the primary wallpaper, with the machine's figures and the weather's city set.
async function showCatalogue() {
  await bareDesktop();
  await d.control('system_figures', FIGURES);
  await d.setConfig({ weatherCity: ' Bilbao ' });
  await d.invokeMain('set_wallpaper', { monitor: 0, id: 'builtin-aurora' });
  await view.waitForSelector('iframe[data-label="wall-0"]');
  await d.invokeMain('toggle_pause', {});
  await d.invokeMain('widgets_save', { layout: LAYOUT, grid: true });
}

const expected = Object.fromEntries(CARDS.map(([it, text]) => [it.id, text]));

test('each catalogue card shows its service\'s figures or its failure, and keys go only to their own header', async () => {
  await showCatalogue();
  await until(async () => {
    const s = await shown();
    return CARDS.every(([it]) => s[it.id] === expected[it.id]);
  }, 'every card with its data', 15000).catch(async (e) => {
    assert.deepEqual(await shown(), expected, e.message);
  });

  // Each key went to its own service alone, as the header the service reads.
  const byHost = (h) => asked.filter((r) => r.host === h);
  assert.ok(byHost('api.stripe.com').length > 0 && byHost('api.stripe.com').every((r) => r.headers.authorization === 'Bearer ' + KEYS.stripe));
  assert.ok(byHost('api.anthropic.com').length > 0 && byHost('api.anthropic.com').every((r) => r.headers.authorization === 'Bearer ' + LOGIN));
  for (const r of asked) {
    const { authorization, ...others } = r.headers;
    const rest = JSON.stringify([r.url, others]);
    for (const secret of [...Object.values(KEYS), LOGIN]) assert.ok(!rest.includes(secret), `${secret} outside its header to ${r.host}`);
    if (!['api.stripe.com', 'api.anthropic.com'].includes(r.host)) assert.equal(authorization, undefined, r.host + ' got no key');
  }
  // The settings file holds the keys sealed, never as typed.
  const files = readdirSync(d.app.root, { recursive: true }).filter((f) => path.basename(f) === 'config.json');
  assert.ok(files.length > 0, 'the settings were written');
  for (const f of files) {
    const text = readFileSync(path.join(d.app.root, f), 'utf8');
    for (const secret of Object.values(KEYS)) assert.ok(!text.includes(secret), `${secret} in ${f}`);
  }
});

// The screen point of the centre of an element of a window's page (the primary monitor is at
// 0,0 with scale 1, and the editor covers it).
async function centreOf(frame, sel) {
  const r = await frame.locator(sel).evaluate((el) => { const b = el.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; });
  return { x: Math.round(r[0] + r[2] / 2), y: Math.round(r[1] + r[3] / 2) };
}
async function press(frame, sel) {
  const p = await centreOf(frame, sel);
  await d.clickAt(p.x, p.y);
}
async function openEditor() {
  await d.invokeMain('widgets_edit', {});
  await view.waitForSelector('iframe[data-label="wedit"]');
  const ed = await d.frameOf('wedit');
  await ed.waitForSelector('#widgets .w[data-id="crypto"]');
  return ed;
}

test('screenshots of the catalogue cards and of the editor in es, en and fr', async () => {
  if (!SHOTS) return;
  mkdirSync(SHOTS, { recursive: true });
  const screen = async () => {
    const a = await view.evaluate(() => [window.__VIEW__.fromScreen(0, 0), window.__VIEW__.fromScreen(1920, 1080)]);
    return { x: a[0].x, y: a[0].y, width: a[1].x - a[0].x, height: a[1].y - a[0].y };
  };
  // The weather cards' wind label in each language tells that the wallpaper redrew.
  const WIND = { es: 'Viento', en: 'Wind', fr: 'Vent' };
  for (const lang of ['es', 'en', 'fr']) {
    await d.invokeMain('set_lang', { lang });
    await until(async () => (await shown()).wind?.includes(WIND[lang]), 'the cards in ' + lang);
    await bareDesktop();
    await view.screenshot({ path: path.join(SHOTS, `widgets_wall_${lang}.png`), clip: await screen() });
    const ed = await openEditor();
    await until(() => ed.evaluate((w) => document.querySelector('.w[data-id="wind"]')?.innerText.includes(w), WIND[lang]), 'the editor in ' + lang);
    await view.screenshot({ path: path.join(SHOTS, `widgets_edit_${lang}.png`), clip: await screen() });
    await d.invokeMain('widgets_save', { layout: null });
    await until(async () => !(await d.simWindow('wedit')), 'the editor closed');
  }
  await d.invokeMain('set_lang', { lang: 'es' });
});

test('the editor with the mouse: add, move, resize and remove; the layout is drawn and survives a restart', async () => {
  await until(async () => (await shown()).crypto === expected.crypto, 'the catalogue on the wallpaper');
  const ed = await openEditor();
  assert.deepEqual(await coveredBy(ed, '#tip', '#widgets .w'), [], 'the hint covers no card of the first row');

  // Add the AI balance card from its group and type its key in the settings it opens with.
  await press(ed, '#kinds [data-group="Cuentas"]');
  await press(ed, '#panel [data-kind="deepseek"]');
  await ed.waitForSelector('#cfg:not([hidden]) input[data-k="key"]');
  await press(ed, '#cfg input[data-k="key"]');
  await view.keyboard.type(KEYS.deepseek);
  await press(ed, '#cfg-ok');
  const added = await until(() => ed.evaluate(() => window.QuillbeamWidgets.layout().find((it) => it.kind === 'deepseek')), 'the card added');
  await until(async () => (await shown(ed))[added.id]?.includes('18,40'), 'the balance in the editor');

  // Drag the crypto card to the free cell at the far right, two rows down.
  const from = await centreOf(ed, '.w[data-id="crypto"]');
  const to = { x: from.x + 8 * 186, y: from.y + 2 * 186 };
  await d.moveTo(from.x, from.y);
  await d.cursorAt(from.x, from.y);
  await view.mouse.down();
  await d.moveTo(to.x, to.y, 12);
  await view.mouse.up();
  // The sun card grows to two cells, and the failing code-hosting card goes.
  await press(ed, '.w[data-id="sun"] .wsz [data-size="m"]');
  await press(ed, '.w[data-id="gh500"] .wdel');
  const edited = await ed.evaluate(() => window.QuillbeamWidgets.layout());
  const of = (id) => edited.find((it) => it.id === id);
  assert.deepEqual([of('crypto').x, of('crypto').y], [cell(8, 2).x, cell(8, 2).y], 'the crypto card dropped on its cell');
  assert.equal(of('sun').size, 'm');
  assert.equal(of('gh500'), undefined);

  await press(ed, '#done');
  await until(async () => !(await d.simWindow('wedit')), 'the editor closed');
  // The main window is given the layout without its keys.
  const keyless = edited.map((it) => (it.opts?.key ? { ...it, opts: { ...it.opts, key: '' } } : it));
  const { config } = await d.invokeMain('get_state', {});
  assert.deepEqual(config.widgetLayout, keyless, 'the layout saved as edited');
  await until(drawing(edited), 'the wallpaper drawing the new layout');

  // Quillbeam again on the same computer: the layout, the sealed key and the cards are back.
  const since = asked.length;
  await d.stop({ keep: true });
  d = await startDesktop({ scenario, root: d.app.root });
  view = d.view;
  assert.deepEqual((await d.invokeMain('get_state', {})).config.widgetLayout, keyless, 'the layout after the restart');
  await view.waitForSelector('iframe[data-label="wall-0"]');
  await until(drawing(edited), 'the wallpaper drawing the layout after the restart', 15000);
  await until(async () => (await shown())[added.id]?.includes('18,40'), 'the balance after the restart', 15000);
  const balance = asked.slice(since).filter((r) => r.host === 'api.deepseek.com');
  assert.ok(balance.length > 0 && balance.every((r) => r.headers.authorization === 'Bearer ' + KEYS.deepseek), 'the key opened again');
});
