// The dock's page on the test host, on a paused clock: the items in order with their icons and
// marks, the three edges with the solid rectangle reported for the drawn bar, the icon size,
// redrawing, sliding out and back, hover, start-up, names kept as text and every language.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { PNG, ITEMS, item, dockState, bandOf, startDock, openDock, emit, callsOf, forget, run, drawn, done } from './dock_harness.mjs';

let stop;
before(async () => { stop = await startDock(); });
after(async () => { await stop?.(); });

const rowBox = (page) => page.locator('#row').evaluate((el) => {
  const r = el.getBoundingClientRect();
  return [r.left, r.top, r.width, r.height];
});
const lastHit = async (page) => {
  const { x, y, w, h } = (await callsOf(page, 'dock_hit')).at(-1);
  return [x, y, w, h];
};
const dockHidden = (page) => page.locator('#dock').evaluate((el) => el.classList.contains('hidden'));

test('the items are drawn in order with their icons, tooltips, running dots and the active mark', async () => {
  const page = await openDock();
  assert.deepEqual(await drawn(page), [
    ['::start', 'Start'], ['::search', 'Search'], ['::quillbeam', 'Quillbeam', 'running'],
    ['C:\\Windows\\explorer.exe', 'File Explorer', 'running', 'active'], ['C:\\Apps\\notes.exe', 'Notes', 'running'],
    ['C:\\Apps\\idle.exe', 'Idle'], ['sep'], ['C:\\Users\\ana\\Downloads', 'Downloads'], ['shell:RecycleBinFolder', 'Recycle Bin'],
  ]);
  const dots = await page.locator('.it .dot').evaluateAll((els) => els.map((d) => [getComputedStyle(d).opacity, getComputedStyle(d).boxShadow !== 'none']));
  assert.deepEqual(dots.map(([o]) => o), ['0', '0', '1', '1', '1', '0', '0', '0']);
  assert.deepEqual(dots.map(([, glow]) => glow), [false, false, false, true, false, false, false, false]);

  // The core draws every icon but start and search, in the state's look; the page draws those two.
  assert.deepEqual(await callsOf(page, 'dock_icon'), ITEMS.filter((i) => !['start', 'search', 'sep'].includes(i.kind)).map((i) => ({ key: i.key, mac: true })));
  assert.deepEqual(await page.locator('.it img').evaluateAll((els) => els.map((e) => e.getAttribute('src'))), Array(6).fill(PNG));
  const drawings = () => page.locator('.it[data-key^="::s"] .ic svg').evaluateAll((els) => els.map((s) => ({
    tile: s.querySelectorAll('path').length, squares: [...s.querySelectorAll('rect')].map((r) => r.getAttribute('width')), lens: s.querySelectorAll('circle, line').length,
  })));
  assert.deepEqual(await drawings(), [{ tile: 1, squares: Array(9).fill('15'), lens: 0 }, { tile: 1, squares: [], lens: 2 }]);

  // Without the mac look (off, or glass icons on) the icons are the plain ones; each look's
  // answers are asked for once.
  const plain = [{ tile: 0, squares: Array(9).fill('22'), lens: 0 }, { tile: 0, squares: [], lens: 2 }];
  for (const [look, asked] of [[{ mac: false }, 6], [{}, 0], [{ glassIcons: true }, 0]]) {
    await forget(page);
    await emit(page, 'dock:state', dockState(look));
    assert.deepEqual(await callsOf(page, 'dock_icon'), ITEMS.slice(2).filter((i) => i.kind !== 'sep').map((i) => ({ key: i.key, mac: false })).slice(0, asked), JSON.stringify(look));
    if (asked || look.glassIcons) assert.deepEqual(await drawings(), plain, JSON.stringify(look));
  }
  await done(page);
});

test('on each edge the bar sits centred 8 pixels from it and the reported rectangle is the drawn bar', async () => {
  // position, the row's box [x, y, w, h], the reported rectangle: 8 items of 52 + 6 and a separator of 13, padding 8
  const EDGES = [
    ['bottom', [393.5, 304, 493, 68], [393.5, 304, 493, 76]],
    ['left', [8, 153.5, 68, 493], [0, 153.5, 76, 493]],
    ['right', [304, 153.5, 68, 493], [304, 153.5, 76, 493]],
    ['Left', [393.5, 304, 493, 68], [393.5, 304, 493, 76]],
  ];
  for (const [position, row, hit] of EDGES) {
    const page = await openDock({ state: dockState({ position }) });
    const classes = await page.evaluate(() => document.body.className.split(' ').filter((c) => c === 'vert' || c.startsWith('pos-')).sort());
    assert.deepEqual(classes, { bottom: ['pos-bottom'], left: ['pos-left', 'vert'], right: ['pos-right', 'vert'], Left: [] }[position]);
    assert.deepEqual(await lastHit(page), hit, `${position}: reported while the dock is still out of view`);
    await emit(page, 'dock:visible', true);
    await until(async () => JSON.stringify(await rowBox(page)) === JSON.stringify(row), `${position}: the row at rest at ${row}`);
    await run(page, 360);
    assert.deepEqual(await lastHit(page), hit, `${position}: reported again once shown`);
    // Each icon is s x s, the first one 3 pixels inside the row's padding.
    const first = await page.locator('.it').first().evaluate((el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
    const vert = position === 'left' || position === 'right';
    assert.deepEqual(first, vert ? [row[0] + 8, row[1] + 11, 52, 52] : [row[0] + 11, row[1] + 8, 52, 52], position);
    await done(page);
  }
});

test('the core repeating dock:visible true while the bar rests sends nothing; shown again, the bar reports once', async () => {
  const page = await openDock();
  await emit(page, 'dock:visible', true);
  await until(async () => (await rowBox(page))[1] === 304, 'the row at rest');
  await run(page, 360);
  const hit = await lastHit(page);
  // A listener after the page's own: it has seen each repeat once this one has.
  await page.evaluate(() => { window.repeats = 0; return window.__SHELL__.event.listen('dock:visible', () => { window.repeats += 1; }); });
  let repeats = 0;
  const repeat = async (visible) => {
    await emit(page, 'dock:visible', visible);
    repeats += 1;
    await until(() => page.evaluate((n) => window.repeats === n, repeats), 'the repeat taken');
  };
  const sent = async () => (await callsOf(page, 'dock_hit')).map(({ x, y, w, h }) => [x, y, w, h].map(Math.round));
  // Wherever the page's once-a-second report falls against the repeat, the rectangle is unchanged.
  for (const offset of [0, 250, 500, 750]) {
    await run(page, offset);
    await forget(page);
    await repeat(true);
    await run(page, 1000);
    assert.deepEqual(await sent(), [], `${offset} ms`);
  }
  // Tucked away and shown again: the rectangle is sent once the bar has slid in, though unchanged.
  await repeat(false);
  await run(page, 1000);
  await forget(page);
  await repeat(true);
  await run(page, 1000);
  assert.deepEqual(await sent(), [hit.map(Math.round)]);
  await done(page);
});

test('the icon size is the set size unless the row with room to magnify would not fit', async () => {
  const page = await openDock();
  await emit(page, 'dock:visible', true);
  // icons, separators, size, magnify, magLevel, window length, icon size
  const SIZES = [
    [8, 1, 52, true, 1.8, 1280, 52],
    [20, 1, 52, true, 1.8, 1280, 49],
    [24, 1, 52, true, 1.8, 1280, 41],
    [24, 1, 52, false, 1.8, 1280, 44],
    [24, 1, 52, true, 3, 1280, 38],
    [24, 1, 52, true, 0, 1280, 41],
    [24, 1, 52, true, null, 1280, 41],
    [8, 1, 96, true, 1.8, 800, 68],
    [60, 2, 52, true, 1.8, 800, 20],
  ];
  const got = await page.evaluate(async (cases) => {
    const { iconSize } = await import('./dock/state.js');
    return cases.map(([n, k, size, magnify, magLevel, len]) => {
      const items = [...Array(n).fill({ kind: 'app' }), ...Array(k).fill({ kind: 'sep' })];
      return iconSize({ items, size, magnify, magLevel }, len);
    });
  }, SIZES);
  assert.deepEqual(got, SIZES.map((c) => c[6]));

  const many = Array.from({ length: 24 }, (_, i) => item('C:\\Apps\\a' + i + '.exe', 'App ' + i, 'app', 'pinned'));
  await emit(page, 'dock:state', dockState({ items: [...many, item('sep', '', 'sep', 'pinned', 'fixed')] }));
  assert.equal(await page.locator('.it').first().evaluate((el) => el.getBoundingClientRect().width), 41);
  const [, , w] = await lastHit(page);
  assert.equal(w, 16 + 24 * 47 + 13, 'the rectangle follows the smaller row');
  // A wider window (another resolution) has room for the set size.
  await page.setViewportSize({ width: 1600, height: 380 });
  await until(async () => (await lastHit(page))[2] === 16 + 24 * 58 + 13, 'the rectangle of the row at size 52');
  const near = (r) => r.map((v) => Math.round(v * 100) / 100);  // the slide may leave a trace of a pixel
  await until(async () => JSON.stringify(near(await lastHit(page))) === JSON.stringify([(1600 - 1421) / 2, 304, 1421, 76]), 'the rectangle settled');
  await done(page);
});

test('a new state redraws in its order, keeps the elements and icons of the items that stay', async () => {
  const page = await openDock();
  await emit(page, 'dock:visible', true);
  await page.locator('.it').evaluateAll((els) => els.forEach((el) => { el.dataset.seen = '1'; }));
  await forget(page);
  const next = [ITEMS[0], ITEMS[1], ITEMS[2], item('C:\\Apps\\paint.exe', 'Paint', 'app', 'running', 'active'),
    { ...ITEMS[3], active: false, running: false }, ITEMS[6], ITEMS[8],
    item('shell:RecycleBinFolder', 'Recycle Bin', 'trash', 'pinned')];
  await emit(page, 'dock:state', dockState({ items: next }));
  assert.deepEqual(await drawn(page), [
    ['::start', 'Start'], ['::search', 'Search'], ['::quillbeam', 'Quillbeam', 'running'], ['C:\\Apps\\paint.exe', 'Paint', 'running', 'active'],
    ['C:\\Windows\\explorer.exe', 'File Explorer'], ['sep'], ['shell:RecycleBinFolder', 'Recycle Bin'], ['shell:RecycleBinFolder', 'Recycle Bin'],
  ]);
  assert.deepEqual(await page.locator('.it').evaluateAll((els) => els.map((el) => el.dataset.seen === '1')), [true, true, true, false, true, true, false]);
  assert.deepEqual(await callsOf(page, 'dock_icon'), [{ key: 'C:\\Apps\\paint.exe', mac: true }],
    'only the new item asks; a second Recycle Bin takes the cached picture');
  assert.equal(await page.locator('.it img').count(), 5);
  const [, , w] = await lastHit(page);
  assert.equal(w, 16 + 7 * 58 + 13, 'the rectangle follows the new row');

  // Nothing that cannot be read as a dock state changes what is drawn.
  for (const bad of [null, 'items', 7]) await emit(page, 'dock:state', bad);
  assert.equal((await drawn(page)).length, 8);
  await done(page);
});

test('dock:visible slides the bar out of view and back; dock:hover false puts the tooltips away', async () => {
  for (const position of ['bottom', 'left', 'right']) {
    const page = await openDock({ state: dockState({ position }) });
    const out = (r, w, h) => ({ bottom: r.top >= h, left: r.right <= 0, right: r.left >= w })[position];
    const box = () => page.locator('#row').evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { r: { top: r.top, left: r.left, right: r.right }, w: innerWidth, h: innerHeight, o: getComputedStyle(document.getElementById('dock')).opacity };
    });
    // The side is known once the state is drawn: the hidden bar may still be sliding to that side's edge.
    let b;
    await until(async () => { b = await box(); return out(b.r, b.w, b.h) && b.o === '0'; }, `${position}: out of view at load`);
    await emit(page, 'dock:visible', true);
    assert.equal(await dockHidden(page), false);
    await until(async () => { b = await box(); return !out(b.r, b.w, b.h) && b.o === '1'; }, `${position}: slid in`);
    await emit(page, 'dock:visible', false);
    assert.equal(await dockHidden(page), true);
    await until(async () => { b = await box(); return out(b.r, b.w, b.h) && b.o === '0'; }, `${position}: slid out`);
    await done(page);
  }

  const page = await openDock();
  await emit(page, 'dock:visible', true);
  const tip = page.locator('.it[data-key="::search"] .tip');
  const shown = () => tip.evaluate((el) => getComputedStyle(el).opacity);
  await until(async () => (await rowBox(page))[1] === 304, 'the row at rest');
  await page.locator('.it[data-key="::search"]').hover();
  await run(page, 500);
  await until(async () => (await shown()) === '1', 'the tooltip on hover, once the icon has grown');
  await emit(page, 'dock:hover', true);
  await emit(page, 'dock:hover', false);
  await until(async () => (await shown()) === '0', 'the tooltip gone on dock:hover false');
  await done(page);
});

test('start-up: a state sent while dock_state is pending wins; without either the default state is drawn', async () => {
  const page = await openDock({ fakes: { dock_state: { hold: true } } });
  assert.deepEqual(await drawn(page), [], 'nothing drawn before the first state');
  await emit(page, 'dock:state', dockState({ items: ITEMS.slice(0, 2) }));
  await page.evaluate((st) => window.held.find((h) => h.cmd === 'dock_state').resolve(st), dockState());
  assert.deepEqual((await drawn(page)).map(([k]) => k), ['::start', '::search']);
  await done(page);

  const failed = await openDock({ fakes: { dock_state: { error: 'no' }, dock_hit: { error: 'no' } } });
  assert.deepEqual(await drawn(failed), []);
  await emit(failed, 'dock:state', dockState());
  assert.equal((await drawn(failed)).length, 9);
  await done(failed);
});

test('names and keys from outside stay text; a missing icon is a letter tile asked for again 8 times', async () => {
  const NAME = '<img src=x onerror="window.pwned=1">';
  const KEY = 'C:\\Apps\\"><b id=k>x</b>.exe';
  const items = [item(KEY, NAME, 'app', 'running'), item('D:\\Tools\\zed.EXE', '', 'app'), item('C:\\Apps\\ok.exe', 'Ok', 'app')];
  const page = await openDock({ state: dockState({ items }), fakes: { dock_icon: { error: 'sin icono' } } });
  assert.deepEqual((await drawn(page)).map(([k, t]) => [k, t]), [[KEY, NAME], ['D:\\Tools\\zed.EXE', ''], ['C:\\Apps\\ok.exe', 'Ok']]);
  assert.equal(await page.locator('#row img, #row b, #k').count(), 0);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  const tiles = () => page.locator('.it .ic').evaluateAll((els) => els.map((el) => [el.querySelector('text')?.textContent, el.querySelector('rect')?.getAttribute('fill')]));
  // The letter is the first of the name (else of the key's file name without .exe), markup signs as "?".
  const first = await tiles();
  assert.deepEqual(first.map(([t]) => t), ['?', 'Z', 'O']);
  assert.match(first[0][1], /^hsl\(\d+, 45%, 42%\)$/);
  assert.notEqual(first[1][1], first[2][1]);

  const asked = async () => (await callsOf(page, 'dock_icon')).filter((a) => a.key === 'C:\\Apps\\ok.exe').length;
  assert.equal(await asked(), 1);
  await run(page, 3999);
  assert.equal(await asked(), 1);
  await run(page, 1);
  assert.equal(await asked(), 2);
  await run(page, 60000);
  assert.equal(await asked(), 9, 'the first request and 8 more');
  // A picture that comes later replaces the tile.
  await page.evaluate((png) => {
    const inv = window.__SHELL__.core.invoke;
    window.__SHELL__.core.invoke = (cmd, args) => (cmd === 'dock_icon' ? Promise.resolve(png) : inv(cmd, args));
  }, PNG);
  await emit(page, 'dock:state', dockState({ items, mac: false }));
  assert.equal(await page.locator('.it img').count(), 3);
  await done(page);
});

test('the page is in the language of the core, with the names the core gives', async () => {
  const NAMES = { en: ['Start', 'Search'], es: ['Inicio', 'Buscar'], fr: ['Démarrer', 'Rechercher'] };
  for (const [lang, names] of Object.entries(NAMES)) {
    const items = [item('::start', names[0], 'start', 'pinned', 'fixed'), item('::search', names[1], 'search', 'pinned', 'fixed')];
    const page = await openDock({ lang, state: dockState({ items }) });
    assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
    assert.deepEqual((await drawn(page)).map(([, t]) => t), names);
    await done(page);
  }
});
