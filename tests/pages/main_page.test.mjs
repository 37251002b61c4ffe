// The main window's page in Quillbeam itself: navigation, texts in every language, settings
// changes that never undo each other, outside text kept as text, and the welcome tour.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { startHost, launchBrowser, until, cacheSceneCaptures, together, fakeCommands, animationsAtRest } from './harness.mjs';
import { cutTexts, strandedInRow, wrappedTexts } from './text_fit.mjs';

const source = readFileSync(path.resolve(import.meta.dirname, '../../ui/i18n.js'), 'utf8');
const entries = vm.runInNewContext(source.slice(source.indexOf('const ENTRIES = [') + 'const ENTRIES = '.length, source.indexOf('\n];') + 3));

let app, shellHost, browser;

before(async () => {
  [app, shellHost, browser] = await together(startHost({ product: true }), startHost(), launchBrowser());
});

after(async () => {
  await browser?.close();
  await shellHost?.stop();
  const r = await app?.stop();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly');
});

// Opens the main window's page in a fresh browser context. `fakes` answers some commands in the
// page instead of the core (command -> reply, or { error }); every call is recorded in window.calls.
// The built-in scenes' captures start cached. With `clock` the page runs on a clock the test can
// move on (see `lapse`), and window.firstRunAsked says that the page has asked the tour whether
// this is the first run.
async function openMain({ fakes = {}, seen = true, reducedMotion = 'reduce', host = app, clock = false } = {}) {
  fakes = Object.assign({ get_lang: 'es' }, fakes);
  const ctx = await browser.newContext({ viewport: { width: 1200, height: 780 }, reducedMotion });
  if (clock) {
    await ctx.clock.install();
    await ctx.addInitScript(() => {
      let tour;
      const set = (v) => { const ask = v.maybeFirstRun; v.maybeFirstRun = () => { ask(); window.firstRunAsked = true; }; tour = v; };
      Object.defineProperty(window, 'Tour', { configurable: true, get: () => tour, set });
    });
  }
  await cacheSceneCaptures(ctx);
  await fakeCommands(ctx, fakes);
  if (seen) await ctx.addInitScript(() => localStorage.setItem('quillbeam_tour_done_v1', '1'));
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(await host.windowUrl('main'));
  await page.waitForFunction(() => window.S && window.S.platform !== undefined);
  return page;
}

// Waits until `fn` holds in the page, moving the page's clock on meanwhile: the tour's pauses
// between steps then pass at once.
const lapse = (page, fn, arg) => until(async () => {
  if (await page.evaluate(fn, arg)) return true;
  await page.clock.fastForward(100);
  return false;
}, String(fn), 30000);

const shownView = (page) => page.evaluate(() => [...document.querySelectorAll('#main > .view')].filter((v) => getComputedStyle(v).display !== 'none').map((v) => v.id));

test('the sidebar, goView and unknown names switch the views', async () => {
  const page = await openMain();
  assert.deepEqual(await shownView(page), ['view-library']);
  for (const v of ['screens', 'isla', 'dock', 'settings', 'library']) {
    await page.click(`.nav-btn[data-view="${v}"]`);
    assert.deepEqual(await shownView(page), ['view-' + v]);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.nav-btn.active')].map((b) => b.dataset.view)), [v]);
  }
  await page.evaluate(() => window.goView('nowhere'));
  assert.deepEqual(await shownView(page), []);
  assert.equal(await page.locator('h1').first().textContent(), 'Quillbeam');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// Every text node and translatable attribute of the page, with all views shown.
async function pageTexts(page) {
  return page.evaluate(() => {
    const out = [];
    const walk = document.createTreeWalker(document.getElementById('app'), NodeFilter.SHOW_TEXT);
    for (let n = walk.nextNode(); n; n = walk.nextNode()) {
      if (n.parentElement.closest('script, style, svg')) continue;
      const t = n.data.trim();
      if (t) out.push(t);
    }
    for (const el of document.querySelectorAll('#app [title], #app [placeholder], #app [aria-label], #quit *, #preview *, #drop *')) {
      for (const a of ['title', 'placeholder', 'aria-label']) if (el.getAttribute(a)) out.push(el.getAttribute(a).trim());
    }
    for (const el of document.querySelectorAll('#quit, #preview, #drop')) {
      const w = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let n = w.nextNode(); n; n = w.nextNode()) if (n.data.trim()) out.push(n.data.trim());
    }
    return out;
  });
}

// On the test host, which stands in for the core's language: the page asks set_lang, the test
// sends the language event the core then sends.
test('a language switch changes every visible text, and back to Spanish restores it exactly', async () => {
  const page = await openMain({ host: shellHost, fakes: { set_lang: 'es', get_state: { library: [], config: {}, monitors: [{ index: 0, name: 'A', x: 0, y: 0, w: 1920, h: 1080, scale: 1, primary: true }, { index: 1, name: 'B', x: 1920, y: 0, w: 1280, h: 720, scale: 1, primary: false }], statuses: [], platform: 'windows' } } });
  const setLang = async (code, label) => {
    await page.click('.nav-btn[data-view="settings"]');
    await page.click(`#seg-lang button[data-v="${code}"]`);
    await page.waitForFunction((c) => window.calls.some(([cmd, a]) => cmd === 'set_lang' && a.lang === c), code);
    await page.evaluate((c) => window.__SHELL__.core.invoke('emit_to', { label: 'main', event: 'tovask:lang', payload: c }), code);
    await page.waitForFunction((c) => window.I18N.lang === c, label);
    await page.evaluate(() => { window.calls.length = 0; });
    await page.evaluate(() => window.QB.renderAll());
  };
  await setLang('es', 'es');
  const spanish = await pageTexts(page);
  const keys = new Map(entries.map(([es, en, fr]) => [es, { en, fr }]));
  assert.ok(spanish.filter((t) => keys.has(t)).length > 150, 'the page shows the dictionary texts');

  for (const code of ['en', 'fr']) {
    await setLang(code, code);
    const left = (await pageTexts(page)).filter((t) => keys.has(t) && keys.get(t)[code] !== t);
    assert.deepEqual(left, [], `${code}: Spanish texts left untranslated`);
    assert.equal(await page.evaluate(() => document.documentElement.lang), code);
    assert.deepEqual(await page.locator('#seg-lang button').allTextContents(), [code === 'en' ? 'Automatic' : 'Automatique', 'Español', 'English', 'Français'],
      'the language names show in their own language');
  }
  await setLang('es', 'es');
  assert.deepEqual(await pageTexts(page), spanish);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('two quick settings changes are sent one after the other and both stay', async () => {
  const page = await openMain({ fakes: { get_state: { library: [], config: { sound: false, autostart: false, fit: 'cover' }, monitors: [], statuses: [], platform: 'windows' }, set_config: { hold: true } } });
  await page.click('.nav-btn[data-view="settings"]');
  const sound = page.locator('input[data-key="sound"]');
  const autostart = page.locator('input[data-key="autostart"]');
  await sound.click({ force: true });
  await autostart.click({ force: true });
  await page.click('.seg[data-key="fit"] button[data-v="contain"]');
  const held = () => page.evaluate(() => window.held.map((h) => h.args.config));
  assert.equal((await held()).length, 1, 'one set_config at a time');
  assert.equal((await held())[0].sound, true);
  assert.equal(await autostart.isChecked(), true, 'the waiting change shows');
  assert.equal(await page.locator('.seg[data-key="fit"] button.active').getAttribute('data-v'), 'contain');

  // The core answers the first change with the record it stored; the merged rest follows on it.
  await page.evaluate(() => { const h = window.held.shift(); h.resolve(Object.assign({}, h.args.config, { stamp: 1 })); });
  await page.waitForFunction(() => window.held.length === 1);
  const second = (await held())[0];
  assert.deepEqual([second.sound, second.autostart, second.fit, second.stamp], [true, true, 'contain', 1]);
  assert.equal(await sound.isChecked(), true, 'the first reply did not undo the second change');
  assert.equal(await autostart.isChecked(), true);

  // A refused change snaps back to the stored record and shows the core's text.
  await page.evaluate(() => window.held.shift().reject('No se pudo guardar'));
  await page.waitForSelector('.toast.error');
  assert.equal(await page.locator('.toast.error').last().textContent(), 'No se pudo guardar');
  assert.equal(await autostart.isChecked(), false);
  assert.equal(await sound.isChecked(), true);
  assert.equal(await page.evaluate(() => window.S.config.fit), 'cover');
  await page.context().close();
});

test('turning off the Windows taskbar changes three keys in one change, turning it back on one', async () => {
  const page = await openMain({ fakes: { get_state: { library: [], config: { dock: false, hideTaskbar: false }, monitors: [], statuses: [], platform: 'windows' }, set_config: { hold: true } } });
  await page.click('.nav-btn[data-view="dock"]');
  await page.locator('#hide-taskbar').click({ force: true });
  const first = await page.evaluate(() => window.held[0].args.config);
  assert.deepEqual([first.hideTaskbar, first.controlCenter, first.dockAutohide], [true, true, 'smart']);
  await page.waitForSelector('.toast:not(.error)');
  await page.evaluate(() => { const h = window.held.shift(); h.resolve(h.args.config); });
  await page.locator('#hide-taskbar').click({ force: true });
  await page.waitForFunction(() => window.held.length === 1);
  const second = await page.evaluate(() => window.held[0].args.config);
  assert.deepEqual([second.hideTaskbar, second.controlCenter, second.dockAutohide], [false, true, 'smart']);
  await page.context().close();
});

test('names, errors and update notes from outside show as text, never as markup', async () => {
  const evil = '<img src=x onerror="window.pwned=1">“quote” & \'s';
  const item = (id, extra) => Object.assign({ id, name: evil, kind: 'video', src: '/nope/' + id + '.mp4', thumb: null, builtin: false, added: 1, accent: 'red;background:url(javascript:window.pwned=2)', size: 1500000000 }, extra);
  // On the test host: the core's own update check would replace the update state given here.
  const page = await openMain({
    host: shellHost,
    fakes: {
      get_state: {
        library: [item('a'), item('b', { kind: 'image', size: 999999999, added: 2 }), { id: 'builtin-x', name: 'Incluida', kind: 'scene', src: 'scenes/seda.html', thumb: null, builtin: true, added: 0, accent: '', size: 0 }],
        config: { assignments: { 0: 'a' }, favorites: ['b'] },
        monitors: [{ index: 0, name: 'A', x: 0, y: 0, w: 1920, h: 1080, scale: 1, primary: true }],
        statuses: [{ playing: true, reason: 'visible', visible: 100 }],
        platform: 'windows',
      },
      update_last: { current: '0.9.0', available: '<i>1.0</i>', notes: '<script>window.pwned=3</script>notes', error: null, checked: true, store: false },
      native_thumb: { error: 'no thumb' },
      remove_item: { error: '<b>refused</b>' },
    },
  });
  await page.waitForSelector('.card[data-id="a"]');
  const names = await page.locator('.card .name').allTextContents();
  assert.deepEqual(names, [evil, evil, 'Incluida'], 'newest first, names as text');
  assert.deepEqual(await page.locator('.card .size').allTextContents(), ['1000 MB', '1,5 GB', 'Incluido']);
  assert.equal(await page.locator('#grid img:not([loading])').count(), 0);
  assert.equal(await page.locator('.card[data-id="builtin-x"] .del').count(), 0, 'built-in items have no delete button');
  assert.equal(await page.locator('.hero-name').textContent(), evil);

  await page.click('.nav-btn[data-view="settings"]');
  assert.equal(await page.locator('#update-text b').textContent(), 'Hay una versión nueva: <i>1.0</i>');
  assert.equal(await page.locator('#update-text i').count(), 0);
  assert.equal(await page.locator('#update-notes').textContent(), '<script>window.pwned=3</script>notes');
  assert.equal(await page.locator('#btn-update').textContent(), 'Actualizar a <i>1.0</i>');

  // A refused delete shows the core's text as text; the confirm stand-in answers yes.
  await page.evaluate(() => { window.confirm = () => Promise.resolve(true); });
  await page.click('.nav-btn[data-view="library"]');
  await page.hover('.card[data-id="a"]');
  await page.click('.card[data-id="a"] .del');
  await page.waitForSelector('.toast.error');
  assert.equal(await page.locator('.toast.error').last().textContent(), '<b>refused</b>');
  assert.equal(await page.locator('.toast b').count(), 0);
  assert.equal(await page.locator('.card').count(), 3, 'a refused delete keeps the card');
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  await page.context().close();
});

test('the full tour runs through its steps on first run and does not come back once seen', async () => {
  const page = await openMain({ seen: false, clock: true });
  await lapse(page, () => document.querySelector('.tour-layer') !== null);
  const views = [];
  const seenViews = ['library', 'library', 'library', 'library', 'screens', 'isla', 'dock', 'library', 'settings', 'library'];
  for (let i = 0; i < 10; i++) {
    await lapse(page, (n) => document.querySelectorAll('.tb-dots i')[n]?.classList.contains('on') && document.querySelector('.tb-text').textContent.length > 20, i);
    views.push(await page.evaluate(() => document.querySelector('.nav-btn.active').dataset.view));
    if (i < 9) {
      assert.equal(await page.locator('.tbtn.yes').isVisible(), false);
      await page.click('.tbtn.next');
    }
  }
  assert.deepEqual(views, seenViews);
  assert.equal(await page.locator('.tbtn.next').isVisible(), false, 'the last step is a question');
  assert.equal(await page.locator('.tbtn.skip').textContent(), 'Saltar la guía');
  await page.click('.tbtn.no');
  await page.waitForSelector('.tour-layer', { state: 'detached' });
  assert.equal(await page.evaluate(() => localStorage.getItem('quillbeam_tour_done_v1')), '1');

  await page.reload();
  await page.waitForFunction(() => window.firstRunAsked);
  await page.clock.fastForward(2200);
  assert.equal(await page.locator('.tour-layer').count(), 0, 'no tour once it was seen');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a second click or key press while the next step comes in does nothing: the tour goes on one step', async () => {
  const page = await openMain({ seen: false, clock: true });
  await lapse(page, () => document.querySelector('.tb-dots i.on') && document.querySelector('.tb-text').textContent.length > 20);
  const onDot = () => page.evaluate(() => [...document.querySelectorAll('.tb-dots i')].findIndex((d) => d.classList.contains('on')));
  assert.equal(await onDot(), 0);
  const settled = async () => {
    await lapse(page, () => document.querySelector('.tbtn.next:not([disabled])') && document.querySelector('.tb-text').textContent.length > 20);
    await page.clock.fastForward(2000);
  };
  await page.dblclick('.tbtn.next');
  await settled();
  assert.equal(await onDot(), 1, 'a double click on Next');
  // The arrow key pressed twice quickly, the same.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await settled();
  assert.equal(await onDot(), 2, 'the arrow key twice');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the lesson menu leads to lessons; the set-up lesson sends exactly the keys of each yes', async () => {
  const page = await openMain({ fakes: { spot_hotkey: 'Ctrl+Espacio', set_config: { hold: true } }, clock: true });
  await page.click('.nav-btn[data-view="settings"]');
  await page.click('#btn-learn2');
  await lapse(page, () => document.querySelector('.tb-item') !== null);
  assert.deepEqual(await page.locator('.tb-item').evaluateAll((els) => els.map((e) => e.dataset.lesson)), ['setup', 'convert', 'wall', 'screens', 'dock', 'spot', 'tour']);
  assert.equal(await page.locator('.tb-item[data-lesson="spot"]').textContent(), 'Buscar con Ctrl+Espacio');
  assert.equal(await page.locator('#btn-learn.lit').count(), 1, 'the sidebar button is lit while the menu shows');
  assert.equal(await page.locator('.tbtn.skip').textContent(), 'Cerrar');

  await page.click('.tb-item[data-lesson="setup"]');
  await lapse(page, () => document.querySelector('.tb-dots i.on') && document.querySelector('.tbtn.next:not([hidden])'));
  await page.click('.tbtn.next');
  const answers = [];
  for (let q = 0; q < 6; q++) {
    await lapse(page, () => { const y = document.querySelector('.tbtn.yes'); return y && !y.hidden && !y.disabled; });
    await page.click('.tbtn.yes');
    await page.waitForFunction(() => window.held.length === 1);
    const sent = await page.evaluate(() => window.held[0].args.config);
    answers.push(sent);
    await page.evaluate(() => { const h = window.held.shift(); h.resolve(h.args.config); });
  }
  const keys = (c, ks) => Object.fromEntries(ks.map((k) => [k, c[k]]));
  assert.deepEqual(keys(answers[0], ['dock', 'hideTaskbar', 'controlCenter', 'dockAutohide']), { dock: true, hideTaskbar: true, controlCenter: true, dockAutohide: 'smart' });
  assert.deepEqual(keys(answers[1], ['menuBar', 'controlCenter']), { menuBar: true, controlCenter: true });
  assert.deepEqual(keys(answers[2], ['dock', 'dockGlassIcons']), { dock: true, dockGlassIcons: true });
  assert.deepEqual(keys(answers[3], ['isla', 'islaSides']), { isla: true, islaSides: true });
  assert.deepEqual(keys(answers[4], ['isla', 'notifMirror', 'notifSilence']), { isla: true, notifMirror: true, notifSilence: true });
  assert.equal(answers[5].autostart, true);
  await lapse(page, () => document.querySelector('.tbtn.next:not([hidden])')?.textContent === '¡Entendido!');
  assert.equal(await page.locator('.tbtn.others').isVisible(), true);
  await page.keyboard.press('Escape');
  await page.waitForSelector('.tour-layer', { state: 'detached' });
  assert.equal(await page.evaluate(() => window.calls.filter(([c]) => c === 'set_config').length), 6);
  await page.context().close();
});

test('the tour\'s buttons stay together on their line at the last steps and the questions, in every language', async () => {
  const faults = [];
  for (const lang of ['es', 'en', 'fr']) {
    const page = await openMain({ clock: true, fakes: { get_lang: lang, spot_hotkey: 'Ctrl+Espacio' } });
    const ready = () => lapse(page, () => {
      const b = [...document.querySelectorAll('.tb-bar .tbtn')].filter((x) => !x.hidden);
      return b.length && b.every((x) => !x.disabled) && document.querySelector('.tb-text').textContent.length > 20;
    });
    const look = async (where) => {
      await ready();
      for (const f of await strandedInRow(page, '.tb-bar', '.tbtn:not(.skip)')) faults.push(`${lang} ${where}: ${f}`);
      for (const f of await wrappedTexts(page, '.tb-bar .tbtn')) faults.push(`${lang} ${where}: ${f}`);
      for (const f of await cutTexts(page, '.tour-bubble')) faults.push(`${lang} ${where}: ${f}`);
      if (process.env.QB_SHOTS_DIR) await page.locator('.tour-bubble').screenshot({ path: `${process.env.QB_SHOTS_DIR}/tour-${where}-${lang}.png` });
    };
    const steps = async (n) => { for (let i = 0; i < n; i++) { await ready(); await page.click('.tbtn.next'); } };
    await page.evaluate(() => window.Tour.start());
    await steps(9);
    await look('tour-end');
    await page.click('.tbtn.no');
    await page.waitForSelector('.tour-layer', { state: 'detached' });
    await page.evaluate(() => window.Tour.learn('wall'));
    await steps(3);
    await look('lesson-end');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.tour-layer', { state: 'detached' });
    await page.evaluate(() => window.Tour.learn('setup'));
    await steps(1);
    await look('question');
    await page.context().close();
  }
  assert.deepEqual(faults, []);
});

test('the update row follows the update state; a failed install points to the web site', async () => {
  const page = await openMain({ host: shellHost, fakes: { get_state: { library: [], config: {}, monitors: [], statuses: [], platform: 'windows' }, update_install: { error: 'boom' }, update_check: { current: '0.9.0', available: null, notes: null, error: null, checked: true, store: false } } });
  await page.click('.nav-btn[data-view="settings"]');
  const state = (s) => Object.assign({ current: '0.9.0', available: null, notes: null, error: null, checked: true, store: false }, s);
  const send = (s) => page.evaluate((p) => window.__SHELL__.core.invoke('emit_to', { label: 'main', event: 'tovask:update', payload: p }), s);
  const row = async () => [await page.locator('#update-text').textContent(), await page.locator('#btn-update').textContent()];
  for (const [s, want] of [
    [{ checked: false }, ['Versión 0.9.0 · comprobando si hay una nueva…', 'Buscar ahora']],
    [{ error: 'offline' }, ['Versión 0.9.0. No pude comprobar ahora (¿sin internet?).', 'Buscar ahora']],
    [{}, ['Versión 0.9.0 · estás al día. Quillbeam busca versiones nuevas sola.', 'Buscar ahora']],
    [{ available: '1.2.0' }, ['Tienes la 0.9.0. Hay una versión nueva: 1.2.0. Se descarga, se instala y Quillbeam se reinicia sola.', 'Actualizar a 1.2.0']],
  ]) {
    await send(state(s));
    await page.waitForFunction((w) => document.getElementById('update-text').textContent === w, want[0]);
    assert.deepEqual(await row(), want);
  }
  await page.evaluate(() => window.__SHELL__.core.invoke('emit_to', { label: 'main', event: 'tovask:update-progress', payload: 140 }));
  await page.waitForFunction(() => document.getElementById('btn-update').textContent === 'Descargando… 100 %');
  await page.click('#btn-update');
  await page.waitForSelector('.toast.error');
  assert.match(await page.locator('.toast.error').textContent(), /^No se pudo actualizar desde la app: descarga la versión nueva en https:\/\//);
  assert.equal(await page.locator('#btn-update').isDisabled(), false);

  await send(state({}));
  await page.waitForFunction(() => document.getElementById('btn-update').textContent === 'Buscar ahora');
  await page.click('#btn-update');
  await page.waitForFunction(() => [...document.querySelectorAll('.toast:not(.error)')].some((t) => t.textContent === 'Ya tienes la última versión'));
  await page.context().close();
});

test('setting on all screens goes screen by screen and stops at the first refusal', async () => {
  const mon = (index, primary) => ({ index, name: 'M' + index, x: index * 1920, y: 0, w: 1920, h: 1080, scale: 1, primary });
  const page = await openMain({
    host: shellHost,
    fakes: {
      get_state: {
        library: [{ id: 'v', name: 'Ola', kind: 'image', src: '/x.png', thumb: null, builtin: false, added: 1, accent: '', size: 0 }],
        config: { assignments: {} }, monitors: [mon(0, false), mon(1, true), mon(2, false)],
        statuses: [{ playing: false, reason: 'empty', visible: 100 }, { playing: false, reason: 'covered', visible: 40 }, { playing: true, reason: 'visible', visible: 100 }],
        platform: 'windows',
      },
      set_wallpaper: { hold: true },
    },
    clock: true,
  });
  assert.equal(await page.locator('#target .chip.active').getAttribute('data-target'), '1', 'the primary screen is the first target');
  assert.deepEqual(await page.locator('#target .chip').allTextContents(), ['Pantalla 1 · 1920×1080', 'Principal · 1920×1080', 'Pantalla 3 · 1920×1080', 'Todas']);
  assert.equal(await page.locator('#live-text').textContent(), 'En vivo', 'one active screen playing makes it live');
  // A double click previews without setting anything; Escape closes the preview.
  await page.dblclick('.card[data-id="v"] .meta');
  await page.waitForSelector('#preview:not([hidden])');
  assert.equal(await page.locator('#preview-name').textContent(), 'Ola');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#preview', { state: 'hidden' });
  await page.clock.fastForward(400);
  assert.equal(await page.evaluate(() => window.calls.filter(([c]) => c === 'set_wallpaper').length), 0);

  await page.click('#target .chip[data-target="-1"]');
  await page.hover('.card[data-id="v"]');
  assert.equal(await page.locator('.card[data-id="v"] .set').textContent(), 'Poner en todas');
  await page.click('.card[data-id="v"] .set');
  await page.waitForFunction(() => window.held.length === 1);
  assert.deepEqual(await page.evaluate(() => window.held[0].args), { monitor: 0, id: 'v' });
  await page.evaluate(() => window.held.shift().resolve(null));
  await page.waitForFunction(() => window.held.length === 1);
  assert.deepEqual(await page.evaluate(() => window.held[0].args), { monitor: 1, id: 'v' });
  await page.evaluate(() => window.held.shift().reject('Ese fondo ya no existe'));
  await page.waitForSelector('.toast.error');
  // The page goes through the screens in turn and repaints once it has stopped.
  await page.waitForFunction(() => document.querySelector('.card[data-id="v"] .placed')?.textContent === 'Puesto');
  assert.equal(await page.evaluate(() => window.calls.filter(([c]) => c === 'set_wallpaper').length), 2, 'the third screen is not tried');
  assert.deepEqual(await page.evaluate(() => window.S.config.assignments), { 0: 'v' });
  assert.equal(await page.locator('.card[data-id="v"] .placed').textContent(), 'Puesto');
  await page.click('.nav-btn[data-view="screens"]');
  assert.deepEqual(await page.locator('.screen-card .status').allTextContents(), ['Sin fondo', 'En pausa · tapado por ventanas', 'En vivo']);
  await page.context().close();
});

test('the core events reach the page: goto, toast, config, status and optimized', async () => {
  const item = (id, name) => ({ id, name, kind: 'video', src: '/x/' + id + '.mp4', thumb: 'x', builtin: false, added: 1, accent: '', size: 5e6 });
  const page = await openMain({
    host: shellHost,
    fakes: {
      get_state: { library: [item('a', 'Uno'), item('b', 'Dos')], config: { assignments: {}, pausedAll: false }, monitors: [{ index: 0, name: 'A', x: 0, y: 0, w: 1920, h: 1080, scale: 1, primary: true }], statuses: [], platform: 'windows' },
      native_thumb: { error: 'no' },
    },
  });
  const emit = (event, payload) => page.evaluate(([e, p]) => window.__SHELL__.core.invoke('emit_to', { label: 'main', event: e, payload: p }), [event, payload]);
  await emit('tovask:goto', 'dock');
  await page.waitForFunction(() => document.getElementById('view-dock').classList.contains('active'));

  await emit('tovask:toast', 'Hecho');
  // Among the others the page may show meanwhile (the thumbnails it cannot make of these videos).
  await page.waitForFunction(() => [...document.querySelectorAll('.toast.error')].some((t) => t.textContent === 'Hecho'));
  // A word that is no failure shows as an ordinary toast.
  await emit('tovask:notice', 'Optimizando el video para que vaya fluido…');
  await page.waitForFunction(() => [...document.querySelectorAll('.toast')].some((t) => t.textContent.startsWith('Optimizando')));
  assert.deepEqual(await page.locator('.toast:has-text("Optimizando")').evaluate((t) => [t.classList.contains('error'), t.getAttribute('role')]), [false, 'status']);

  // A config with the same assignments redraws the settings, not the grid; new assignments redraw it.
  await page.evaluate(() => { window.firstCard = document.querySelector('.card'); });
  await emit('tovask:config', { assignments: {}, pausedAll: true, dock: true });
  await page.waitForFunction(() => document.querySelector('input[data-key="dock"]').checked);
  assert.equal(await page.locator('#pause-text').textContent(), 'Reanudar');
  assert.equal(await page.evaluate(() => window.firstCard === document.querySelector('.card')), true);
  await emit('tovask:config', { assignments: { 0: 'b' }, pausedAll: true, dock: true });
  await page.waitForFunction(() => document.querySelector('.card.current')?.dataset.id === 'b');
  assert.equal(await page.locator('.hero-name').textContent(), 'Dos');

  await emit('tovask:status', [{ playing: false, reason: 'battery', visible: 100 }]);
  await page.waitForFunction(() => document.getElementById('live-text').textContent === 'En pausa · con batería');
  await emit('tovask:optimized', { ...item('a', 'Uno ligero'), size: 61000 });
  await emit('tovask:optimized', item('zz', 'Ajeno'));
  await page.waitForFunction(() => [...document.querySelectorAll('.card .name')].some((n) => n.textContent === 'Uno ligero'));
  assert.equal(await page.locator('.card').count(), 2, 'an unknown item is ignored');
  assert.equal(await page.locator('.card[data-id="a"] .size').textContent(), '61,0 KB', 'a small copy keeps a readable size');
  await page.context().close();
});

test('statuses published while the page reads its state reach it, and the older read does not undo them', async () => {
  const screens = [{ index: 0, name: 'A', x: 0, y: 0, w: 1920, h: 1080, scale: 1, primary: true }, { index: 1, name: 'B', x: 1920, y: 0, w: 1280, h: 720, scale: 1, primary: false }];
  const ctx = await browser.newContext({ viewport: { width: 1200, height: 780 }, reducedMotion: 'reduce' });
  await cacheSceneCaptures(ctx);
  await fakeCommands(ctx, { get_lang: 'fr', get_state: { hold: true }, native_thumb: { error: 'no' } });
  await ctx.addInitScript(() => localStorage.setItem('quillbeam_tour_done_v1', '1'));
  const page = await ctx.newPage();
  await page.goto(await shellHost.windowUrl('main'));
  await until(() => page.evaluate(() => window.held?.some((c) => c.cmd === 'get_state')), 'the state asked for');
  // Both wallpapers start playing while the read is on its way; the read then answers with the
  // statuses from before they started.
  const playing = [{ playing: true, reason: 'visible', visible: 100 }, { playing: true, reason: 'visible', visible: 100 }];
  await page.evaluate((p) => window.realInvoke('emit_to', { label: 'main', event: 'tovask:status', payload: p }), playing);
  await until(() => page.evaluate(() => window.S.statuses.length === 2).catch(() => false), 'the statuses heard')
    .catch(() => { /* a page that was not listening yet: what a person sees tells */ });
  // Every read under way (the language's own one too) answers so.
  await page.evaluate((m) => {
    for (const call of window.held.splice(0)) call.resolve({ library: [], config: { assignments: {} }, monitors: m, statuses: [{ playing: false, reason: 'empty', visible: 100 }, { playing: false, reason: 'empty', visible: 100 }], platform: 'windows' });
  }, screens);
  await page.waitForFunction(() => window.S.platform !== undefined);
  await page.click('.nav-btn[data-view="screens"]');
  await until(async () => (await page.locator('.screen-card').count()) === 2, 'both screen cards');
  assert.equal(await page.locator('#live-text').textContent(), 'En direct', 'the sidebar');
  assert.deepEqual(await page.locator('.screen-card .status').allTextContents(), ['En direct', 'En direct'], 'the screen cards');
  await ctx.close();
});

test('Pemu and the bubble stay inside the window; keys move through the steps', async () => {
  const page = await openMain({ clock: true });
  for (const [w, h, pemu] of [[1200, 780, 170], [900, 600, 144]]) {
    await page.setViewportSize({ width: w, height: h });
    await page.evaluate(() => window.Tour.start());
    await lapse(page, () => document.querySelector('.tb-dots i.on') && document.querySelector('.tb-text').textContent.length > 10);
    for (let i = 1; i < 9; i++) {
      await page.keyboard.press('ArrowRight');
      await lapse(page, (n) => document.querySelectorAll('.tb-dots i')[n]?.classList.contains('on'), i);
      // Pemu and the bubble still where the step put them: no move of theirs under way.
      await page.waitForFunction(animationsAtRest);
      const box = await page.evaluate(() => {
        const r = (s) => document.querySelector(s).getBoundingClientRect();
        return { p: r('.tour-pemu'), b: r('.tour-bubble') };
      });
      assert.equal(Math.round(box.p.width), pemu, `step ${i + 1} at ${w}: Pemu's width`);
      assert.ok(box.b.left >= 16 && box.b.right <= w - 16 + 0.5 && box.b.top >= 50, `step ${i + 1} at ${w}: bubble ${JSON.stringify(box.b)}`);
    }
    await page.keyboard.press('ArrowLeft');
    await lapse(page, () => document.querySelectorAll('.tb-dots i')[7]?.classList.contains('on'));
    await page.keyboard.press('Escape');
    await page.waitForSelector('.tour-layer', { state: 'detached' });
    assert.equal(await page.evaluate(() => document.querySelector('.nav-btn.active').dataset.view), 'library', 'after the full tour the library shows');
  }
  await page.context().close();
});
