// The island's page on the test host, on a paused clock: its sizes and the solid size it reports,
// hover and visibility, paging, alerts in line, flashes, song alerts, timers, clicks, start-up,
// texts in every language and outside text kept as text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { until } from './harness.mjs';
import { T0, STYLE, SONG, startIsla, openIsla, emit, state, painted, callsOf, shown, run, inPage, done } from './isla_harness.mjs';

let stop;
before(async () => { stop = await startIsla(); });
after(async () => { await stop?.(); });

const SIZES = [
  // style, side items, what is shown, how to get there, painted size
  ['pill', false, 'idle', null, [100, 26]],
  ['pill', true, 'idle', null, [158, 26]],
  ['notch', false, 'idle', null, [124, 30]],
  ['notch', true, 'idle', null, [158, 30]],
  ['pill', true, 'media', ['media'], [168, 28]],
  ['notch', false, 'media', ['media'], [172, 30]],
  ['pill', true, 'timer', ['timer'], [138, 28]],
  ['notch', false, 'timer', ['timer'], [142, 30]],
  ['pill', false, 'media and timer', ['media', 'timer'], [206, 28]],
  ['notch', true, 'ambience and timer', ['noise', 'timer'], [210, 30]],
  ['pill', true, 'alert', ['alert'], [290, 50]],
  ['notch', false, 'alert', ['alert'], [296, 54]],
  ['pill', true, 'flash', ['device'], [236, 30]],
  ['notch', true, 'flash', ['device'], [240, 32]],
  ['notch', false, 'expanded', ['hover'], [330, null]],
];

const SETUP = {
  media: (p) => emit(p, 'isla:media', SONG),
  timer: (p) => inPage(p, './isla/timers.js', 'startTimer', 300),
  noise: (p) => p.evaluate(async () => { (await import('./isla/state.js')).S.noise = 'rain'; }),
  alert: (p) => emit(p, 'isla:alert', { icon: 'bell', title: 'Hola', text: 'Un aviso', ms: 3500, important: false }),
  device: (p) => emit(p, 'isla:device', { name: 'WH-1000XM5', kind: 'headphones', battery: 70, detail: '' }),
  hover: (p) => emit(p, 'isla:hover', true),
};

test('each style and state paints its size and reports it to the core once the shape has settled', async () => {
  for (const [style, sides, what, steps, size] of SIZES) {
    const page = await openIsla({ style: { ...STYLE, style, sides } });
    for (const s of steps || []) await SETUP[s](page);
    await inPage(page, './isla/render.js', 'render');
    const [w, h] = await painted(page);
    assert.equal(w, size[0], `${style}, sides ${sides}, ${what}: width`);
    if (size[1] !== null) assert.equal(h, size[1], `${style}, sides ${sides}, ${what}: height`);
    else assert.ok(h > 100, `${what}: the panel's height comes from its content (${h})`);
    await run(page, 470);
    const resize = await callsOf(page, 'isla_resize');
    if (w === 100 && h === 26) assert.deepEqual(resize, [], 'the starting size is not reported again');
    else assert.deepEqual([resize.at(-1).w, resize.at(-1).h], [w, h], `${what}: the last size reported`);
    assert.equal(await page.evaluate(() => document.body.classList.contains('notch')), style === 'notch');
    await done(page);
  }
});

test('the solid size grows at once and shrinks 470 ms later; a style change redraws at once', async () => {
  const page = await openIsla();
  const t0 = T0 + 1000;
  await emit(page, 'isla:alert', { icon: 'bell', title: 'Hola', text: 'Un aviso', ms: 3500, important: false });
  await run(page, 3500);
  assert.equal((await state(page)).mode, 'compact');
  await run(page, 470);
  assert.deepEqual((await callsOf(page, 'isla_resize')).map(({ w, h, t }) => [w, h, t - t0]),
    [[290, 50, 0], [290, 50, 470], [290, 50, 3500], [100, 26, 3970]]);

  await emit(page, 'isla:style', { ...STYLE, sides: true });
  assert.deepEqual(await painted(page), [158, 26]);
  await emit(page, 'isla:style', { ...STYLE, sides: false });
  assert.deepEqual(await painted(page), [100, 26], 'side items off: back to 100 at once');
  // A newer change drops the pending second call of the one before.
  await page.evaluate(() => { window.calls.length = 0; });
  await emit(page, 'isla:style', { ...STYLE, sides: true });
  await run(page, 200);
  await emit(page, 'isla:style', { ...STYLE, sides: false });
  await run(page, 470);
  assert.deepEqual((await callsOf(page, 'isla_resize')).map(({ w, h }) => [w, h]), [[158, 26], [158, 26], [100, 26]]);
  await done(page);
});

test('hover opens the panel on its first page and closes it 250 ms after the cursor leaves', async () => {
  const page = await openIsla();
  await page.evaluate(async () => { (await import('./isla/state.js')).S.page = 2; });
  await emit(page, 'isla:hover', true);
  assert.deepEqual([(await state(page)).mode, (await state(page)).page], ['expanded', 0]);
  await emit(page, 'isla:hover', false);
  await run(page, 200);
  await emit(page, 'isla:hover', true);
  await run(page, 100);
  assert.equal((await state(page)).mode, 'expanded', 'back within 250 ms: it stays open');
  await emit(page, 'isla:hover', false);
  await run(page, 249);
  assert.equal((await state(page)).mode, 'expanded');
  await run(page, 1);
  assert.equal((await state(page)).mode, 'compact');

  await emit(page, 'isla:alert', { icon: 'plug', title: 'Cargando', text: '80 %', ms: 3000, important: false });
  await emit(page, 'isla:hover', true);
  assert.equal((await state(page)).mode, 'alert', 'hover does not end an alert');
  await run(page, 3000);
  assert.equal((await state(page)).mode, 'expanded', 'an alert ends into the open panel while the cursor is on it');

  await emit(page, 'isla:visible', false);
  assert.equal(await page.evaluate(() => document.getElementById('isla').classList.contains('tucked')), true);
  await emit(page, 'isla:visible', true);
  assert.equal(await page.evaluate(() => document.getElementById('isla').classList.contains('tucked')), false);
  await done(page);
});

// The hover, and the island open before the hand moves on: a wheel that came first would find it
// still compact on a busy machine.
async function hoverOpen(page) {
  await emit(page, 'isla:hover', true);
  await until(async () => (await state(page)).mode === 'expanded', 'the island open');
}

const WHEEL = [
  // wheel deltas [x, y], or a pause in ms; the page they end on
  [[[0, 30], [0, 20]], 1],
  [[[0, 40]], 0],
  [[[0, 50], [0, 50]], 1],
  [[[0, 50], 420, [0, 50]], 2],
  [[[0, 50], 420, [0, 50], 420, [0, 50]], 2],
  [[[0, 50], 420, [0, -46]], 0],
  [[[60, -10]], 1],
  [[[0, -80]], 0],
];

test('the wheel turns a page past 45 and rests 420 ms; a drag turns the other way and eats its click', async () => {
  for (const [steps, expected] of WHEEL) {
    const page = await openIsla();
    await hoverOpen(page);
    await page.mouse.move(210, 60);
    for (const s of steps) {
      if (typeof s === 'number') await run(page, s);
      else await page.mouse.wheel(s[0], s[1]);
    }
    await until(async () => (await state(page)).page === expected, `page ${expected} after ${JSON.stringify(steps)}`);
    await done(page);
  }

  const page = await openIsla();
  await hoverOpen(page);
  await page.click('[data-tab="2"]');
  assert.equal((await state(page)).page, 2);
  const tile = await page.locator('[data-wallpaper]').boundingBox();
  await page.mouse.move(tile.x + 10, tile.y + tile.height / 2);
  await page.mouse.down();
  await page.mouse.move(tile.x + 80, tile.y + tile.height / 2, { steps: 4 });
  await page.mouse.up();
  assert.equal((await state(page)).page, 1, 'a drag to the right shows the page before');
  assert.deepEqual(await callsOf(page, 'rotate_now'), [], 'the drag did not press the button under it');
  await done(page);
});

test('a burst of alerts is shown one after the other, each for its own time and with its own hold', async () => {
  const page = await openIsla();
  const alerts = [
    { icon: 'bell', title: 'Uno', text: 'primero', ms: 3000, important: true },
    { icon: 'image', title: 'Dos', text: 'segundo', ms: 4000, important: false },
    { icon: 'check', title: 'Tres', text: 'tercero', ms: 0, important: false },
  ];
  for (const a of alerts) await emit(page, 'isla:alert', a);
  assert.equal(await shown(page), 'Uno primero');
  await run(page, 2999);
  assert.equal(await shown(page), 'Uno primero', 'a later alert does not cut the first short');
  await run(page, 1);
  assert.equal(await shown(page), 'Dos segundo');
  await run(page, 4000);
  assert.equal(await shown(page), 'Tres tercero');
  await run(page, 3500);
  assert.equal((await state(page)).mode, 'compact');
  assert.deepEqual((await callsOf(page, 'isla_peek')).map(({ ms, important, t }) => [ms, important, t - T0 - 1000]),
    [[3500, true, 0], [4500, false, 3000], [4000, false, 7000]]);
  await done(page);
});

test('a flood of alerts keeps the newest waiting ones behind the one shown', async () => {
  const page = await openIsla();
  const MAX_WAITING = await page.evaluate(async () => (await import('./isla/alerts.js')).MAX_WAITING);
  const n = MAX_WAITING + 20;
  for (let i = 1; i <= n; i++) await emit(page, 'isla:alert', { icon: 'bell', title: 'A' + i, text: '', ms: 1000, important: false });
  const seen = [];
  for (let i = 0; i <= MAX_WAITING; i++, await run(page, 1000)) seen.push(await shown(page));
  const newest = Array.from({ length: MAX_WAITING }, (_, k) => 'A' + (n - MAX_WAITING + 1 + k));
  assert.deepEqual(seen, ['A1', ...newest]);
  assert.equal((await state(page)).mode, 'compact');
  await done(page);
});

const CHARGER = [
  // icon, text, ms, what the flash shows on the right, its time
  ['plug', '80 % de batería', 3500, '80 %', 3500],
  ['battery', 'Sin cargador · 57%', 3500, '57%', 3500],
  ['battery-low', 'Quedan 12 min, 9 % de batería', 8000, '9 %', 5000],
  ['plug', 'Cargando', 0, '', 3500],
];

test('a charger alert with side items in the compact island is a flash with the digits of its text', async () => {
  const page = await openIsla({ style: { ...STYLE, sides: true } });
  for (const [icon, text, ms, right, lasts] of CHARGER) {
    await page.evaluate(() => { window.calls.length = 0; });
    await emit(page, 'isla:alert', { icon, title: 'Título', text, ms, important: icon === 'battery-low' });
    const s = await state(page);
    assert.equal(s.mode, 'compact', text);
    assert.deepEqual(s.flash, { icon, left: 'Título', right, tone: icon === 'battery-low' ? 'red' : 'green' });
    assert.equal(await shown(page), `Título ${right}`.trim());
    assert.deepEqual((await callsOf(page, 'isla_peek')).map(({ ms: m, important }) => [m, important]), [[4000, icon === 'battery-low']]);
    await run(page, lasts - 1);
    assert.ok((await state(page)).flash, `${text}: still there at ${lasts - 1} ms`);
    await run(page, 1);
    assert.equal((await state(page)).flash, null, `${text}: gone at ${lasts} ms`);
  }
  await emit(page, 'isla:hover', true);
  await emit(page, 'isla:alert', { icon: 'plug', title: 'Título', text: '80 %', ms: 3500, important: false });
  assert.equal((await state(page)).mode, 'alert', 'while open, the same alert is an alert box');
  await done(page);
});

const SONGS = [
  // events [at s, title, app, playing, hover], the titles that got a song alert
  ['same app 30 s later', [[0, 'A', 'Spotify'], [30, 'B', 'Spotify']], ['A']],
  ['same app 91 s later', [[0, 'A', 'Spotify'], [91, 'B', 'Spotify']], ['A', 'B']],
  ['another app 30 s later', [[0, 'A', 'Spotify'], [30, 'B', 'Chrome']], ['A', 'B']],
  ['the same title again', [[0, 'A', 'Spotify'], [100, 'A', 'Spotify']], ['A']],
  ['paused', [[0, 'A', 'Spotify', false]], []],
  ['the cursor on the island', [[0, 'A', 'Spotify', true, true]], []],
];

test('a new song that plays shows a song alert, at most one per application every 90 s', async () => {
  for (const [name, events, expected] of SONGS) {
    const page = await openIsla();
    const alerted = [];
    let at = 0;
    for (const [s, title, app, playing = true, hover = false] of events) {
      await run(page, (s - at) * 1000);
      at = s;
      await emit(page, 'isla:hover', hover);
      await emit(page, 'isla:media', { ...SONG, title, app, playing });
      if ((await state(page)).mode === 'alert') alerted.push(await shown(page));
    }
    assert.deepEqual(alerted, expected.map((t) => `${t} Artist · ${events.find((e) => e[1] === t)[2]}`), name);
    await done(page);
  }
});

test('play and pause change the shown record at once; the buttons call their commands', async () => {
  const page = await openIsla({ style: { ...STYLE, sides: true, right: 'shortcut', shortcut: true } });
  await page.click('[data-shortcut]');
  assert.equal((await callsOf(page, 'notch_shortcut')).length, 1);
  await emit(page, 'isla:hover', true);
  await emit(page, 'isla:media', { ...SONG, playing: true });
  await run(page, 5000);
  assert.equal(await page.locator('[data-pos]').textContent(), '0:15', 'the position moves on while playing');
  await page.click('[data-media="toggle"]');
  let s = await state(page);
  assert.deepEqual([s.media.playing, s.media.position], [false, 15]);
  await run(page, 5000);
  assert.equal(await page.locator('[data-pos]').textContent(), '0:15', 'paused: it stays');
  for (const [sel, cmd, args] of [
    ['[data-media="next"]', 'media_control', { action: 'next' }],
    ['[data-media="prev"]', 'media_control', { action: 'prev' }],
    ['[data-tab="2"]'],
    ['[data-music="spotify"]', 'open_music', { app: 'spotify' }],
    ['[data-music="apple"]', 'open_music', { app: 'apple' }],
    ['[data-wallpaper]', 'rotate_now', {}],
  ]) {
    await page.click(sel);
    if (cmd) assert.deepEqual((await callsOf(page, cmd)).at(-1), { ...args, t: T0 + 11000 }, sel);
  }
  await emit(page, 'isla:hover', false);
  await run(page, 250);

  await emit(page, 'isla:alert', { icon: 'download', title: 'Quillbeam 2.0 available', text: 'Tap to update', ms: 8000, important: false });
  await page.click('#clip');
  s = await state(page);
  assert.equal(s.mode, 'compact', 'an alert with an action goes compact');
  assert.equal((await callsOf(page, 'update_show')).length, 1);
  await emit(page, 'isla:alert', { icon: 'bell', title: 'Hola', text: 'Un aviso', ms: 3500, important: false });
  await page.click('#clip');
  assert.equal((await state(page)).mode, 'expanded', 'an alert without one opens the panel');
  await done(page);
});

const TIMERS = [
  // chip, the label shown, the alert's text
  ['60', 'Timer', 'Your timer is done'],
  ['1500', 'Pomodoro', 'Pomodoro done · take 5 minutes'],
];

test('a record without its cover keeps the one sent before; a page that never had it asks the core once', async () => {
  const ART = 'data:image/png;base64,iVBORw0KGgo=';
  const page = await openIsla({ fakes: { media_now: { ...SONG, art: ART } } });
  const { art, ...bare } = SONG;
  await emit(page, 'isla:media', bare);
  await until(() => page.evaluate(() => window.QuillbeamIsla.state().media.art), 'the cover from media_now');
  await emit(page, 'isla:media', { ...bare, position: 11 });
  assert.equal((await state(page)).media.art, ART, 'kept');
  await emit(page, 'isla:media', { ...SONG, position: 12 });
  assert.equal((await state(page)).media.art, null, 'a cover that went away');
  await emit(page, 'isla:media', { ...bare, position: 13 });
  assert.equal((await state(page)).media.art, null);
  assert.equal((await callsOf(page, 'media_now')).length, 1);
  await done(page);
});

test('a timer counts down in the compact island, takes +1 min, and rings with an important alert', async () => {
  for (const [chip, label, text] of TIMERS) {
    const page = await openIsla();
    await emit(page, 'isla:hover', true);
    await page.click('[data-tab="1"]');
    await page.click(`[data-timer="${chip}"]`);
    assert.equal(await page.locator('.timer.running small').textContent(), label);
    assert.equal(await page.locator('.tab[data-tab="1"] .tab-dot').count(), 1, 'the tab shows that something runs');
    await page.click('[data-plus]');
    await emit(page, 'isla:hover', false);
    await run(page, 1000);
    const total = Number(chip) + 60;
    assert.equal(await page.locator('.chip-timer').textContent(), `${Math.floor((total - 1) / 60)}:${String((total - 1) % 60).padStart(2, '0')}`);
    await page.evaluate(() => { window.calls.length = 0; });
    await run(page, (total - 1) * 1000);
    assert.equal(await shown(page), `Time's up! ${text}`);
    assert.equal((await state(page)).timer, null);
    assert.deepEqual((await callsOf(page, 'isla_peek')).map(({ ms, important }) => [ms, important]), [[8500, true]]);
    await done(page);
  }
});

test('start-up asks the weather, the power every 20 s and the style; failures leave the defaults', async () => {
  const page = await openIsla({ fakes: { isla_info: { error: 'no' }, isla_power: { error: 'no' }, notchx_weather: { error: 'no' } } });
  const names = await page.evaluate(() => window.calls.map(([c]) => c));
  assert.deepEqual(names.filter((c) => c !== 'get_lang'), ['notchx_weather', 'isla_power', 'isla_info']);
  assert.deepEqual(await painted(page), [100, 26], 'the default pill without side items');
  assert.match(await shown(page), /^\d\d:\d\d( [AP]M)?$/, 'with the clock');
  await run(page, 20000);
  assert.equal((await callsOf(page, 'isla_power')).length, 2);
  await done(page);

  const good = await openIsla({ style: { ...STYLE, sides: true, left: 'weather', right: 'battery' } });
  assert.equal(await shown(good), '21° 80%');
  await emit(good, 'isla:power', { ac: false, pct: 41 });
  await emit(good, 'isla:weather', { temp: -3, kind: 'snow', city: 'Oslo' });
  assert.equal(await shown(good), '-3° 41%');
  // The core has no weather for a newly chosen city: the side no longer shows the old one's.
  await emit(good, 'isla:weather', null);
  assert.equal(await shown(good), '41%');
  await emit(good, 'isla:weather', { temp: 'warm' });
  assert.equal(await shown(good), '41%', 'a record of the wrong shape changes nothing');
  await done(good);
});

const HOSTILE = '<img src=x onerror="window.hit=1">&amp;<b>bold</b>';

test('outside text is shown as text, never as markup', async () => {
  const page = await openIsla();
  const markup = () => page.evaluate(() => [document.querySelectorAll('#clip img, #clip b b').length, window.hit === undefined]);
  await emit(page, 'isla:alert', { icon: HOSTILE, title: HOSTILE, text: HOSTILE, ms: 3000, important: false });
  assert.equal(await page.locator('.alert-text b').textContent(), HOSTILE);
  assert.equal(await page.locator('.alert-text span').textContent(), HOSTILE);
  assert.equal(await page.locator('.alert-icon use').getAttribute('href'), '#i-bell', 'an icon the page does not draw is the bell');
  await run(page, 3000);
  await emit(page, 'isla:device', { name: HOSTILE, kind: 'headphones', battery: null, detail: HOSTILE });
  assert.equal(await page.locator('.alert-text b').textContent(), HOSTILE, 'a device name');
  await run(page, 4000);
  await emit(page, 'isla:media', { ...SONG, title: HOSTILE, artist: HOSTILE, app: HOSTILE, playing: true, art: 'javascript:alert(1)' });
  assert.equal(await page.locator('.alert-text b').textContent(), HOSTILE, 'a song title');
  await run(page, 2800);
  await emit(page, 'isla:hover', true);
  assert.equal(await page.locator('.meta .title').textContent(), HOSTILE);
  assert.equal(await page.locator('.meta .artist').textContent(), HOSTILE);
  assert.equal(await page.locator('#clip img').count(), 0, 'a cover that is no picture is not loaded');
  await emit(page, 'isla:style', { ...STYLE, sides: true });
  await emit(page, 'isla:hover', false);
  await run(page, 250);
  await emit(page, 'isla:device', { name: HOSTILE, kind: 'mouse', battery: 5, detail: '' });
  assert.equal(await page.locator('.flash-left').textContent(), HOSTILE, 'a device name in a flash');
  assert.deepEqual(await markup(), [0, true]);
  await done(page);
});

const SIDES = [
  // language, the power reading (none: the right item is still empty)
  ['en', { ac: true, pct: 100 }], ['es', { ac: true, pct: 100 }], ['fr', { ac: false, pct: 57 }], ['en', null],
];

test('the side items keep clear of the dot, centred in the pill, in every language', async () => {
  for (const [lang, power] of SIDES) {
    const page = await openIsla({ lang, style: { ...STYLE, sides: true }, fakes: { isla_power: power } });
    await until(() => page.evaluate(() => !!document.querySelector('#layer-compact .dot')), 'the side items');
    const [l, dot, r, pill] = await page.evaluate(async () => {
      await Promise.all(document.getAnimations().map((a) => a.finished));
      return ['.slot.l', '.dot', '.slot.r', '#clip'].map((q) => {
        const el = document.querySelector(q);
        const b = (el.firstElementChild || el).getBoundingClientRect();
        return { left: b.left, right: b.right };
      });
    });
    const where = `${lang} ${JSON.stringify(power)}: ${JSON.stringify({ l, dot, r, pill })}`;
    assert.ok(Math.abs(dot.left + dot.right - pill.left - pill.right) <= 2, 'the dot centred: ' + where);
    assert.ok(l.left >= pill.left && dot.left - l.right >= 5, where);
    if (power) assert.ok(r.right <= pill.right && r.left - dot.right >= 5, where);
    await done(page);
  }
});

const CONNECTED = [['en', 'Connected'], ['es', 'Conectado'], ['fr', 'Connecté']];

test('texts follow the page language', async () => {
  for (const [lang, connected] of CONNECTED) {
    const page = await openIsla({ lang, style: { ...STYLE, sides: true } });
    await emit(page, 'isla:device', { name: 'Keys', kind: 'keyboard', battery: null, detail: '' });
    assert.equal(await page.locator('.flash-right').textContent(), connected);
    await emit(page, 'isla:hover', true);
    const tabs = await page.locator('.tab').evaluateAll((els) => els.map((e) => e.title));
    assert.equal(new Set(tabs).size, 3);
    if (lang === 'es') assert.deepEqual(tabs, ['Ahora', 'Temporizador y ambiente', 'Atajos']);
    await done(page);
  }
  // Every text the island's scripts pass to tr is a key of the text table.
  const ui = path.resolve(import.meta.dirname, '../../ui');
  const source = readFileSync(path.join(ui, 'i18n.js'), 'utf8');
  const keys = new Set(vm.runInNewContext(source.slice(source.indexOf('const ENTRIES = [') + 'const ENTRIES = '.length, source.indexOf('\n];') + 3)).map((e) => e[0]));
  const files = ['isla.js', ...readdirSync(path.join(ui, 'isla')).map((f) => 'isla/' + f)];
  // The literals inside tr( … ), and the texts of the tables of sound chips and tabs.
  const texts = files.flatMap((f) => {
    const js = readFileSync(path.join(ui, f), 'utf8');
    const inTr = [...js.matchAll(/\btr\(([^()]*)\)/g)].flatMap((m) => [...m[1].matchAll(/'([^']+)'/g)].map((q) => q[1]));
    const tables = [...js.matchAll(/const (?:NOISES|TABS) = \[(.*)\];/g)].flatMap((m) => [...m[1].matchAll(/\['[\w-]+', '([^']+)'\]/g)].map((q) => q[1]));
    return [...inTr, ...tables];
  });
  assert.ok(texts.length > 25, texts.join());
  assert.deepEqual(texts.filter((t) => !keys.has(t)), []);
});

const TIMES = [[3725, '1:02:05'], [65, '1:05'], [59.5, '1:00'], [0, '0:00'], [-4, '0:00'], [3600, '1:00:00'], [NaN, '0:00']];

const DEVICES = [
  // name, kind, drawing
  ['AirPods Max', 'headphones', 'airpodsmax'],
  ['Airpodsmax de Ana', 'device', 'airpodsmax'],
  ['AirPods Pro', 'headphones', 'airpods'],
  ['WH-1000XM5', 'headphones', 'headphones:sony'],
  ['WF-1000XM4', 'headphones', 'earbuds:sony'],
  ['Sony MDR-7506', 'headphones', 'headphones:sony'],
  ['Bose QC45', 'headphones', 'headphones:bose'],
  ['Bose NC 700', 'headphones', 'headphones:bose'],
  ['AQC5 Pro', 'headphones', 'headphones:generic'],
  ['QuietComfort Earbuds', 'headphones', 'earbuds:bose'],
  ['Beats Studio Buds', 'headphones', 'earbuds:beats'],
  ['Powerbeats Pro', 'headphones', 'earbuds:beats'],
  ['Beats Solo3', 'headphones', 'headphones:beats'],
  ['JBL Tune 760NC', 'headphones', 'headphones:jbl'],
  ['JBL Live Pro 2', 'headphones', 'earbuds:jbl'],
  ['Galaxy Buds2 Pro', 'headphones', 'earbuds:samsung'],
  ['Samsung Level On', 'headphones', 'headphones:samsung'],
  ['Soundcore Life Q30', 'headphones', 'headphones:generic'],
  ['MX Keys', 'keyboard', 'keyboard'],
  ['MX Master 3', 'mouse', 'mouse'],
  ['Echo Dot', 'speaker', 'speaker'],
  ['Xbox Controller', 'device', 'device'],
  ['WH-1000XM5', 'speaker', 'speaker'],
];

test('times, device drawings and makers by table; a drawing takes its maker\'s colours', async () => {
  const page = await openIsla();
  const got = await page.evaluate(async ([times, devices]) => {
    const { mmss } = await import('./isla/state.js');
    const { iconOf } = await import('./isla/devices.js');
    return { times: times.map(([s]) => mmss(s)), devices: devices.map(([n, k]) => iconOf(n, k)) };
  }, [TIMES, DEVICES]);
  assert.deepEqual(got.times, TIMES.map((t) => t[1]));
  assert.deepEqual(got.devices.map((d, i) => [DEVICES[i][0], DEVICES[i][1], d]), DEVICES);

  await emit(page, 'isla:style', { ...STYLE, sides: true });
  for (const [name, colour] of [['Beats Studio3', '#e8333d'], ['Galaxy Buds Live', '#8ab4ff'], ['Headset', '#5a5a66']]) {
    await emit(page, 'isla:device', { name, kind: 'headphones', battery: 50, detail: '' });
    const fills = await page.locator('.flash-icon svg.dev').evaluate((el) => [...el.querySelectorAll('[fill], [stroke]')].flatMap((n) => [n.getAttribute('fill'), n.getAttribute('stroke')]));
    assert.ok(fills.includes(colour), `${name}: ${fills}`);
  }
  await done(page);
});
