// The desktop widgets on the wallpaper page, on the test host with the core's commands faked and a
// paused clock: the grid of a full-HD page and the first layout, one zone report per change, a
// settings change of the grid alone, the secondary monitor, the cards and their outside texts, the
// weather from a fake service, the catalogue's loads, new data changing only the cards it feeds,
// and dates that follow the language and the computer's time zone.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { startWithWindow, fakeCommands, until } from './harness.mjs';

const W = 1920;
const H = 1080;
const T0 = new Date(2025, 2, 10, 9, 40, 50).getTime();

let browser, stop, host, weather;
const asked = [];

// The two weather services: "Nowhere" is found nowhere, "Down" gets a server error, any other
// city is found and has a forecast.
function weatherService(req, res) {
  const url = new URL(req.url, 'http://127.0.0.1');
  asked.push(url);
  const send = (status, body) => {
    res.writeHead(status, { 'content-type': 'application/json', 'access-control-allow-origin': '*' });
    res.end(JSON.stringify(body));
  };
  if (url.pathname === '/v1/search') {
    const name = url.searchParams.get('name');
    if (name === 'Down') return send(500, {});
    if (name === 'Nowhere') return send(200, { generationtime_ms: 0.1 });
    return send(200, { results: [{ name: name === 'Evil' ? '<img src=x onerror="window.pwned=3">Lyon' : 'Lyon', latitude: 45.75, longitude: 4.85 }] });
  }
  if (url.pathname === '/v1/forecast') {
    return send(200, { current: { temperature_2m: 21.4, weather_code: 2 }, daily: { temperature_2m_max: [24.6], temperature_2m_min: [11.5] } });
  }
  send(404, {});
}

before(async () => {
  weather = http.createServer(weatherService);
  await new Promise((r) => weather.listen(0, '127.0.0.1', r));
  ({ host, browser, stop } = await startWithWindow({ label: 'wall-0', page: 'wall.html', width: W, height: H }));
});
after(async () => {
  await stop?.();
  weather?.close();
});

async function openWall(cfg, { primary = true, fakes = {}, time = T0, context = {} } = {}) {
  const ctx = await browser.newContext({ viewport: { width: W, height: H }, ...context });
  await fakeCommands(ctx, {
    get_lang: 'en', wall_ready: { item: null, playing: false, config: cfg, primary }, widgets_hit: null,
    battery_state: [false, 87], media_now: null, ...fakes,
  });
  await ctx.addInitScript((base) => { window.__qbWeatherServices = { geocoding: base, forecast: base }; }, `http://127.0.0.1:${weather.address().port}`);
  await ctx.clock.install({ time });
  await ctx.clock.pauseAt(time + 1);
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(await host.windowUrl('wall-0'));
  await until(() => page.evaluate(() => window.I18N.lang === 'en' && window.calls.some(([c]) => c === 'wall_ready')), 'the start');
  return page;
}

const callsOf = (page, name) => page.evaluate((n) => window.calls.filter(([c]) => c === n).map(([, a]) => a), name);
const cards = (page) => page.locator('#widgets .w').evaluateAll((els) => els.map((el) => [el.className, parseFloat(el.style.left), parseFloat(el.style.top)]));
const text = (page, sel) => page.locator(sel).evaluate((el) => el.textContent);
const emit = (page, event, payload) => page.evaluate(([e, p]) => window.realInvoke('emit_to', { label: 'wall-0', event: e, payload: p }), [event, payload]);
// Sends a settings record and waits until the wallpaper page has it.
async function sendConfig(page, cfg) {
  await emit(page, 'tovask:config', cfg);
  await until(() => page.evaluate((c) => JSON.stringify(window.QuillbeamWall.state().cfg) === JSON.stringify(c), cfg), 'the new settings');
}
async function done(page) {
  assert.deepEqual(page.errors, []);
  assert.equal(await page.evaluate(() => window.pwned), undefined, 'no outside markup ran');
  await page.context().close();
}

test('a full-HD page: the first layout on the 9 x 4 grid, one zone report per change, and the grid flag alone restarts nothing', async () => {
  const cfg = { widgets: ['clock', 'music'], widgetLayout: [], widgetsGrid: true };
  const page = await openWall(cfg);
  // ox = round((1920 - (9 * 186 - 16)) / 2) = 131: the clock at cell (7, 0), music at (7, 2).
  await until(async () => (await cards(page)).length === 2, 'the cards');
  assert.deepEqual(await cards(page), [['w clock s', 131 + 7 * 186, 64], ['w music m', 131 + 7 * 186, 64 + 2 * 186]]);
  assert.equal(await text(page, '.w.clock .ctime'), '09:40');
  const zones = [{ kind: 'clock', x: 1433, y: 64, w: 170, h: 170 }, { kind: 'music', x: 1433, y: 436, w: 356, h: 170 }];
  assert.deepEqual(await callsOf(page, 'widgets_hit'), [{ items: zones }]);
  assert.equal((await callsOf(page, 'media_now')).length, 1);

  await page.clock.runFor(20000);
  assert.equal(await text(page, '.w.clock .ctime'), '09:41', 'redrawn every 20 s');
  assert.equal((await callsOf(page, 'widgets_hit')).length, 1, 'the same zones are not reported again');

  await sendConfig(page, { ...cfg, widgetsGrid: false });
  assert.deepEqual((await cards(page)).map(([, x, y]) => [x, y]), [[1433, 64], [1433, 436]], 'not laid out again without the grid');
  assert.equal((await callsOf(page, 'media_now')).length, 1, 'not restarted');

  // A stored layout, off the grid, with a kind this page does not know: kept out of the cards and zones.
  await sendConfig(page, { ...cfg, widgetsGrid: false, widgetLayout: [
    { id: 'a', kind: 'clock', x: 0.1, y: 0.2, size: 'l', text: null, tz: null, opts: null },
    { id: 'b', kind: 'gizmo', x: 0.5, y: 0.5, size: 's', text: null, tz: null, opts: null },
    { id: 'c', kind: 'clock', x: 0.95, y: 0.95, size: 'm', text: null, tz: null, opts: null },
  ] });
  assert.deepEqual(await cards(page), [['w clock l', 192, 216], ['w clock m', W - 356, H - 170]], 'a card off the edge is kept inside the page');
  const hits = await callsOf(page, 'widgets_hit');
  assert.equal(hits.length, 2);
  assert.deepEqual(hits[1].items.map((z) => [z.kind, z.x, z.y, z.w, z.h]), [['clock', 192, 216, 356, 356], ['clock', 1564, 910, 356, 170]]);
  await done(page);
});

test('a secondary monitor\'s page draws nothing and reports nothing', async () => {
  const cfg = { widgets: ['clock', 'battery', 'music'], widgetLayout: [], weatherCity: 'Lyon' };
  const page = await openWall(cfg, { primary: false });
  await sendConfig(page, { ...cfg, widgets: ['clock'] });
  assert.equal(await page.locator('#widgets').evaluate((el) => el.childElementCount), 0);
  for (const c of ['widgets_hit', 'battery_state', 'media_now']) assert.deepEqual(await callsOf(page, c), [], c);
  await done(page);
});

test('battery, music, notes and world clock cards, with every outside text kept as text', async () => {
  const title = '<img src=x onerror="window.pwned=1">Song';
  const note = '<b>milk</b>\n<img src=x onerror="window.pwned=2">';
  const item = (id, kind, x, extra) => ({ id, kind, x, y: 0.1, size: 's', text: null, tz: null, opts: null, ...extra });
  const cfg = { widgets: [], widgetsGrid: false, widgetLayout: [
    item('b', 'battery', 0.05), item('m', 'music', 0.2, { size: 'm' }), item('n', 'notes', 0.45, { text: note }),
    item('w', 'world', 0.6, { tz: 'Asia/Tokyo' }), item('x', 'world', 0.75, { tz: 'Mars/Base' }),
  ] };
  const page = await openWall(cfg, { fakes: {
    battery_state: [false, 15], media_now: { title, artist: '<i>Band</i>', app: 'Spotify', playing: true, art: null },
  } });
  await until(async () => (await text(page, '.w.bat')).includes('15 %'), 'the battery reading');
  assert.equal(await text(page, '.w.bat .sm'), 'Battery');
  assert.equal(await page.locator('.w.bat circle').nth(1).getAttribute('stroke'), '#ff5b5b', 'red at 20 % or less on battery');
  await until(async () => (await text(page, '.w.music .mtitle')) === title, 'the song');
  assert.equal(await text(page, '.w.music em'), 'PLAYING');
  assert.equal(await text(page, '.w.music .sm'), '<i>Band</i> · Spotify');
  assert.equal(await text(page, '.w.notes .ntext'), note);
  assert.equal(await page.locator('#widgets img').count(), 0);
  const tokyo = new Intl.DateTimeFormat('en-GB', { timeZone: 'Asia/Tokyo', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(T0);
  assert.equal(await text(page, '.w.world >> nth=0'), 'WORLD CLOCKTokyo' + tokyo);
  assert.equal(await text(page, '.w.world >> nth=1 >> .wtime'), '--:--');

  await emit(page, 'tovask:media', { title: 'Other', artist: '', app: 'VLC', playing: false, art: null });
  await until(async () => (await text(page, '.w.music .mtitle')) === 'Other', 'the new song');
  assert.equal(await text(page, '.w.music em'), 'PAUSED');
  await emit(page, 'tovask:media', null);
  await until(async () => (await text(page, '.w.music .mtitle')) === 'Nothing playing', 'nothing playing');

  await page.evaluate(() => { window.calls.length = 0; });
  await page.clock.runFor(60000);
  assert.equal((await callsOf(page, 'battery_state')).length, 1, 'read again every 60 s');
  await done(page);
});

test('weather: the place and forecast from the services, a city that is not found, a service that fails', async () => {
  const cfg = { widgets: ['weather'], widgetLayout: [], weatherCity: ' São Paulo ' };
  const page = await openWall(cfg);
  await until(async () => (await text(page, '.w.weather')).includes('21°'), 'the forecast');
  assert.deepEqual(await page.locator('.w.weather > *').evaluateAll((els) => els.map((e) => e.textContent)),
    ['Lyon', '21°', 'Partly cloudy', 'High 25° · Low 12°']);
  const [geo, forecast] = asked.splice(0);
  assert.equal(geo.pathname + geo.search, '/v1/search?count=1&language=en&name=S%C3%A3o%20Paulo');
  assert.equal(forecast.pathname + forecast.search, '/v1/forecast?latitude=45.75&longitude=4.85'
    + '&current=temperature_2m,weather_code&daily=temperature_2m_max,temperature_2m_min&timezone=auto&forecast_days=1');

  for (const [city, shown] of [['Nowhere', "NowhereCan't find that city"], ['Down', 'DownNo connection'], ['Evil', '<img src=x onerror="window.pwned=3">Lyon21°']]) {
    await sendConfig(page, { ...cfg, weatherCity: city });
    await until(async () => (await text(page, '.w.weather')).startsWith(shown), city);
  }
  assert.equal(await page.locator('#widgets img').count(), 0);
  await page.clock.runFor(30 * 60000);
  await until(() => asked.filter((u) => u.pathname === '/v1/search').length === 4, 'the reload after 30 minutes');
  await sendConfig(page, { ...cfg, weatherCity: '' });
  assert.equal(await text(page, '.w.weather'), 'WEATHERType your city in Quillbeam › Desktop');
  await done(page);
});

test('catalogue kinds: items of a kind load together and again after their interval, a failing load shows its message', async () => {
  const page = await openWall({ widgets: [] }, { fakes: { widget_fetch: { hold: true } } });
  await page.evaluate(() => {
    window.loads = [];
    window.QuillbeamWidgets.register('probe', {
      name: 'Sonda', group: 'Pruebas', every: 5000,
      async load(item, ctx) {
        window.loads.push([item.id, Object.keys(ctx).sort().join(), ctx.edit]);
        if (item.opts.fail) throw new Error('<b>boom</b>');
        return ctx.fetch('https://api.example.test/v?q=1', item.opts.key);
      },
      render: (item, data, ctx) => (data === undefined ? `<em>${ctx.esc(ctx.tr('Cargando…'))}</em>`
        : typeof data === 'string' ? `<p class="err">${ctx.esc(data)}</p>` : `<p class="v">${ctx.esc(data.v)} ${ctx.pad(4)}</p>`),
    });
  });
  const probe = (id, opts) => ({ id, kind: 'probe', x: id === 'p' ? 0.1 : 0.4, y: 0.2, size: 's', text: null, tz: null, opts });
  await sendConfig(page, { widgets: ['probe', 'probe'], widgetsGrid: false, widgetLayout: [probe('p', { key: 'k1' }), probe('q', { fail: true })] });
  // The second load starts while the first one waits for its service.
  await until(() => page.evaluate(() => window.loads.length === 2 && window.held.length === 1), 'both loads started');
  assert.deepEqual(await page.evaluate(() => window.loads), [['p', 'cfg,edit,esc,fetch,icon,invoke,locale,pad,tr', false], ['q', 'cfg,edit,esc,fetch,icon,invoke,locale,pad,tr', false]]);
  assert.deepEqual(await callsOf(page, 'widget_fetch'), [{ url: 'https://api.example.test/v?q=1', auth: 'k1', header: null }]);
  assert.equal(await page.locator('.w.probe em').count(), 2, 'waiting cards');
  await page.evaluate(() => window.held[0].resolve({ v: '<b>7</b>' }));
  await until(async () => (await page.locator('.w.probe p').count()) === 2, 'both loaded');
  assert.equal(await text(page, '.w.probe .v'), '<b>7</b> 04');
  assert.equal(await text(page, '.w.probe .err'), '<b>boom</b>');
  await page.clock.runFor(5000);
  await until(() => page.evaluate(() => window.loads.length === 4), 'the next loads');
  await done(page);
});

test('new data changes only the cards it feeds, in place; on a page of another size it moves them all', async () => {
  const page = await openWall({ widgets: [] }, { fakes: { media_now: { title: 'One', artist: '', app: 'VLC', playing: true, art: null } } });
  await page.evaluate(() => {
    const loads = {};
    window.QuillbeamWidgets.register('tick', {
      name: 'Tic', every: 5000,
      load: async (item) => ({ n: (loads[item.id] = (loads[item.id] || 0) + 1) }),
      render: (item, data) => `<p>${data ? data.n : '-'}</p>`,
    });
  });
  const at = (id, kind, x, size = 's') => ({ id, kind, x, y: 0.2, size, text: null, tz: null, opts: null });
  await sendConfig(page, { widgets: [], widgetsGrid: false, widgetLayout: [
    at('c', 'clock', 0.05), at('b', 'battery', 0.2), at('m', 'music', 0.35, 'm'), at('t1', 'tick', 0.6), at('t2', 'tick', 0.8),
  ] });
  const ticks = () => page.locator('.w.tick').evaluateAll((els) => els.map((el) => el.textContent).join());
  await until(async () => (await text(page, '.w.music .mtitle')) === 'One' && (await text(page, '.w.bat')).includes('87 %') && (await ticks()) === '1,1', 'the first loads');
  // From now on: the cards anything changed in, and whether each card is still the element it was.
  const watch = () => page.evaluate(() => {
    const root = document.getElementById('widgets');
    for (const el of root.children) el.kept = true;
    window.touched = new Set();
    window.watcher?.disconnect();
    window.seen = (list) => {
      for (const m of list) {
        const nodes = m.target === root ? [...m.addedNodes] : [m.target.nodeType === Node.ELEMENT_NODE ? m.target : m.target.parentElement];
        for (const n of nodes) if (n.closest?.('#widgets > .w')) window.touched.add(n.closest('#widgets > .w').dataset.id);
      }
    };
    window.watcher = new MutationObserver(window.seen);
    window.watcher.observe(root, { childList: true, subtree: true, attributes: true, characterData: true });
  });
  const changed = () => page.evaluate(() => {
    window.seen(window.watcher.takeRecords());
    const all = [...document.querySelectorAll('#widgets > .w')];
    return { changed: all.map((el) => el.dataset.id).filter((id) => window.touched.has(id)), kept: all.every((el) => el.kept) };
  });

  await watch();
  await page.clock.runFor(5000);
  await until(async () => (await ticks()) === '2,2', 'the second loads');
  assert.deepEqual(await changed(), { changed: ['t1', 't2'], kept: true });
  await watch();
  await emit(page, 'tovask:media', { title: 'Two', artist: '', app: 'VLC', playing: false, art: null });
  await until(async () => (await text(page, '.w.music .mtitle')) === 'Two', 'the new song');
  assert.deepEqual(await changed(), { changed: ['m'], kept: true });
  assert.equal((await callsOf(page, 'widgets_hit')).length, 2, 'the zones, unchanged, are not reported again');

  await page.setViewportSize({ width: 1280, height: 720 });
  await watch();
  await page.clock.runFor(5000);
  await until(async () => (await ticks()) === '3,3', 'the third loads');
  assert.deepEqual(await changed(), { changed: ['c', 'b', 'm', 't1', 't2'], kept: true });
  assert.deepEqual((await cards(page))[0], ['w clock s', 64, 144]);
  const hits = await callsOf(page, 'widgets_hit');
  assert.deepEqual(hits.slice(2).map((h) => h.items.map((z) => z.x)), [[64, 256, 448, 768, 1024]]);
  await done(page);
});

test('a card changed in place ends as the card drawn anew would be, whatever changed in its markup', async () => {
  const page = await openWall({ widgets: [] });
  const rows = await page.evaluate(async () => {
    const { patch } = await import('./widgets/patch.js');
    const parse = (html) => {
      const el = document.createElement('div');
      el.innerHTML = html;
      return el.firstChild;
    };
    const svg = '<svg viewBox="0 0 4 4"><rect width="2" height="2"/></svg>';
    const xlink = '<svg xmlns:xlink="http://www.w3.org/1999/xlink"><use xlink:href="#a"/></svg>';
    return [
      ['<div class="w a" style="left: 4px;">1 %</div>', '<div class="w b" style="left: 8px;">2 %</div>'],
      ['<div title="x" data-k="1"><b>a</b></div>', '<div><b class="on">a</b></div>'],
      ['<div title="x"><b>a</b></div>', '<div class="x"><b>a</b></div>'],
      ['<div><b>a</b><i>b</i></div>', '<div><b>a</b></div>'],
      ['<div><b>a</b></div>', '<div><i>a</i>text<!--n--></div>'],
      ['<div>text</div>', '<div><b>text</b></div>'],
      [`<div>${svg}</div>`, `<div>${svg.replace('width="2"', 'width="3"')}</div>`],
      [`<div>${svg}</div>`, '<div><div class="rect"></div></div>'],
      [`<div>${xlink}</div>`, `<div>${xlink.replace('#a', '#b')}</div>`],
    ].map(([from, to]) => {
      const el = parse(from);
      patch(el, parse(to));
      const fresh = parse(to);
      return [from, el.outerHTML === fresh.outerHTML && el.isEqualNode(fresh)];
    });
  });
  assert.deepEqual(rows.filter(([, same]) => !same), []);
  await done(page);
});

test('dates follow a change of language or of the computer\'s time zone at the next draw', async () => {
  // 00:30 on Tuesday 11 March in Paris is 19:30 on Monday 10 March in New York.
  const time = Date.UTC(2025, 2, 10, 23, 30);
  const cfg = { widgets: ['clock'], widgetLayout: [], widgetsGrid: true };
  const page = await openWall(cfg, { time, context: { locale: 'en-GB' } });
  const clock = () => page.locator('.w.clock > *').evaluateAll((els) => els.map((el) => el.textContent));
  await until(async () => (await clock()).length === 3, 'the clock');
  const cdp = await page.context().newCDPSession(page);
  for (const [zone, shown] of [['Europe/Paris', ['00:30', 'Tuesday', '11 March']], ['America/New_York', ['19:30', 'Monday', '10 March']]]) {
    await cdp.send('Emulation.setTimezoneOverride', { timezoneId: zone });
    await page.clock.runFor(20000);
    assert.deepEqual(await clock(), shown, zone);
  }
  await emit(page, 'tovask:lang', 'fr');
  await until(async () => (await clock())[1] === 'lundi', 'the clock in French');
  assert.deepEqual(await clock(), ['19:30', 'lundi', '10 mars']);
  await done(page);
});

test('a card built again from the markup it had is what parsing it gives, untouched by what was done to the last one', async () => {
  const page = await openWall({ widgets: [] });
  await page.evaluate(() => {
    window.QuillbeamWidgets.register('shape', {
      name: 'Forma',
      render: (item, data, ctx) => `<p class="v">${ctx.esc(item.opts.label)}</p><svg viewBox="0 0 4 4"><rect width="2" height="2"/></svg><b>open`,
    });
  });
  const at = (id, x, label) => ({ id, kind: 'shape', x, y: 0.2, size: 's', text: null, tz: null, opts: { label } });
  const layout = (x) => ({ widgets: [], widgetsGrid: false, widgetLayout: [at('s1', 0.1, 'one'), at('s2', x, 'two')] });
  const shapes = () => page.locator('.w.shape').evaluateAll((els) => els.map((el) => {
    const fresh = document.createElement('div');
    fresh.insertAdjacentHTML('beforeend', `<p class="v">${el.dataset.id === 's1' ? 'one' : 'two'}</p><svg viewBox="0 0 4 4"><rect width="2" height="2"/></svg><b>open`);
    return [el.dataset.id, el.kept === true, el.innerHTML === fresh.innerHTML, el.querySelector('rect').namespaceURI];
  }));
  const tamper = () => page.locator('.w.shape').evaluateAll((els) => {
    for (const el of els) {
      el.kept = true;
      el.querySelector('p').textContent = 'changed';
      el.querySelector('rect').setAttribute('width', '4');
    }
  });
  const svg = 'http://www.w3.org/2000/svg';
  await sendConfig(page, layout(0.4));
  assert.deepEqual(await shapes(), [['s1', false, true, svg], ['s2', false, true, svg]]);
  // Moving one card draws every card anew: the second time from the same markup, then the third.
  for (const x of [0.5, 0.6]) {
    await tamper();
    await sendConfig(page, layout(x));
    assert.deepEqual(await shapes(), [['s1', false, true, svg], ['s2', false, true, svg]], `s2 at ${x}`);
  }
  await done(page);
});

test('a card whose markup changes, in its values or in its shape, ends as parsing the new markup gives, and stays the element it was', async () => {
  // Each card's markups, one per load: the second change and those after refill the first's nodes
  // where the shape holds.
  const steps = [
    ['<p class="a">1 &amp; 2</p><svg viewBox="0 0 4 4"><rect width="1" height="2"/></svg>', '<p class="b">2 &amp; 3</p><svg viewBox="0 0 4 4"><rect width="2" height="2"/></svg>',
      '<p class="c">&lt;b&gt; &gt; 4</p><svg viewBox="0 0 8 8"><rect width="3" height="2"/></svg>', '<p class="">5</p><svg viewBox="0 0 8 8"><rect width="3" height=""/></svg>'],
    ['<b>1</b><i>a</i>', '<b>2</b><i>a</i>', '<b>3</b><i>a</i><i>b</i>', '<b>4</b><i>a</i><i>c</i>', '<i>4</i>'],
    ['<b>1</b><i>2</i>', '<b>2</b><i>3</i>', '<i>3</i><b>4</b>', '<i>4</i><b>5</b>', '<i>5<b>6</b></i>'],
    ['<p>1<div>x</div></p>', '<p>2<div>x</div></p>', '<p>3<div>y</div></p>'],
    ['<b title="a &quot;1&quot;">t</b>', '<b title="a &#39;2&#39;">t</b>', '<b title="&lt;3&gt;">u</b>', '<b title="4 &amp;copy;">&amp;copy;</b>'],
    ['<i>1</i>x', '<i>2</i>x', '<i> </i>x', '<i>3</i>x'],
    ['<img alt="1"><br/><svg><circle r="1"/></svg>', '<img alt="2"><br/><svg><circle r="2"/></svg>', '<img alt="3"><br/><svg><circle r="3"/></svg>'],
    ['<b>1 &copy;</b>', '<b>2 &copy;</b>', '<b>3 &nbsp;</b>', '<b>4 &#169;</b>', '<b>5 &#xA9;</b>'],
    ['<SVG viewBox="0 0 2 2"><linearGradient id="g1"/></SVG>', '<SVG viewBox="0 0 3 2"><linearGradient id="g2"/></SVG>', '<SVG viewBox="0 0 4 2"><linearGradient id="g3"/></SVG>'],
    ['<div>1</div>', '<div/>2', '<div/>3</div>', '<div>4</div>', '<div>5</div>'],
  ];
  const page = await openWall({ widgets: [] });
  await page.evaluate((all) => {
    window.steps = all;
    const loads = {};
    window.QuillbeamWidgets.register('steps', {
      name: 'Pasos', every: 5000,
      load: async (item) => {
        const n = (loads[item.id] = (loads[item.id] ?? -1) + 1);
        return all[item.opts.i][Math.min(n, all[item.opts.i].length - 1)];
      },
      render: (item, data) => data || '',
    });
  }, steps);
  const at = (i) => ({ id: 'p' + i, kind: 'steps', x: (i % 5) / 5, y: 0.2 + Math.floor(i / 5) / 3, size: 's', text: null, tz: null, opts: { i } });
  await sendConfig(page, { widgets: [], widgetsGrid: false, widgetLayout: steps.map((_, i) => at(i)) });
  // For each card after load `step`: whether it is the element it was, holds the markup a fresh
  // parse of its markup gives, and equals that parse node for node.
  const check = (step) => page.locator('.w.steps').evaluateAll((els, n) => els.map((el) => {
    const list = window.steps[Number(el.dataset.id.slice(1))];
    const fresh = el.cloneNode(false);
    fresh.insertAdjacentHTML('beforeend', list[Math.min(n, list.length - 1)]);
    return [el.dataset.id, n === 0 || el.kept === true, el.innerHTML === fresh.innerHTML, el.isEqualNode(fresh)];
  }), step);
  const longest = Math.max(...steps.map((s) => s.length));
  for (let n = 0; n < longest + 1; n++) {
    if (n) await page.clock.runFor(5000);
    await until(async () => (await check(n)).length === steps.length && (await check(n)).every(([, , markup]) => markup), `the cards after load ${n}`);
    assert.deepEqual((await check(n)).filter((row) => !row.slice(1).every(Boolean)), [], `load ${n}`);
    await page.locator('.w.steps').evaluateAll((els) => { for (const el of els) el.kept = true; });
  }
  await done(page);
});
