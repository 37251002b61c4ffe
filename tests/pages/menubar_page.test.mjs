// The menu bar's page on the test host, on a paused clock, with the core's commands faked: the
// application's name and the folder menu, unfolding on hover and folding after it, the menus and
// their rows, the two-click rows, the force-quit panel, the zones reported once per change, names
// kept as text, and the three languages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startWithWindow, fakeCommands, until } from './harness.mjs';

let host, browser, stop;
before(async () => {
  ({ host, browser, stop } = await startWithWindow({ label: 'menubar', page: 'menubar.html', width: 820, height: 640, transparent: true }));
});
after(async () => { await stop?.(); });

const NOTEPAD = { name: 'Bloc de notas', explorer: false };
const APPS = [
  { name: 'Bloc de notas', key: 'shell:AppsFolder\\Notepad', pids: [5312] },
  { name: '<img src=x onerror="window.pwned=1">Edge', key: 'C:\\Edge\\msedge.exe', pids: [6020, 6100] },
];

async function openBar({ lang = 'en', fakes = {} } = {}) {
  const ctx = await browser.newContext({ viewport: { width: 820, height: 640 } });
  await fakeCommands(ctx, {
    get_lang: lang, get_state: { config: {} }, menubar_app: NOTEPAD, menubar_hit: null, menubar_do: null,
    menubar_apps: APPS, menubar_kill: null, spot_toggle: null, ...fakes,
  });
  await ctx.clock.install({ time: Date.UTC(2025, 2, 10, 9, 41) });
  await ctx.clock.pauseAt(Date.UTC(2025, 2, 10, 9, 41, 1));
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(await host.windowUrl('menubar'));
  await until(() => page.evaluate((l) => window.I18N.lang === l && window.calls.some(([c]) => c === 'menubar_app'), lang), 'the start');
  await run(page, 1);
  return page;
}

const emit = (page, event, payload) => page.evaluate(([e, p]) => window.realInvoke('emit_to', { label: 'menubar', event: e, payload: p }), [event, payload]);
const callsOf = (page, name) => page.evaluate((n) => window.calls.filter(([c]) => c === n).map(([, a]) => a), name);
const forget = (page) => page.evaluate(() => { window.calls.length = 0; });
const run = (page, ms) => page.clock.runFor(ms);
const text = (page, sel) => page.locator(sel).evaluate((el) => el.textContent);
const rows = (page) => page.locator('#drop > *').evaluateAll((els) => els.map((el) => (el.classList.contains('sep') ? '-'
  : [el.dataset.a, el.querySelector('.tx').textContent, el.querySelector('kbd')?.textContent].filter(Boolean).join(' | '))));
const bodyHas = (page, cls) => page.evaluate((c) => document.body.classList.contains(c), cls);
const titleWidth = (page, m) => page.locator(`.t[data-m="${m}"]`).evaluate((el) => el.getBoundingClientRect().width);
async function shown(page) {
  await emit(page, 'menubar:visible', true);
  await emit(page, 'menubar:hover', true);
  await run(page, 600);
}
async function done(page) {
  assert.deepEqual(page.errors, []);
  await page.context().close();
}

test('the bar names the shell until the core answers, then the front application, and the folder menu only for the shell', async () => {
  const held = await openBar({ fakes: { menubar_app: { hold: true } } });
  assert.equal(await text(held, '#appname'), 'File Explorer');
  assert.equal(await bodyHas(held, 'hidden'), true);
  await shown(held);
  await until(async () => await titleWidth(held, 'go') > 0, 'the folder menu with the shell in front');
  await done(held);

  const page = await openBar();
  assert.equal(await text(page, '#appname'), 'Bloc de notas');
  await shown(page);
  assert.equal(await bodyHas(page, 'hidden'), false);
  await until(async () => await titleWidth(page, 'file') > 30, 'the menus unfolded');
  assert.equal(await titleWidth(page, 'go'), 0, 'folded even while hovered');
  await emit(page, 'menubar:app', { name: 'Explorer', explorer: true });
  await run(page, 600);
  assert.equal(await text(page, '#appname'), 'Explorer');
  await until(async () => await titleWidth(page, 'go') > 0, 'the folder menu with the shell');
  await done(page);
});

test('menus open on click, follow the cursor while open, send their action and fold 450 ms after the hover ends', async () => {
  const page = await openBar();
  await shown(page);
  await page.click('.t[data-m="file"]');
  assert.deepEqual(await rows(page), [
    'new | New Window | Ctrl+N', 'newtab | New Tab | Ctrl+T', 'open | Open… | Ctrl+O', '-',
    'save | Save | Ctrl+S', 'saveas | Save As… | Ctrl+Shift+S', '-', 'print | Print… | Ctrl+P', '-',
    'closetab | Close Tab | Ctrl+W', 'closewin | Close Window',
  ]);
  const title = await page.locator('.t[data-m="file"]').evaluate((el) => { const r = el.getBoundingClientRect(); return [r.left, r.bottom]; });
  const at = await page.locator('#drop').evaluate((el) => [parseFloat(el.style.left), parseFloat(el.style.top)]);
  const px = (v) => Math.round(v * 100);
  assert.deepEqual(at.map(px), [title[0], title[1] + 6].map(px), 'under its title');
  await page.hover('.t[data-m="app"]');
  assert.deepEqual(await rows(page), ['minimize | Hide Bloc de notas', '-', 'quitapp | Quit Bloc de notas | Alt+F4', '!forcequit | Force Quit Bloc de notas']);
  await page.click('.t[data-m="app"]');
  assert.equal(await page.locator('#drop').evaluate((el) => el.classList.contains('on')), false, 'its own title closes it');

  await page.click('.t[data-m="edit"]');
  await page.click('.it[data-a="copy"]');
  assert.deepEqual(await callsOf(page, 'menubar_do'), [{ action: 'copy' }]);
  assert.equal(await page.locator('#drop').evaluate((el) => el.classList.contains('on')), false);

  // A hover that ends and comes back within 450 ms keeps the menu; one that stays away folds it.
  await page.click('.t[data-m="view"]');
  await emit(page, 'menubar:hover', false);
  await run(page, 400);
  await emit(page, 'menubar:hover', true);
  await run(page, 100);
  assert.equal(await page.locator('#drop').evaluate((el) => el.classList.contains('on')), true);
  await emit(page, 'menubar:hover', false);
  await run(page, 460);
  assert.equal(await page.locator('#drop').evaluate((el) => el.classList.contains('on')), false);
  assert.equal(await bodyHas(page, 'wide'), false);

  await page.click('.t[data-m="search"]');
  assert.equal((await callsOf(page, 'spot_toggle')).length, 1);
  await done(page);
});

test('restart and force quit need a second click on the same row, forgotten when another menu opens', async () => {
  const page = await openBar();
  await shown(page);
  await page.click('.t[data-m="logo"]');
  await page.click('.it[data-a="!restart"]');
  assert.equal(await text(page, '.it[data-a="!restart"] .tx'), 'Sure? Click again');
  assert.equal(await page.locator('.it[data-a="!restart"]').evaluate((el) => el.classList.contains('sure')), true);
  await page.hover('.t[data-m="app"]');
  await page.hover('.t[data-m="logo"]');
  await page.click('.it[data-a="!restart"]');
  assert.deepEqual(await callsOf(page, 'menubar_do'), []);
  await page.click('.it[data-a="!restart"]');
  assert.deepEqual(await callsOf(page, 'menubar_do'), [{ action: 'restart' }]);
  await done(page);
});

test('the force-quit panel lists the applications as text and kills after a confirming click', async () => {
  const page = await openBar({ fakes: { menubar_kill: { error: "Windows didn't let it close (is it a system or administrator app?)" } } });
  await shown(page);
  await page.click('.t[data-m="logo"]');
  await page.click('.it[data-a="@forcequit"]');
  await until(() => page.locator('.fq-row').count(), 'the list');
  assert.equal(await text(page, '.fq-h'), 'Force quit an app');
  assert.deepEqual(await page.locator('.fq-name').evaluateAll((els) => els.map((e) => e.textContent)), APPS.map((a) => a.name));
  assert.equal(await page.locator('#fq-list img').count(), 0, 'a name is never markup');
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  const edge = page.locator('.fq-btn').nth(1);
  assert.equal(await edge.getAttribute('data-pids'), '6020,6100');
  await edge.click();
  assert.equal(await edge.textContent(), 'Sure?');
  assert.deepEqual(await callsOf(page, 'menubar_kill'), []);
  await forget(page);
  await edge.click();
  assert.deepEqual(await callsOf(page, 'menubar_kill'), [{ pids: [6020, 6100] }]);
  const dialogs = await until(async () => {
    const d = (await host.api('scene')).dialogs.filter((x) => x.kind === 'message');
    return d.length ? d : null;
  }, 'the alert');
  assert.equal(dialogs[0].text, "Windows didn't let it close (is it a system or administrator app?)");
  await host.api('dialog', { id: dialogs[0].id, answer: null });
  await until(async () => (await callsOf(page, 'menubar_apps')).length === 1, 'the list asked again');
  await done(page);

  const empty = await openBar({ lang: 'fr', fakes: { menubar_apps: [] } });
  await shown(empty);
  await empty.click('.t[data-m="logo"]');
  await empty.click('.it[data-a="@forcequit"]');
  await until(() => empty.locator('.fq-empty').count(), 'the empty list');
  assert.equal(await text(empty, '.fq-empty'), 'Aucune app ouverte.');
  await done(empty);
});

test('the zones are sent once per geometry, and always after the bar shows or hides', async () => {
  const page = await openBar();
  await forget(page);
  await run(page, 3000);
  assert.equal((await callsOf(page, 'menubar_hit')).length, 0, 'nothing changed');
  await emit(page, 'menubar:visible', true);
  await run(page, 320);
  const hits = await callsOf(page, 'menubar_hit');
  assert.equal(hits.length, 1);
  const bar = await page.locator('#bar').evaluate((el) => [el.offsetLeft, el.offsetTop, el.offsetWidth, el.offsetHeight]);
  assert.deepEqual(hits[0], { bar, drop: null });
  await emit(page, 'menubar:hover', true);
  await run(page, 700);
  await page.click('.t[data-m="edit"]');
  const last = (await callsOf(page, 'menubar_hit')).at(-1);
  const drop = await page.locator('#drop').evaluate((el) => [el.offsetLeft, el.offsetTop, el.offsetWidth, el.offsetHeight]);
  assert.deepEqual(last.drop, drop);
  await done(page);
});

test('every text in Spanish, English and French', async () => {
  const want = {
    es: ['Explorador', ['Archivo', 'Edición', 'Ver', 'Ir', 'Ventana', 'Ayuda'], 'saveas | Guardar como… | Ctrl+Mayús+S', 'f_pics | Imágenes', 'Buscar'],
    en: ['File Explorer', ['File', 'Edit', 'View', 'Go', 'Window', 'Help'], 'saveas | Save As… | Ctrl+Shift+S', 'f_pics | Pictures', 'Search'],
    fr: ['Explorateur', ['Fichier', 'Édition', 'Présentation', 'Aller', 'Fenêtre', 'Aide'], 'saveas | Enregistrer sous… | Ctrl+Maj+S', 'f_pics | Images', 'Rechercher'],
  };
  for (const [lang, [shell, titles, saveas, pics, search]] of Object.entries(want)) {
    const page = await openBar({ lang, fakes: { menubar_app: { hold: true } } });
    assert.equal(await text(page, '#appname'), shell, lang);
    assert.deepEqual(await page.locator('.t.more').evaluateAll((els) => els.map((e) => e.textContent)), titles, lang);
    assert.equal(await page.locator('.t.search').getAttribute('title'), search, lang);
    await shown(page);
    await page.click('.t[data-m="file"]');
    assert.ok((await rows(page)).includes(saveas), lang);
    await page.click('.t[data-m="go"]');
    assert.ok((await rows(page)).includes(pics), lang);
    await done(page);
  }
});
