// The dock's context menu on the test host: its entries by the item's kind and state, what they
// call, where it opens, the solid rectangle that takes it in, and how it closes; then the glass
// look that follows the settings.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { ITEMS, item, dockState, startDock, openDock, emit, callsOf, forget, done, showDock, lastHit, boxOf, itemSel } from './dock_harness.mjs';

let stop;
before(async () => { stop = await startDock(); });
after(async () => { await stop?.(); });

const APPS = 'shell:AppsFolder\\Contoso.Mail_x1!App';
const STATE = dockState({ items: [...ITEMS.slice(0, 6), item(APPS, 'Mail', 'app', 'running'), ...ITEMS.slice(6)] });

const entries = (page) => page.locator('#menu > *').evaluateAll((els) => els.map((el) => (el.classList.contains('ms') ? '—'
  : el.classList.contains('mt') ? `[${el.textContent}]` : `${el.textContent}:${el.dataset.action}`)));
const menuOpen = (page) => page.locator('#menu').evaluate((el) => !el.hidden && document.body.classList.contains('menu-open'));
const rightClick = async (page, key) => {
  const b = await boxOf(page, itemSel(key));
  await page.mouse.click(b.x, b.y, { button: 'right' });
};

test('the menu of each kind of item has its entries, in order', async () => {
  const page = await openDock({ state: STATE });
  await showDock(page);
  const tail = ['—', 'Turn off auto-hide:autohide', 'Dock Settings…:settings'];
  const CASES = [
    ['::start', ['[Start]', 'Windows Start menu:winstart']],
    ['::search', ['[Search]']],
    ['::quillbeam', ['[Quillbeam]', 'Open:open', '—', 'Quit:close']],
    ['C:\\Windows\\explorer.exe', ['[File Explorer]', 'New Window:new', 'Remove from Dock:unpin', 'Show in Explorer:reveal', '—', 'Quit:close']],
    ['C:\\Apps\\notes.exe', ['[Notes]', 'New Window:new', 'Keep in Dock:pin', 'Show in Explorer:reveal', '—', 'Quit:close']],
    ['C:\\Apps\\idle.exe', ['[Idle]', 'Remove from Dock:unpin', 'Show in Explorer:reveal']],
    [APPS, ['[Mail]', 'New Window:new', 'Keep in Dock:pin', '—', 'Quit:close']],
    ['C:\\Users\\ana\\Downloads', ['[Downloads]', 'Open:open', 'Show in Explorer:reveal']],
    ['shell:RecycleBinFolder', ['[Recycle Bin]', 'Open:open']],
  ];
  for (const [key, head] of CASES) {
    await rightClick(page, key);
    assert.deepEqual(await entries(page), [...head, ...tail], key);
  }
  // Away from any item only the dock's own entries; auto-hide turned off offers to turn it on.
  await page.mouse.click(60, 200, { button: 'right' });
  assert.deepEqual(await entries(page), tail.slice(1));
  await emit(page, 'dock:state', { ...STATE, autohide: 'never' });
  await page.mouse.click(60, 200, { button: 'right' });
  assert.deepEqual(await entries(page), ['Turn on auto-hide:autohide', 'Dock Settings…:settings']);
  await done(page);
});

test('an entry calls its command and closes the menu; a press elsewhere or the dock going away closes it too', async () => {
  const page = await openDock({ fakes: { dock_click: true, dock_menu: null } });
  await showDock(page);
  // key (null: away from any item), action, the call
  const CASES = [
    ['C:\\Users\\ana\\Downloads', 'open', ['dock_click', { key: 'C:\\Users\\ana\\Downloads' }]],
    ['C:\\Apps\\notes.exe', 'close', ['dock_menu', { key: 'C:\\Apps\\notes.exe', action: 'close' }]],
    ['::start', 'winstart', ['dock_menu', { key: '::start', action: 'winstart' }]],
    [null, 'settings', ['dock_menu', { key: '', action: 'settings' }]],
  ];
  for (const [key, action, [cmd, args]] of CASES) {
    if (key) await rightClick(page, key);
    else await page.mouse.click(60, 200, { button: 'right' });
    await forget(page);
    await page.locator(`#menu .mi[data-action="${action}"]`).click();
    await until(async () => (await callsOf(page, cmd)).length === 1, `${action} called`);
    assert.deepEqual(await callsOf(page, cmd), [args]);
    assert.equal(await menuOpen(page), false);
  }
  for (const close of [
    () => page.mouse.click(60, 100),
    () => emit(page, 'dock:visible', false),
    () => emit(page, 'dock:hover', false),
  ]) {
    await showDock(page);
    await rightClick(page, '::quillbeam');
    assert.equal(await menuOpen(page), true);
    await close();
    assert.equal(await menuOpen(page), false, close.toString());
  }
  // dock:hover false leaves it open while the cursor is on it.
  await rightClick(page, '::quillbeam');
  await page.locator('#menu .mt').hover();
  await emit(page, 'dock:hover', false);
  assert.equal(await menuOpen(page), true);
  await done(page);
});

test('the menu opens beside the item inside the window, and the reported rectangle takes it in', async () => {
  for (const position of ['bottom', 'left', 'right']) {
    const page = await openDock({ state: dockState({ position }) });
    await showDock(page);
    for (const key of ['::start', 'C:\\Apps\\notes.exe', 'shell:RecycleBinFolder']) {
      const it = await boxOf(page, itemSel(key));
      await page.mouse.click(it.x, it.y, { button: 'right' });
      const m = await boxOf(page, '#menu');
      const row = await boxOf(page, '#row');
      const W = position === 'bottom' ? 1280 : 380;
      const H = position === 'bottom' ? 380 : 800;
      assert.ok(m.width >= 190, 'at least 190 pixels wide');
      if (position === 'bottom') {
        assert.equal(m.bottom, it.top - 12, `${key}: 12 pixels above the item`);
        assert.ok(Math.abs(m.x - it.x) < 0.01 || m.left === 8 || m.right === W - 8, `${key}: centred on the item or kept inside`);
      } else {
        assert.ok(Math.abs(m.y - it.y) < 0.01 || m.top === 8 || m.bottom === H - 8, `${key} ${position}: centred on the item`);
        if (position === 'left') assert.equal(m.left, row.right + 12);
        else assert.equal(m.right, row.left - 12);
      }
      const [x, y, w, h] = await lastHit(page);
      assert.ok(x <= m.left && y <= m.top && x + w >= m.right && y + h >= m.bottom, `${key} ${position}: the menu inside the reported rectangle`);
    }
    // Closed, the rectangle is the dock's again, with the hover margin (the cursor is on the page).
    await page.mouse.click(1, 1);
    const r = await boxOf(page, '#row');
    const e = 52 * 0.8 + 30;
    const want = { bottom: [r.left, r.top - e, r.width, 380 - r.top + e], left: [0, r.top, r.right + e, r.height], right: [r.left - e, r.top, 380 - r.left + e, r.height] }[position];
    assert.deepEqual(await lastHit(page), want, position);
    await done(page);
  }
});

test('the menu is in the page language and shows names with markup as text', async () => {
  const NAME = '<b id="x">Evil</b><img src=x onerror="window.pwned=1">';
  const state = dockState({ items: [item('C:\\Apps\\evil.exe', NAME, 'app', 'running')] });
  for (const [lang, want] of [['es', ['Nueva ventana', 'Mantener en el Dock', 'Mostrar en el Explorador', 'Salir', 'Desactivar ocultación automática', 'Ajustes del Dock…']],
    ['fr', ['Nouvelle fenêtre', 'Garder dans le Dock', "Afficher dans l'Explorateur", 'Quitter', 'Désactiver le masquage automatique', 'Réglages du Dock…']]]) {
    const page = await openDock({ lang, state });
    await showDock(page);
    await rightClick(page, 'C:\\Apps\\evil.exe');
    assert.deepEqual((await entries(page)).filter((e) => e.includes(':') && !e.startsWith('[')).map((e) => e.replace(/:[a-z]+$/, '')), want, lang);
    assert.equal(await page.locator('#menu .mt').textContent(), NAME);
    assert.equal(await page.locator('#menu b, #menu img, #x').count(), 0);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    await done(page);
  }
});

test('the glass look follows the settings: the root class and --gl, and the shelf made of glass', async () => {
  const page = await openDock({ fakes: { get_state: { config: { glass: true, glassLevel: 0.2 } } } });
  const look = () => page.evaluate(() => ({
    glass: document.documentElement.classList.contains('glass'),
    gl: document.documentElement.style.getPropertyValue('--gl'),
    blur: getComputedStyle(document.querySelector('.shelf')).backdropFilter.includes('blur'),
  }));
  await until(async () => (await look()).glass, 'the glass look from get_state');
  assert.deepEqual(await look(), { glass: true, gl: '0.2', blur: true });
  // config, what the page shows
  const CASES = [
    [{ glass: false, glassLevel: 0.9 }, { glass: false, gl: '0.9', blur: false }],
    [{ glass: true, glassLevel: null }, { glass: true, gl: '0.5', blur: true }],
    [{ glass: true }, { glass: true, gl: '0.5', blur: true }],
    [{ glass: 'yes', glassLevel: 1 }, { glass: false, gl: '1', blur: false }],
  ];
  for (const [cfg, want] of CASES) {
    await emit(page, 'tovask:config', cfg);
    assert.deepEqual(await look(), want, JSON.stringify(cfg));
  }
  await done(page);
});

test('tints and glass icons set the body classes and the tint colour', async () => {
  const page = await openDock();
  const classes = () => page.evaluate(() => ({
    cls: document.body.className.split(' ').filter((c) => c.startsWith('tint-') || c === 'glassicons').sort(),
    tint: document.body.style.getPropertyValue('--tint'),
  }));
  // state, classes, --tint
  const CASES = [
    [{}, ['tint-auto'], ''],
    [{ tint: 'dark' }, ['tint-dark'], ''],
    [{ tint: 'wall', tintColor: '#336699' }, ['tint-wall'], '#336699'],
    [{ tint: 'light', tintColor: '' }, ['tint-light'], '#336699'],
    [{ tint: '', glassIcons: true }, ['glassicons', 'tint-auto'], '#336699'],
    [{ tint: 'purple' }, [], '#336699'],
  ];
  for (const [over, cls, tint] of CASES) {
    await emit(page, 'dock:state', dockState(over));
    assert.deepEqual(await classes(), { cls, tint }, JSON.stringify(over));
  }
  // A glass icon's picture sits at 68 % in the middle of its tile, and the tile where the icon is.
  await emit(page, 'dock:state', dockState({ glassIcons: true }));
  const [it, ic, pic] = await Promise.all(['', ' .ic', ' .ic > *'].map((sub) => boxOf(page, itemSel('C:\\Apps\\notes.exe') + sub)));
  assert.deepEqual([ic.left, ic.top, ic.width], [it.left, it.top, it.width]);
  assert.ok(Math.abs(pic.width - 0.68 * it.width) < 0.5 && Math.abs(pic.x - it.x) < 0.5 && Math.abs(pic.y - it.y) < 0.5, JSON.stringify({ it, pic }));
  await done(page);
});
