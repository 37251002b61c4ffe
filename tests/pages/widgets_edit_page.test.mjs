// The widget editor on the test host with the core's commands faked and a paused clock: dragging
// and sizing cards on the grid, the gallery and a kind's settings dialog, Escape, Done with the
// layout and the grid flag, and the language changes without a reload.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startWithWindow, fakeCommands, until } from './harness.mjs';

const W = 1920;
const H = 1080;
let host, browser, stop;
before(async () => {
  ({ host, browser, stop } = await startWithWindow({ label: 'wedit', page: 'widgets_edit.html', width: W, height: H, transparent: true }));
});
after(async () => { await stop?.(); });

// The left and top edges of cell (c, r) on a full-HD page, as fractions.
const cellX = (c) => (131 + c * 186) / W;
const cellY = (r) => (64 + r * 186) / H;
const item = (id, kind, x, y, extra) => ({ id, kind, x, y, size: 's', text: null, tz: null, opts: null, ...extra });

async function openEditor(cfg, { lang = 'en', viewport = { width: W, height: H }, hold = false } = {}) {
  const ctx = await browser.newContext({ viewport });
  await fakeCommands(ctx, {
    get_lang: lang, get_state: hold ? { hold: true } : { config: cfg }, widgets_save: null, widgets_hit: null,
    battery_state: null, media_now: null,
  });
  await ctx.clock.install({ time: new Date(2025, 2, 10, 9, 41).getTime() });
  await ctx.clock.pauseAt(new Date(2025, 2, 10, 9, 41, 1).getTime());
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(await host.windowUrl('wedit'));
  await until(() => page.evaluate((l) => window.I18N.lang === l && window.calls.some(([c]) => c === 'get_state'), lang), 'the start');
  if (!hold) await until(() => page.evaluate(() => document.getElementById('kinds').childElementCount > 0), 'the gallery');
  return page;
}

const callsOf = (page, name) => page.evaluate((n) => window.calls.filter(([c]) => c === n).map(([, a]) => a), name);
const cards = (page) => page.locator('#widgets .w').evaluateAll((els) => els.map((el) => [el.className, parseFloat(el.style.left), parseFloat(el.style.top)]));
const texts = (page, sel) => page.locator(sel).evaluateAll((els) => els.map((el) => el.textContent));
const dialogOpen = (page) => page.locator('#cfg').evaluate((el) => !el.hidden);
// Drags with the mouse from the middle of the card `id` by (dx, dy).
async function drag(page, id, dx, dy) {
  const box = await page.locator(`.w[data-id="${id}"]`).boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y + dy / 2, { steps: 3 });
  await page.mouse.move(x + dx, y + dy, { steps: 3 });
  await page.mouse.up();
}
async function done(page) {
  assert.deepEqual(page.errors, []);
  assert.deepEqual(await callsOf(page, 'widgets_hit'), [], 'the editor reports no zones');
  await page.context().close();
}

test('sizes and drags snap to the nearest free cell; Done stores the layout, with kinds it does not draw', async () => {
  const gizmo = item('g', 'gizmo', cellX(4), cellY(3));
  const page = await openEditor({ widgetsGrid: true, widgetLayout: [item('k', 'clock', cellX(0), cellY(0)), item('c', 'calendar', cellX(8), cellY(0)), gizmo] });
  assert.equal(await page.locator('.gcell').count(), 9 * 4 - 2, 'the free cells outlined');
  assert.deepEqual(await cards(page), [['w clock s', 131, 64], ['w cal s', 131 + 8 * 186, 64]]);
  assert.deepEqual(await texts(page, '.w[data-id="k"] .wsz span'), ['S', 'M', 'L']);
  assert.equal(await page.locator('.w[data-id="k"] .wsz .on').textContent(), 'S');
  assert.equal(await page.locator('.wcfg').count(), 0, 'no settings button on kinds without options');

  // A medium calendar no longer fits in the last column: it moves one cell left.
  await page.click('.w[data-id="c"] [data-size="m"]');
  assert.deepEqual((await cards(page))[1], ['w cal m', 131 + 7 * 186, 64]);
  // The clock dropped onto the calendar goes to the nearest free cell, under it.
  await drag(page, 'k', 8 * 186, 0);
  assert.deepEqual((await cards(page))[0], ['w clock s', 131 + 8 * 186, 64 + 186]);

  await page.click('#done');
  const [saved] = await callsOf(page, 'widgets_save');
  assert.deepEqual(saved, { grid: true, layout: [
    item('k', 'clock', cellX(8), cellY(1)), item('c', 'calendar', cellX(7), cellY(0), { size: 'm' }), gizmo,
  ] });
  await done(page);
});

test('with every cell taken a card stays clamped to the grid, overlapping', async () => {
  // 560 x 560: a 2 x 2 grid starting at (102, 64).
  const page = await openEditor({ widgetLayout: [
    item('a', 'clock', 102 / 560, 64 / 560), item('b', 'calendar', 288 / 560, 64 / 560),
    item('c', 'battery', 102 / 560, 250 / 560), item('d', 'music', 288 / 560, 250 / 560, { size: 's' }),
  ] }, { viewport: { width: 560, height: 560 } });
  assert.equal(await page.locator('.gcell').count(), 0);
  await page.click('#kinds [data-group="Básicos"]');
  await page.click('#panel [data-kind="clock"]');
  const added = await page.evaluate(() => window.QuillbeamWidgets.layout().at(-1).id);
  assert.deepEqual((await cards(page)).at(-1), ['w clock s', 288, 64], 'added in the middle, on the nearest cell in range');
  await drag(page, added, 180, 380);
  assert.deepEqual((await cards(page)).at(-1), ['w clock s', 288, 250], 'dragged past the corner, back on the last cell');
  await done(page);
});

test('a kind with options: its dialog on adding, secret fields hidden, loaded once; Escape closes the dialog first, then the editor', async () => {
  const page = await openEditor(null, { hold: true });
  await page.evaluate(() => {
    window.loads = [];
    window.QuillbeamWidgets.register('probe', {
      name: 'Sonda', group: 'Pruebas', every: 5000,
      fields: [
        { k: 'sym', label: 'Moneda', def: 'BTC' },
        { k: 'svc', label: 'Servicio', def: 'stripe', options: [['stripe', 'Stripe'], ['polar', 'Polar']] },
        { k: 'key', label: 'Clave', secret: true },
      ],
      load: (it, ctx) => { window.loads.push([it.opts, ctx.edit]); return it.opts.sym; },
      render: (it, data, ctx) => `<em>${ctx.esc(data ?? '')}</em>`,
    });
    window.held[0].resolve({ config: { widgets: [], widgetLayout: [] } });
  });
  // The base kinds first, the catalogue's groups, then the one registered here.
  await until(() => page.evaluate(() => document.getElementById('kinds').lastElementChild?.dataset.group === 'Pruebas'), 'the gallery');
  const groups = await texts(page, '#kinds button');
  assert.deepEqual([groups[0], groups.at(-1)], ['Basics', 'Pruebas']);
  await page.click('#kinds [data-group="Básicos"]');
  assert.deepEqual(await texts(page, '#panel button'), ['Clock', 'Calendar', 'Weather', 'Battery', 'Music', 'Notes', 'World clock']);
  await page.click('#kinds [data-group="Pruebas"]');
  assert.deepEqual(await texts(page, '#panel button'), ['Sonda'], 'one group open at a time');
  await page.click('#kinds [data-group="Pruebas"]');
  assert.equal(await page.locator('#panel').isHidden(), true, 'pressed again, it closes');

  await page.click('#kinds [data-group="Básicos"]');
  await page.click('#panel [data-kind="clock"]');
  assert.equal(await dialogOpen(page), false, 'a clock has no options');
  assert.equal(await page.locator('#panel').isHidden(), true);
  await page.click('#kinds [data-group="Pruebas"]');
  await page.click('#panel [data-kind="probe"]');
  assert.equal(await dialogOpen(page), true);
  assert.equal(await page.locator('#cfg-t').textContent(), 'Sonda');
  const fields = () => page.locator('#cfg-f [data-k]').evaluateAll((els) => els.map((e) => [e.dataset.k, e.type, e.value, e.getAttribute('autocomplete')]));
  assert.deepEqual(await fields(), [['sym', 'text', 'BTC', 'off'], ['svc', 'select-one', 'stripe', null], ['key', 'password', '', 'off']]);
  await page.selectOption('#cfg-f [data-k="svc"]', 'polar');
  await page.fill('#cfg-f [data-k="key"]', '  sk_live_1  ');
  await page.click('#cfg-ok');
  assert.equal(await dialogOpen(page), false);
  await page.clock.runFor(15000);
  assert.deepEqual(await page.evaluate(() => window.loads), [
    [{ sym: 'BTC', svc: 'stripe', key: '' }, true], [{ sym: 'BTC', svc: 'polar', key: 'sk_live_1' }, true],
  ], 'loaded on adding and on saving its settings, never on a timer');
  assert.deepEqual(await callsOf(page, 'widgets_save'), [], 'nothing stored before Done');

  await page.click('.w.probe .wcfg');
  assert.deepEqual((await fields()).map((f) => f[2]), ['BTC', 'polar', 'sk_live_1']);
  await page.keyboard.press('Escape');
  assert.equal(await dialogOpen(page), false);
  assert.deepEqual(await callsOf(page, 'widgets_save'), []);
  await page.click('#done');
  const [saved] = await callsOf(page, 'widgets_save');
  assert.deepEqual(saved.layout.map((it) => [it.kind, it.opts]), [['clock', null], ['probe', { sym: 'BTC', svc: 'polar', key: 'sk_live_1' }]]);
  await page.keyboard.press('Escape');
  assert.deepEqual((await callsOf(page, 'widgets_save'))[1], { layout: null, grid: null });
  await done(page);
});

test('without the stored settings Done only closes the editor, never storing an empty layout', async () => {
  const page = await openEditor(null, { hold: true });
  await page.evaluate(() => window.held[0].reject('sin conexión'));
  await until(() => page.evaluate(() => document.getElementById('kinds').childElementCount > 0), 'the gallery');
  await page.click('#done');
  assert.deepEqual(await callsOf(page, 'widgets_save'), [{ layout: null, grid: null }]);
  await done(page);
});

test('notes keep their text and focus through redraws; removing every card stores an empty layout; off the grid a card stays where it is dropped', async () => {
  const page = await openEditor({ widgetsGrid: true, widgetLayout: [item('k', 'clock', cellX(0), cellY(0)), item('n', 'notes', cellX(1), cellY(0), { text: 'old' })] });
  await page.fill('textarea[data-note]', 'buy <b>milk</b>');
  await page.clock.runFor(20000);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.note), '', 'still typing');
  await page.click('.w[data-id="k"] .wdel');
  assert.deepEqual((await page.evaluate(() => window.QuillbeamWidgets.layout())).map((it) => [it.id, it.text]), [['n', 'buy <b>milk</b>']]);
  await page.click('.w[data-id="n"] .wdel');
  assert.equal(await page.locator('#widgets .w').count(), 0);
  await page.click('#done');
  assert.deepEqual(await callsOf(page, 'widgets_save'), [{ layout: [], grid: true }]);

  await page.click('#reset');
  assert.deepEqual((await cards(page)).map(([c, x, y]) => [c, (x - 131) / 186, (y - 64) / 186]),
    [['w clock s', 7, 0], ['w cal s', 8, 0], ['w weather s', 7, 1], ['w bat s', 8, 1], ['w music m', 7, 2]]);
  assert.equal(await page.locator('#grid').textContent(), 'Grid: yes');
  await page.click('#grid');
  assert.equal(await page.locator('#grid').textContent(), 'Grid: no');
  assert.equal(await page.locator('.gcell').count(), 0);
  const clock = await page.evaluate(() => window.QuillbeamWidgets.layout()[0].id);
  await drag(page, clock, -300, 200);
  await page.click('#done');
  const saved = (await callsOf(page, 'widgets_save'))[1];
  assert.equal(saved.grid, false);
  assert.deepEqual([saved.layout[0].x, saved.layout[0].y], [(131 + 7 * 186 - 300) / W, (64 + 200) / H]);
  await done(page);
});

test('the editor follows a language change without reloading', async () => {
  const page = await openEditor({ widgetLayout: [item('w', 'world', cellX(0), cellY(0), { tz: 'Asia/Tokyo' })] }, { lang: 'es' });
  await page.evaluate(() => { window.stayed = true; });
  const fixed = () => Promise.all(['#tip', '#gallery .label', '#kinds button >> nth=0', '#kinds button >> nth=1', '#grid', '#reset', '#done', '.w.world em', '.w.world option:checked']
    .map((s) => page.locator(s).textContent()));
  assert.deepEqual((await fixed()).slice(1), ['Añadir:', 'Básicos', 'Sistema', 'Cuadrícula: sí', 'Restablecer', 'Listo', 'HORA MUNDIAL', 'Tokio']);
  for (const [lang, want] of [
    ['en', ['Add:', 'Basics', 'System', 'Grid: yes', 'Reset', 'Done', 'WORLD CLOCK', 'Tokyo']],
    ['fr', ['Ajouter\u00a0:', 'Essentiels', 'Système', 'Grille\u00a0: oui', 'Réinitialiser', 'Terminé', 'HEURE MONDIALE', 'Tokyo']],
  ]) {
    await page.evaluate((l) => window.realInvoke('emit_to', { label: 'wedit', event: 'tovask:lang', payload: l }), lang);
    await until(() => page.evaluate((l) => window.I18N.lang === l, lang), lang);
    assert.deepEqual((await fixed()).slice(1), want, lang);
  }
  assert.ok((await page.locator('#tip').textContent()).startsWith('Glissez pour déplacer'));
  await page.selectOption('.w.world select', 'Europe/Paris');
  assert.equal(await page.evaluate(() => window.QuillbeamWidgets.layout()[0].tz), 'Europe/Paris');
  assert.equal(await page.evaluate(() => window.stayed), true, 'not reloaded');
  await done(page);
});
