// The widget catalogue on the test host: widgets_more.js installed into a stand-in of the widget
// layer (a register that records, and a context built like the layer's), its loaders run against
// faked core replies and its cards drawn into one card element, on a paused clock. The kinds and
// their settings, each group's cards, the shared statistics request, service texts kept as text,
// errors, the revenue readers (pages, cut-short totals, whole-unit currencies, keys only in the
// key header) and the shared pieces' tables.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startWithWindow } from './harness.mjs';

let host, browser, stop, url;
before(async () => {
  ({ host, browser, stop } = await startWithWindow({ label: 'wedit', page: 'widgets_edit.html', width: 800, height: 600 }));
  url = await host.windowUrl('wedit');
});
after(async () => { await stop?.(); });

// 2025-03-10 09:41:30 in Madrid (08:41:30 UTC), a Monday.
const NOW = Date.UTC(2025, 2, 10, 8, 41, 30);
const HOUR = 3600000;
const DAY = 24 * HOUR;

// The stand-in layer: the page is an empty card; `show(kind, item, cfg)` loads and draws one item
// as the layer does, a loader's throw giving the card its message.
function standIn() {
  const esc = (s) => String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
  window.defs = [];
  window.calls = [];
  window.replies = {};
  const invoke = async (cmd, args) => {
    window.calls.push([cmd, JSON.parse(JSON.stringify(args))]);
    let r = window.replies[cmd];
    if (cmd === 'widget_fetch') r = (r || []).find(([part]) => args.url.includes(part))?.[1] ?? { error: 'HTTP 404' };
    if (r === undefined) throw 'no reply for ' + cmd;
    if (r && r.error) throw r.error;
    return JSON.parse(JSON.stringify(r));
  };
  const here = (file) => new URL(file, location.href).href;
  window.setup = async () => {
    const { install } = await import(here('./widgets_more.js'));
    const { I18N } = await import(here('./i18n.js'));
    install({ register: (kind, def) => window.defs.push([kind, def]) });
    // The cards' texts are read as laid out, so with the catalogue's style sheet in force.
    const sheet = document.getElementById('widgets-more-css');
    if (!sheet.sheet) await new Promise((resolve) => { sheet.onload = resolve; });
    const context = (cfg) => ({
      esc, pad: (n) => String(n).padStart(2, '0'), icon: (n) => `<svg data-icon="${n}"></svg>`, tr: I18N.tr,
      locale: I18N.locale(), cfg, edit: false, invoke,
      fetch: (u, auth, header) => invoke('widget_fetch', { url: u, auth: auth ?? null, header: header ?? null }),
    });
    window.load = async (kind, item, cfg = {}) => {
      const def = window.defs.find(([k]) => k === kind)[1];
      if (!def.load) return undefined;
      try { return await def.load(item, context(cfg)); } catch (e) { return e.message; }
    };
    window.draw = (kind, item, data, cfg = {}) => {
      const def = window.defs.find(([k]) => k === kind)[1];
      const card = document.getElementById('card');
      card.innerHTML = def.render(item, data, context(cfg));
      return card.innerText.replace(/\s+/g, ' ').trim();
    };
    window.show = async (kind, item, cfg) => window.draw(kind, item, await window.load(kind, item, cfg), cfg);
    window.parts = await import(here('./widgets_more/parts.js'));
  };
}

async function open({ lang = 'en', time = NOW } = {}) {
  const ctx = await browser.newContext({ timezoneId: 'Europe/Madrid', locale: 'en-GB' });
  await ctx.route(url, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><meta charset="utf-8"><div id="card" class="w" style="display:flex;flex-direction:column;width:356px"></div>' }));
  await ctx.addInitScript((l) => localStorage.setItem('quillbeam-lang', l), lang);
  await ctx.addInitScript(standIn);
  await ctx.clock.install({ time });
  await ctx.clock.pauseAt(time);
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(url);
  await page.evaluate(() => window.setup());
  return page;
}

async function done(page) {
  assert.deepEqual(page.errors, []);
  await page.context().close();
}

const item = (kind, opts = null, size = 's') => ({ id: 'w' + kind, kind, x: 0, y: 0, size, text: null, tz: null, opts });
const show = (page, kind, it = item(kind), cfg = {}) => page.evaluate(([k, i, c]) => window.show(k, i, c), [kind, it, cfg]);
const reply = (page, replies) => page.evaluate((r) => Object.assign(window.replies, r), replies);
const callsOf = (page, cmd) => page.evaluate((c) => window.calls.filter(([n]) => n === c).map(([, a]) => a), cmd);
const forget = (page) => page.evaluate(() => { window.calls.length = 0; });
const cardHas = (page, sel) => page.evaluate((s) => document.querySelector('#card ' + s) !== null, sel);

test('every kind registers in gallery order with its group, size, class, interval and options', async () => {
  const page = await open();
  const defs = await page.evaluate(() => window.defs.map(([k, d]) => [k, d.group, d.size, d.cls ?? k, d.every ?? null, typeof d.load,
    (d.fields || []).map((f) => [f.k, f.def, f.secret === true, (f.options || []).map(([v]) => v).join('|')].join(':')).join(' ')]));
  const S = 'Sistema', C = 'Relojes', P = 'Progreso', T = 'Tiempo', M = 'Dinero', A = 'Cuentas';
  const rev = 'svc:stripe:false:stripe|polar|gumroad|lemon key::true: goal::false:';
  assert.deepEqual(defs, [
    ['cpu', S, 's', 'cpu', 2000, 'function', ''], ['ram', S, 's', 'ram', 2000, 'function', ''],
    ['network', S, 'm', 'network', 2000, 'function', ''], ['storage', S, 's', 'storage', 60000, 'function', ''],
    ['temp', S, 's', 'temp', 3000, 'function', ''], ['topcpu', S, 's', 'topcpu', 3000, 'function', ''],
    ['topram', S, 's', 'topram', 3000, 'function', ''], ['batdots', S, 's', 'batdots', 30000, 'function', ''],
    ['batgauge', S, 's', 'batgauge', 30000, 'function', ''],
    ['flip', C, 'm', 'flip', null, 'undefined', ''], ['analog', C, 's', 'analog', null, 'undefined', ''],
    ['segment', C, 'm', 'segc', null, 'undefined', ''], ['date', C, 's', 'clock', null, 'undefined', ''],
    ['daynum', C, 's', 'daynum', null, 'undefined', ''], ['today', C, 'm', 'today', null, 'undefined', ''],
    ['world3', C, 'm', 'world3', null, 'undefined', 'a:Europe/Paris:false: b:America/New_York:false: c:Asia/Tokyo:false:'],
    ['prog_day', P, 's', 'prog', null, 'undefined', ''], ['prog_month', P, 's', 'prog', null, 'undefined', ''],
    ['prog_year', P, 's', 'prog', null, 'undefined', ''],
    ['wx_hourly', T, 'm', 'wx_hourly', 1800000, 'function', ''], ['wx_week', T, 'l', 'wx_week', 1800000, 'function', ''],
    ['wx_detail', T, 's', 'wx_detail', 1800000, 'function', ''], ['wx_sun', T, 's', 'wx_sun', 1800000, 'function', ''],
    ['crypto', M, 's', 'crypto', 30000, 'function', 'sym:BTC:false:'],
    ['currency', M, 's', 'currency', 3600000, 'function', 'from:EUR:false: to:USD:false:'],
    ['revenue', A, 's', 'revenue', 600000, 'function', rev], ['revenue_chart', A, 'm', 'revenue_chart', 600000, 'function', rev],
    ['deepseek', A, 's', 'deepseek', 600000, 'function', 'key::true:'], ['github', A, 's', 'github', 1800000, 'function', 'user::false:'],
    ['claude', A, 'm', 'claude', 300000, 'function', ''],
  ]);
  // Every name, group and option label has its English and French text (two are written alike).
  const untranslated = async (lang) => {
    const p = lang === 'en' ? page : await open({ lang });
    const missing = await p.evaluate(() => window.defs.flatMap(([, d]) => [d.name, d.group, ...(d.fields || []).map((f) => f.label)])
      .filter((key) => key !== 'GitHub' && key !== 'De' && window.I18N.tr(key) === key));
    if (p !== page) await done(p);
    return missing;
  };
  assert.deepEqual(await untranslated('en'), []);
  assert.deepEqual(await untranslated('fr'), []);
  await done(page);
});

const STATS = {
  cpu: 93.4, diskFree: 128 * 1024 ** 3, diskTotal: 512 * 1024 ** 3, down: 1536, ram: 50, ramTotal: 16 * 1024 ** 3,
  ramUsed: 8 * 1024 ** 3, temp: 61.6, up: 200, topCpu: [{ cpu: 12.6, mem: 10, name: '<img src=x onerror="window.pwned=1">chrome' }],
  topRam: [],
};

test('the system cards draw the statistics and the battery, and share one request', async () => {
  const page = await open();
  await reply(page, { sys_stats: STATS, battery_state: [false, 15] });
  for (const [kind, size, text] of [
    ['cpu', 's', 'CPU 93 %'],
    ['ram', 's', 'RAM 50 % 8.0 GB / 16.0 GB'],
    ['network', 'm', 'NETWORK Down 1.5 KB/s Up 200 B/s'],
    ['storage', 's', 'DISK C: 128 GB Free · 512 GB'],
    ['temp', 's', 'CPU 62°'],
    ['topcpu', 's', 'TOP CPU <img src=x onerror="window.pwned=1">chrome 13 %'],
    ['topram', 's', 'TOP MEMORY no data'],
    ['batdots', 's', '15 %'],
    ['batgauge', 's', '15 %'],
  ]) assert.equal(await show(page, kind, item(kind, null, size)), text, kind);
  assert.equal(await page.evaluate(() => document.querySelector('#card .wm-gauge path:nth-of-type(2)').getAttribute('stroke')), '#ff5b5b');
  assert.equal(await page.evaluate(() => document.querySelector('#card .wm-gauge line').getAttribute('transform')), 'rotate(-63 60 62)');
  await show(page, 'batdots');
  assert.equal(await page.evaluate(() => document.querySelectorAll('#card .wm-dots i.on').length), 6, 'round(15 % of 40) dots lit');
  await show(page, 'topcpu');
  assert.equal(await cardHas(page, 'img'), false, 'a process name stays text');

  // The cpu ring takes its load colour; from size m on the card adds the history line.
  await show(page, 'cpu', item('cpu', null, 'm'));
  assert.equal(await page.evaluate(() => document.querySelector('#card .wm-ring circle:nth-of-type(2)').getAttribute('stroke')), '#ff5b5b');
  assert.equal(await cardHas(page, '.wm-spark'), true);

  // Missing figures: no sensor, no battery (also when the command fails), no disk.
  await reply(page, { sys_stats: { ...STATS, temp: null, diskTotal: 0, diskFree: 0 }, battery_state: null });
  await page.clock.fastForward(2000);
  assert.equal(await show(page, 'temp'), 'TEMPERATURE no data');
  assert.equal(await show(page, 'storage'), 'DISK C: 0 B Free · 0 B');
  assert.equal(await page.evaluate(() => document.querySelector('#card .wm-bar i').style.width), '0%');
  assert.equal(await show(page, 'batdots'), 'BATTERY This computer has no battery');
  await reply(page, { battery_state: { error: 'error' } });
  assert.equal(await show(page, 'batgauge'), 'BATTERY This computer has no battery');
  await reply(page, { sys_stats: { error: 'boom' } });
  await page.clock.fastForward(2000);
  assert.equal(await show(page, 'ram'), 'Memory boom');

  // Once no process card has loaded for a while, two cpu cards and a ram card in one cycle make
  // one request without processes; a process card then asks again with them, and the next
  // cycle's request keeps asking for them while it is shown.
  await reply(page, { sys_stats: STATS });
  await page.clock.fastForward(10000);
  await forget(page);
  const cycle = () => page.evaluate(() => Promise.all([
    window.load('cpu', { id: 'a', size: 's' }), window.load('cpu', { id: 'b', size: 's' }), window.load('ram', { id: 'c', size: 's' })]));
  await cycle();
  assert.deepEqual(await callsOf(page, 'sys_stats'), [{ procs: false }]);
  await page.clock.fastForward(500);
  await show(page, 'topcpu');
  await page.clock.fastForward(1500);
  await cycle();
  assert.deepEqual(await callsOf(page, 'sys_stats'), [{ procs: false }, { procs: true }, { procs: true }]);
  await page.clock.fastForward(1000);
  await show(page, 'topram');
  assert.equal((await callsOf(page, 'sys_stats')).length, 3, 'a request with processes serves the process cards too');
  await page.clock.fastForward(10000);
  await cycle();
  assert.deepEqual((await callsOf(page, 'sys_stats'))[3], { procs: false }, 'the process card is gone');
  await done(page);
});

test('the clock, date and progress cards follow the computer clock and the zones', async () => {
  const page = await open({ lang: 'es' });
  const at = (sel, attr) => page.evaluate(([s, a]) => [...document.querySelectorAll('#card ' + s)].map((e) => e.getAttribute(a)), [sel, attr]);
  assert.equal(await show(page, 'flip'), '0 9 : 4 1');
  await show(page, 'analog');
  assert.deepEqual((await at('line[transform]', 'transform')).slice(12),
    ['rotate(290.5 64 64)', 'rotate(246 64 64)'], 'the hour and minute hands after the twelve ticks');
  assert.equal(await show(page, 'segment'), 'lunes, 10 de marzo');
  assert.equal((await at('.wm-seg rect', 'fill')).filter((f) => f === '#ff9f0a').length, 6 + 6 + 4 + 2, 'lit segments of 0 9 4 1');
  assert.equal(await show(page, 'date'), 'LUNES 10 mar 2025');
  assert.equal(await show(page, 'daynum'), 'MARZO 10 lunes');
  assert.equal(await show(page, 'today'), '09:41 Lunes, 10 de marzo');
  // An empty zone is UTC; a zone that is not one shows the local time.
  assert.equal(await show(page, 'world3', item('world3', { a: '', b: 'America/Los_Angeles', c: 'Not/A_Zone' }, 'm')), 'UTC Los Angeles A Zone');
  assert.deepEqual((await at('.wm-zone line', 'transform')).filter((_, i) => i % 2 === 0),
    ['rotate(260.5 42 42)', 'rotate(50.5 42 42)', 'rotate(290.5 42 42)'], 'hour hands of 08:41, 01:41 and the local 09:41');
  assert.equal(await show(page, 'prog_day'), 'DÍA 40 %');
  assert.equal(await show(page, 'prog_month'), 'MES 30 %');
  assert.equal(await show(page, 'prog_year'), '2025 18 %');
  assert.equal(await page.evaluate(() => document.querySelectorAll('#card .wm-dots i.on').length), 18);
  await done(page);
});

const GEO = { results: [{ name: '<b>Lyon</b>', latitude: 45.75, longitude: 4.85 }] };
const FORECAST = {
  current: { time: '2025-03-10T09:30', temperature_2m: 8, weather_code: 3, wind_speed_10m: 12.6, precipitation: 0 },
  hourly: {
    time: Array.from({ length: 14 }, (_, i) => `2025-03-10T${String(i + 4).padStart(2, '0')}:00`),
    temperature_2m: Array.from({ length: 14 }, (_, i) => i + 0.4),
    weather_code: [0, 0, 0, 0, 0, 0, 1, 2, 45, 61, 81, 73, 95, 3],
  },
  daily: {
    time: ['2025-03-10', '2025-03-11'], temperature_2m_max: [12.5, 9.4], temperature_2m_min: [2.4, -1.6],
    weather_code: [3, 61], sunrise: ['2025-03-10T07:21', '2025-03-11T07:19'], sunset: ['2025-03-10T18:52', '2025-03-11T18:53'],
    precipitation_probability_max: [40, 90],
  },
};

test('the weather cards read the place and its forecast through the guarded fetch, and name what went wrong', async () => {
  const page = await open();
  const cfg = { weatherCity: '  Saint-Étienne & co ' };
  await reply(page, { widget_fetch: [['geocoding-api.open-meteo.com/v1/search?', GEO], ['api.open-meteo.com/v1/forecast?', FORECAST]] });
  assert.equal(await show(page, 'wx_hourly', item('wx_hourly', null, 'm'), cfg), '<b>Lyon</b> 10h 6° 11h 7° 12h 8° 13h 9° 14h 10° 15h 11°');
  assert.equal(await cardHas(page, 'b b'), false, 'the place stays text');
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#card [data-icon]')].map((e) => e.dataset.icon)),
    ['sun', 'cloud-sun', 'cloud', 'rain', 'rain', 'snow']);
  const [geo, fc] = await callsOf(page, 'widget_fetch');
  assert.equal(geo.url, 'https://geocoding-api.open-meteo.com/v1/search?count=1&language=en&name=Saint-%C3%89tienne%20%26%20co');
  assert.equal(fc.url, 'https://api.open-meteo.com/v1/forecast?latitude=45.75&longitude=4.85'
    + '&current=temperature_2m,weather_code,wind_speed_10m,precipitation&hourly=temperature_2m,weather_code'
    + '&daily=temperature_2m_max,temperature_2m_min,weather_code,sunrise,sunset,precipitation_probability_max&timezone=auto&forecast_days=7');
  assert.equal(await show(page, 'wx_week', item('wx_week', null, 'l'), cfg), '<b>Lyon</b> Mon 13° 2° Tue 9° -2°');
  assert.equal(await show(page, 'wx_detail', item('wx_detail'), cfg), '<b>Lyon</b> Wind 13 km/h Rain 40 %');
  assert.equal(await show(page, 'wx_sun', item('wx_sun'), cfg), '<b>Lyon</b> Sunrise 07:21 Sunset 18:52');

  await reply(page, { widget_fetch: [['geocoding', { results: [] }]] });
  assert.equal(await show(page, 'wx_sun', item('wx_sun'), cfg), "Sun Can't find that city");
  await reply(page, { widget_fetch: [['geocoding', { error: 'HTTP 502' }]] });
  assert.equal(await show(page, 'wx_sun', item('wx_sun'), cfg), 'Sun HTTP 502');
  await forget(page);
  assert.equal(await show(page, 'wx_detail', item('wx_detail'), { weatherCity: ' ' }), 'Wind and rain Type your city in Quillbeam › Desktop');
  assert.deepEqual(await callsOf(page, 'widget_fetch'), []);
  await done(page);
});

test('the money cards ask for the cleaned symbol and codes and format price, change and rate', async () => {
  const page = await open();
  const ticker = (lastPrice, priceChangePercent) => ({ symbol: 'X', lastPrice, priceChangePercent });
  for (const [sym, r, text, colour] of [
    ['eth-', ticker('3456.789', '-1.234'), 'ETH 3,457 -1.23 % · 24 h', 'rgb(255, 107, 107)'],
    ['<b>doge</b>', ticker('0.123456', '0'), 'BDOGEB 0.1235 +0.00 % · 24 h', 'rgb(95, 224, 138)'],
  ]) {
    await forget(page);
    await reply(page, { widget_fetch: [['api.binance.com', r]] });
    assert.equal(await show(page, 'crypto', item('crypto', { sym })), text);
    assert.equal(await page.evaluate(() => document.querySelector('#card .wm-sub').style.color), colour);
  }
  assert.deepEqual(await callsOf(page, 'widget_fetch'), [{ url: 'https://api.binance.com/api/v3/ticker/24hr?symbol=BDOGEBUSDT', auth: null, header: null }]);
  await reply(page, { widget_fetch: [['api.binance.com', { code: -1121, msg: 'Invalid symbol.' }]] });
  assert.equal(await show(page, 'crypto', item('crypto', {})), 'Crypto Unexpected reply from the service');

  await forget(page);
  await reply(page, { widget_fetch: [['api.frankfurter.app', { rates: { USD: 1.08456 } }]] });
  assert.equal(await show(page, 'currency', item('currency', { from: 'eur', to: 'usd' })), 'EUR → USD 1.0846 1 EUR');
  assert.equal((await callsOf(page, 'widget_fetch'))[0].url, 'https://api.frankfurter.app/latest?from=EUR&to=USD');
  await reply(page, { widget_fetch: [['api.frankfurter.app', { rates: { JPY: 161.2345 } }]] });
  assert.equal(await show(page, 'currency', item('currency', { from: 'EUR', to: 'JPY' })), 'EUR → JPY 161.23 1 EUR');
  await done(page);
});

// A Stripe page of `n` balance transactions an hour old, ids counting from `from`, every tenth a payout.
const stripePage = (from, n, { currency = 'usd', more = true, net = 1000 } = {}) => ({
  data: Array.from({ length: n }, (_, i) => ({ id: `txn_${from + i}`, type: i % 10 === 9 ? 'payout' : 'charge', net, currency, created: Math.floor(NOW / 1000) - 3600 })),
  has_more: more,
});

test('revenue reads the chosen service with the key only in the key header, and says when the total is cut short', async () => {
  const page = await open();
  const KEY = 'rk_live_<secret>';
  const fetched = async () => (await callsOf(page, 'widget_fetch'));

  // Stripe: five pages of 100 at most, 90 charges of 10.00 each; more remain.
  await reply(page, { widget_fetch: [0, 100, 200, 300, 400, 500].map((n) => [n ? `starting_after=txn_${n - 1}` : 'created[gte]=', stripePage(n, 100)])
    .sort((a, b) => b[0].length - a[0].length) });
  assert.equal(await show(page, 'revenue', item('revenue', { svc: 'stripe', key: KEY, goal: '9000' })),
    'STRIPE US$4,500 last 30 days Incomplete total: some transactions not read');
  const calls = await fetched();
  assert.equal(calls.length, 5);
  assert.equal(calls[0].url, `https://api.stripe.com/v1/balance_transactions?limit=100&created[gte]=${Math.floor((NOW - 30 * DAY) / 1000)}`);
  assert.match(calls[4].url, /&starting_after=txn_399$/);
  assert.ok(calls.every((c) => c.auth === 'Bearer ' + KEY && c.header === null && !c.url.includes('secret')));
  assert.equal(await page.evaluate(() => document.querySelector('#card .wm-bar i').style.width), '50%');

  // A last page ends the reading; amounts in yen are whole units.
  await forget(page);
  await reply(page, { widget_fetch: [['api.stripe.com', stripePage(0, 3, { currency: 'jpy', more: false, net: 1500 })]] });
  assert.equal(await show(page, 'revenue', item('revenue', { svc: 'stripe', key: KEY, goal: '' })), 'STRIPE JP¥4,500 last 30 days');
  assert.equal((await fetched()).length, 1);

  // Gumroad's key goes in the header too, never in the address.
  await forget(page);
  await reply(page, { widget_fetch: [['api.gumroad.com', { sales: [{ created_at: '2025-03-09T10:00:00Z', price: 2599 }], next_page_key: 'abc' }]] });
  assert.equal(await show(page, 'revenue', item('revenue', { svc: 'gumroad', key: KEY })),
    'GUMROAD US$25.99 last 30 days Incomplete total: some transactions not read');
  assert.deepEqual(await fetched(), [{ url: 'https://api.gumroad.com/v2/sales?after=2025-02-08', auth: 'Bearer ' + KEY, header: null }]);

  // Polar's days and Lemon Squeezy's paid orders of the last 30 days.
  await forget(page);
  await reply(page, { widget_fetch: [
    ['api.polar.sh', { periods: [{ timestamp: '2025-03-09T00:00:00Z', revenue: 1000 }, { timestamp: '2025-03-10T00:00:00Z', revenue: 250 }] }],
    ['api.lemonsqueezy.com', { data: [
      { attributes: { status: 'paid', created_at: '2025-03-01T10:00:00Z', total_usd: 1200, total: 1100 } },
      { attributes: { status: 'refunded', created_at: '2025-03-01T10:00:00Z', total_usd: 900 } },
      { attributes: { status: 'paid', created_at: '2025-01-01T10:00:00Z', total_usd: 700 } },
      { attributes: { status: 'paid', created_at: '2025-03-05T10:00:00Z', total: 300 } },
    ], meta: { page: { currentPage: 1, lastPage: 1 } } }],
  ] });
  assert.equal(await show(page, 'revenue', item('revenue', { svc: 'polar', key: KEY })), 'POLAR US$12.50 last 30 days');
  assert.equal(await show(page, 'revenue', item('revenue', { svc: 'lemon', key: KEY })), 'LEMON SQUEEZY US$15.00 last 30 days');
  assert.deepEqual((await fetched()).map((c) => c.url), [
    'https://api.polar.sh/v1/metrics/?start_date=2025-02-09&end_date=2025-03-10&interval=day',
    'https://api.lemonsqueezy.com/v1/orders?page%5Bsize%5D=100',
  ]);

  // Without a key nothing is asked.
  await forget(page);
  assert.equal(await show(page, 'revenue_chart', item('revenue_chart', { svc: 'stripe', key: '' })), 'Revenue (chart) Add your key with the gear');
  assert.equal(await show(page, 'deepseek', item('deepseek', {})), 'DeepSeek balance Add your key with the gear');
  assert.deepEqual(await fetched(), []);
  await done(page);
});

test('the revenue line puts each sale in its local day, the last being today', async () => {
  // 00:30 in Madrid: a sale at 23:59 the day before is in bucket 12, one at 00:10 today in 13.
  const at = Date.UTC(2025, 2, 9, 23, 30);
  const page = await open({ time: at });
  await reply(page, { widget_fetch: [['api.polar.sh', { periods: [
    { timestamp: new Date(at - 31 * 60000).toISOString(), revenue: 700 },
    { timestamp: new Date(at - 20 * 60000).toISOString(), revenue: 300 },
    { timestamp: new Date(at - 14 * DAY).toISOString(), revenue: 5000 },
  ] }]] });
  const data = await page.evaluate(() => window.load('revenue_chart', { id: 'r', size: 'm', opts: { svc: 'polar', key: 'k' } }));
  assert.deepEqual(data.buckets, [...Array(12).fill(0), 7, 3]);
  assert.equal(data.total, 60);
  assert.equal(await page.evaluate((d) => window.draw('revenue_chart', { id: 'r', size: 'm', opts: {} }, d), data), 'POLAR · ACTIVITY (14 DAYS) US$10.00');
  assert.equal(await page.evaluate(() => document.querySelector('#card .wm-spark polyline').getAttribute('stroke')), '#5fe08a');
  await done(page);
});

test('the balance, profile and usage cards keep outside texts as text and turn the usage codes into hints', async () => {
  const page = await open();
  const user = '<img src=x onerror="window.pwned=1">';
  await reply(page, { widget_fetch: [
    ['api.deepseek.com/user/balance', { balance_infos: [{ currency: 'CNY', total_balance: '110.50' }] }],
    ['api.github.com/users/', { followers: 1234, public_repos: 56 }],
  ] });
  assert.equal(await show(page, 'deepseek', item('deepseek', { key: 'sk-1' })), 'DEEPSEEK CN¥110.50');
  assert.equal(await show(page, 'github', item('github', { user })), `GITHUB · ${user} 1,234 followers · 56 repos`);
  const urls = (await callsOf(page, 'widget_fetch')).map((c) => [c.url, c.auth]);
  assert.deepEqual(urls, [['https://api.deepseek.com/user/balance', 'Bearer sk-1'],
    ['https://api.github.com/users/%3Cimg%20src%3Dx%20onerror%3D%22window.pwned%3D1%22%3E', null]]);

  // The core's words for a service that answered with more than a card may read, in the person's language.
  await reply(page, { widget_fetch: [['api.deepseek.com/user/balance', { error: 'Respuesta demasiado grande del servicio' }]] });
  assert.equal(await show(page, 'deepseek', item('deepseek', { key: 'sk-1' })), "DeepSeek balance The service's reply is too large");

  const claude = (r) => reply(page, { claude_usage: r }).then(() => show(page, 'claude', item('claude', null, 'm')));
  assert.equal(await claude({ five: { utilization: 42.4, resets_at: new Date(NOW + 2 * HOUR + 5 * 60000).toISOString() },
    week: { utilization: 130, resets_at: new Date(NOW + 3 * DAY + 4 * HOUR).toISOString() }, sub: '<i>max</i>' }),
  'CLAUDE · <I>MAX</I> Session 42 % resets in 2 h 5 min Week 100 % resets in 3 d 4 h');
  assert.equal(await cardHas(page, 'i'), true, 'the bars are the only elements of that kind');
  assert.equal(await page.evaluate(() => [...document.querySelectorAll('#card em i')].length), 0, 'the plan stays text');
  assert.equal(await claude({ five: { used_percent: 7, resets_at: new Date(NOW - 1000).toISOString() }, week: { utilization: 'n/a' }, sub: null }),
    'CLAUDE Session 7 %');
  for (const [error, text] of [
    ['no_login', 'Claude usage Open Claude Code once and sign in'],
    ['expired', 'Claude usage Your Claude Code session expired: open it for a moment'],
    ['<b>HTTP 401</b>', 'Claude usage <b>HTTP 401</b>'],
  ]) assert.equal(await claude({ error }), text);
  assert.equal(await cardHas(page, 'b'), false, 'an error text stays text');
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  await done(page);
});

test('byte sizes, money, load colours and sparklines', async () => {
  const page = await open();
  const rows = await page.evaluate(() => {
    const { byteSize, money, loadColour, sparkline, ring } = window.parts;
    const points = (v) => sparkline(v).match(/points="([^"]*)"/)?.[1] ?? '';
    return {
      bytes: [0, 1023, 1024, 1536, 99.95 * 1024, 100 * 1024, 5 * 1024 ** 3, 2 * 1024 ** 5, null].map((n) => byteSize(n, 'en-GB')),
      rate: byteSize(2048, 'en-GB', true),
      money: [[1234.5, 'usd'], [12.5, undefined], [5000, 'JPY'], [999.999, 'EUR'], [12, 'X1']].map(([v, c]) => money(v, c, 'en-GB')),
      colours: [0, 69.9, 70, 89.9, 90, 100].map(loadColour),
      spark: [[], [5], [0, 10], [-5, 5], [0, 0], [2, 4, 1]].map(points),
      ring: [50, 150, -5].map((p) => ring(p, '#fff').match(/stroke-dasharray="([^ ]*) /)?.[1] ?? 'none'),
    };
  });
  assert.deepEqual(rows, {
    bytes: ['0 B', '1,023 B', '1.0 KB', '1.5 KB', '100.0 KB', '100 KB', '5.0 GB', '2,048 TB', '—'],
    rate: '2.0 KB/s',
    money: ['US$1,235', 'US$12.50', 'JP¥5,000', '€1,000.00', '12 X1'],
    colours: ['#5fe08a', '#5fe08a', '#ffb84d', '#ffb84d', '#ff5b5b', '#ff5b5b'],
    spark: ['', '', '0,37 140,3', '0,37 140,3', '0,37 140,37', '0,20 70,3 140,28.5'],
    ring: ['127.23', '254.47', 'none'],
  });
  await done(page);
});
