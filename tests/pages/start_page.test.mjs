// The start panel's page on the test host with its commands faked and its clock stopped: the
// applications listed and filtered, their icons loaded as they scroll near, the keyboard, the foot's
// places and power buttons with their confirmation, the reset at each opening, names kept as text,
// the glass look and every language (with screenshots).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { buildDir, startWithWindow, fakeCommands, until } from './harness.mjs';

const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
const shots = path.join(buildDir, 'tests/pages/screenshots');

const app = (name) => ({ name, key: `C:\\ProgramData\\Start Menu\\${name}.lnk` });
// Fourteen of them hold an "a".
const NAMES = ['Bloc de notas', 'Calculadora', 'Éclair', 'Excel', 'Explorador de archivos', 'Fotos', 'Google Chrome',
  'Mapas', 'Microsoft Edge', 'Paint', 'Paint 3D', 'Papelera', 'Pizarra', 'Alarmas y reloj', 'Grabadora', 'Cámara',
  'Notas rápidas', 'Tareas'];
const APPS = NAMES.map(app);

let host, browser, stop;
before(async () => {
  ({ host, browser, stop } = await startWithWindow({ label: 'start', page: 'start.html', width: 800, height: 680, transparent: true }));
  mkdirSync(shots, { recursive: true });
});
after(async () => { await stop?.(); });

async function openStart({ apps = APPS, lang = 'en', fakes = {} } = {}) {
  const ctx = await browser.newContext({ viewport: { width: 800, height: 680 } });
  // Started in its language, so the page does not reload itself into it while a test reads it.
  await ctx.addInitScript((l) => localStorage.setItem('quillbeam-lang', l), lang);
  await fakeCommands(ctx, { get_lang: lang, get_state: { config: { glass: false } }, spot_apps: apps, dock_icon: PNG,
    start_open: null, start_hide: null, start_do: null, ...fakes });
  await ctx.clock.install({ time: Date.UTC(2025, 2, 10, 9, 41) });
  await ctx.clock.pauseAt(Date.UTC(2025, 2, 10, 9, 41, 1));
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(await host.windowUrl('start'));
  await until(() => page.evaluate((l) => window.I18N.lang === l && window.calls.some(([c]) => c === 'spot_apps'), lang), 'the list asked for');
  await page.clock.runFor(40);
  return page;
}

const callsOf = (page, name) => page.evaluate((n) => window.calls.filter(([c]) => c === n).map(([, a]) => a), name);
const forget = (page) => page.evaluate(() => { window.calls.length = 0; });
const emit = (page, event, payload = null) => page.evaluate(([e, p]) => window.realInvoke('emit_to', { label: 'start', event: e, payload: p }), [event, payload]);
const tiles = (page) => page.locator('#grid .app').evaluateAll((els) => els.map((el) => el.querySelector('.nm').textContent));
const selected = (page) => page.locator('#grid .app').evaluateAll((els) => els.flatMap((el, i) => (el.classList.contains('on') ? [i] : [])));
const type = async (page, text) => { await page.fill('#q', text); };
const label = (page, action) => page.locator(`.fb[data-a="${action}"]`).evaluate((b) => [b.classList.contains('sure'), b.lastElementChild.textContent]);

async function done(page) {
  assert.deepEqual(page.errors, []);
  await page.context().close();
}

test('every application is listed with its icon; the query filters by name without case or accents', async () => {
  const page = await openStart();
  assert.deepEqual(await tiles(page), NAMES);
  assert.equal(await page.textContent('#sec'), 'All apps');
  assert.deepEqual(await selected(page), [], 'nothing selected without a query');
  const first = await page.locator('#grid .app').first().evaluate((el) => [el.dataset.i, el.dataset.key, el.title]);
  assert.deepEqual(first, ['0', APPS[0].key, 'Bloc de notas']);
  await until(async () => (await page.locator('#grid .app .ic img').count()) === NAMES.length, 'the icons painted');
  assert.deepEqual(await callsOf(page, 'dock_icon'), APPS.map((a) => ({ key: a.key, mac: true })));

  const QUERIES = [
    ['ecl', ['Éclair']],
    ['EXCEL', ['Excel']],
    ['  paint ', ['Paint', 'Paint 3D']],
    ['camara', ['Cámara']],
    ['zzz', []],
  ];
  for (const [q, want] of QUERIES) {
    await type(page, q);
    assert.deepEqual(await tiles(page), want, q);
    assert.equal(await page.textContent('#sec'), 'Results', q);
    assert.deepEqual(await selected(page), want.length ? [0] : [], `${q}: the first result selected`);
  }
  assert.equal(await page.textContent('#grid .empty'), "I couldn't find an app with that name.");
  await type(page, '');
  assert.equal(await page.textContent('#sec'), 'All apps');
  assert.equal(await page.locator('#grid .app').count(), NAMES.length);
  assert.equal((await callsOf(page, 'dock_icon')).length, NAMES.length, 'each icon asked for once');
  assert.deepEqual(await callsOf(page, 'spot_apps'), [{}]);
  await done(page);
});

test('names and keys stay text, and an icon that cannot be made keeps the symbol and is not asked again', async () => {
  const evil = { name: '<img src=x onerror="window.hacked=1">Evil', key: 'C:\\x"><b>.lnk' };
  const page = await openStart({ apps: [evil, APPS[0], { name: 5, key: 'bad' }], fakes: { dock_icon: { error: 'no icon' } } });
  assert.deepEqual(await tiles(page), [evil.name, 'Bloc de notas'], 'an entry that is not two strings is left out');
  assert.equal(await page.locator('#grid b, #grid .nm img').count(), 0);
  assert.equal(await page.locator('#grid .app').first().getAttribute('data-key'), evil.key);
  await until(async () => (await callsOf(page, 'dock_icon')).length === 2, 'both icons asked for');
  assert.equal(await page.locator('#grid .ic svg').count(), 2, 'the generic symbol stays');
  await emit(page, 'start:open');
  await page.clock.runFor(40);
  await type(page, 'bloc');
  await page.clock.runFor(40);
  assert.equal((await callsOf(page, 'dock_icon')).length, 2, 'not asked again while the page lives');
  assert.equal(await page.evaluate(() => window.hacked), undefined);
  await done(page);
});

test('icons are asked for only as their tiles scroll near', async () => {
  const many = Array.from({ length: 120 }, (_, i) => app(`App ${String(i).padStart(3, '0')}`));
  const page = await openStart({ apps: many });
  await until(async () => (await callsOf(page, 'dock_icon')).length > 0, 'the first icons');
  const asked = (await callsOf(page, 'dock_icon')).map((a) => a.key);
  assert.ok(asked.length < 60, `only the rows in view and near it: ${asked.length}`);
  assert.deepEqual(asked, many.slice(0, asked.length).map((a) => a.key), 'from the top');
  await page.locator('#grid').evaluate((g) => { g.scrollTop = g.scrollHeight; });
  await until(async () => (await callsOf(page, 'dock_icon')).some((a) => a.key === many[119].key), 'the last one once scrolled to');
  await done(page);
});

test('the keyboard moves the selection by tiles and rows, Enter opens and Escape hides', async () => {
  const page = await openStart();
  await type(page, 'a');
  assert.equal(await page.locator('#grid .app').count(), 14);
  const press = async (key, times = 1) => { for (let i = 0; i < times; i++) await page.keyboard.press(key); };
  const MOVES = [
    [[['ArrowRight', 10]], 10],
    [[['ArrowDown', 1]], 13],   // from 10, clamped to the last
    [[['ArrowUp', 1]], 7],
    [[['ArrowLeft', 4]], 3],
    [[['ArrowUp', 1]], 0],      // from 3, clamped to the first
    [[['ArrowLeft', 1]], 0],
    [[['ArrowDown', 2]], 12],
  ];
  for (const [keys, want] of MOVES) {
    for (const [k, n] of keys) await press(k, n);
    assert.deepEqual(await selected(page), [want], JSON.stringify(keys));
  }
  const shown = await page.evaluate(() => window.QuillbeamStart.state().shown.map((a) => a.key));
  await press('Enter');
  assert.deepEqual(await callsOf(page, 'start_open'), [{ key: shown[12] }]);

  // With an empty query nothing is marked; Enter opens the first one, the first arrow only selects.
  await type(page, '');
  await forget(page);
  await press('Enter');
  assert.deepEqual(await callsOf(page, 'start_open'), [{ key: APPS[0].key }]);
  await press('ArrowDown');
  assert.deepEqual(await selected(page), [0]);
  await page.click('#grid .app >> nth=4');
  assert.deepEqual((await callsOf(page, 'start_open')).at(-1), { key: APPS[4].key });
  await type(page, 'zzz');
  await press('ArrowDown');
  await press('Enter');
  assert.equal((await callsOf(page, 'start_open')).length, 2, 'nothing to open');
  await press('Escape');
  assert.deepEqual(await callsOf(page, 'start_hide'), [{}]);
  await done(page);
});

test('the foot\'s places act at once; restart and shut down ask first for 3.5 seconds', async () => {
  const page = await openStart();
  for (const a of ['docs', 'down', 'pics', 'pc', 'search', 'settings', 'lock', 'sleep']) await page.click(`.fb[data-a="${a}"]`);
  assert.deepEqual(await callsOf(page, 'start_do'), ['docs', 'down', 'pics', 'pc', 'search', 'settings', 'lock', 'sleep'].map((action) => ({ action })));
  await forget(page);

  await page.click('.fb[data-a="restart"]');
  assert.deepEqual(await label(page, 'restart'), [true, 'Sure?']);
  // Once its colour transition has run.
  await until(async () => (await page.locator('.fb.sure').evaluate((b) => getComputedStyle(b).backgroundColor)) === 'rgb(217, 58, 58)', 'the asking colour');
  assert.deepEqual(await callsOf(page, 'start_do'), [], 'the first click only asks');
  await page.clock.runFor(3000);
  await page.click('.fb[data-a="restart"]');
  assert.deepEqual(await callsOf(page, 'start_do'), [{ action: 'restart' }], 'a second click within 3.5 s acts');

  await forget(page);
  await page.clock.runFor(600);
  assert.deepEqual(await label(page, 'restart'), [false, 'Restart'], 'its own label again');
  await page.click('.fb[data-a="restart"]');
  assert.deepEqual(await callsOf(page, 'start_do'), [], 'the next click only asks again');

  // Another button that asks takes the state away; the text stays until the first one's time ends.
  await page.clock.runFor(1000);
  await page.click('.fb[data-a="shutdown"]');
  assert.deepEqual(await label(page, 'restart'), [false, 'Sure?']);
  assert.deepEqual(await label(page, 'shutdown'), [true, 'Sure?']);
  await page.clock.runFor(2600);
  assert.deepEqual(await label(page, 'restart'), [false, 'Restart']);
  await page.click('.fb[data-a="shutdown"]');
  assert.deepEqual(await callsOf(page, 'start_do'), [{ action: 'shutdown' }]);
  await page.clock.runFor(1000);
  assert.deepEqual(await label(page, 'shutdown'), [false, 'Shut down']);

  // A press on the transparent margin hides the panel; one inside it does not.
  await page.mouse.click(400, 300);
  await page.mouse.click(10, 10);
  await page.mouse.click(400, 660);
  assert.deepEqual(await callsOf(page, 'start_hide'), [{}, {}]);
  await done(page);
});

test('each start:open replays the opening and resets the query, the selection and the asking buttons', async () => {
  const page = await openStart();
  await type(page, 'paint');
  await page.click('.fb[data-a="shutdown"]');
  await page.locator('#q').blur();
  await page.locator('#grid').evaluate((g) => { g.scrollTop = 80; });
  await emit(page, 'start:open');
  assert.equal(await page.inputValue('#q'), '');
  assert.equal(await page.locator('#grid .app').count(), NAMES.length);
  assert.deepEqual(await selected(page), []);
  assert.equal(await page.locator('.fb.sure').count(), 0);
  assert.equal(await page.locator('#grid').evaluate((g) => g.scrollTop), 0);
  assert.ok(await page.evaluate(() => document.body.classList.contains('open')));
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'q', 'focused a moment later');
  await page.clock.runFor(30);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'q');
  assert.deepEqual(await callsOf(page, 'spot_apps'), [{}], 'the list is kept');
  await done(page);
});

test('a list that could not be had is asked for again at the next opening', async () => {
  const page = await openStart({ fakes: { spot_apps: { error: 'busy' } } });
  assert.equal(await page.textContent('#grid .empty'), "I couldn't find an app with that name.");
  await emit(page, 'start:open');
  await page.clock.runFor(40);
  assert.equal((await callsOf(page, 'spot_apps')).length, 2);
  await done(page);
});

test('the glass look follows the settings', async () => {
  const page = await openStart({ fakes: { get_state: { config: { glass: true, glassLevel: 1 } } } });
  const look = () => page.locator('.panel').evaluate((p) => { const s = getComputedStyle(p); return [s.backgroundImage, s.backgroundColor]; });
  await until(() => page.evaluate(() => document.documentElement.classList.contains('glass')), 'the glass class');
  const [image, color] = await look();
  assert.match(image, /^linear-gradient\(135deg, rgba\(255, 255, 255, 0\.1\), rgba\(255, 255, 255, 0\.02\)\)(, none)?$/);
  assert.equal(color, 'rgba(22, 22, 30, 0.62)');
  await emit(page, 'tovask:config', { glass: false });
  assert.deepEqual(await look(), ['none', 'rgb(26, 27, 34)']);
  await done(page);
});

test('the texts in every language', async () => {
  const TEXTS = {
    es: ['Buscar en tus apps', 'Todas las apps', ['Documentos', 'Descargas', 'Imágenes', 'Este equipo', 'Bloquear'], ['Buscador', 'Ajustes', 'Suspender', 'Reiniciar', 'Apagar'], '¿Seguro?'],
    en: ['Search your apps', 'All apps', ['Documents', 'Downloads', 'Images', 'This PC', 'Lock'], ['Search', 'Settings', 'Sleep', 'Restart', 'Shut down'], 'Sure?'],
    fr: ['Rechercher dans vos apps', 'Toutes les apps', ['Documents', 'Téléchargements', 'Images', 'Ce PC', 'Verrouiller'], ['Recherche', 'Réglages', 'Veille', 'Redémarrer', 'Éteindre'], 'Vous êtes sûr\u00a0?'],
  };
  for (const [lang, [placeholder, section, tips, labels, sure]] of Object.entries(TEXTS)) {
    const page = await openStart({ lang });
    assert.equal(await page.getAttribute('#q', 'placeholder'), placeholder, lang);
    assert.equal(await page.textContent('#sec'), section, lang);
    assert.deepEqual(await page.locator('.fb[title]').evaluateAll((els) => els.map((e) => e.title)), tips, lang);
    assert.deepEqual(await page.locator('.fb.lb span').allTextContents(), labels, lang);
    await until(async () => (await page.locator('#grid .app .ic img').count()) === NAMES.length, 'the icons painted');
    await page.screenshot({ path: path.join(shots, `start_${lang}.png`) });
    await page.click('.fb[data-a="shutdown"]');
    assert.deepEqual(await label(page, 'shutdown'), [true, sure], lang);
    await done(page);
  }
});
