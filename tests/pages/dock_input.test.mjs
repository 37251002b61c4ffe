// The dock's page under the mouse and dragged files, on a paused clock: the cosine zoom and its
// settling, the size cap, tooltips by scale, the solid rectangle while hovering and dragging,
// clicks with the bounce, dragging pins to reorder or unpin (and what never moves), and file
// drops with their targets and hints.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { ITEMS, item, dockState, startDock, openDock, emit, callsOf, forget, run, done, showDock, lastHit, boxOf, itemSel } from './dock_harness.mjs';

let stop;
before(async () => { stop = await startDock(); });
after(async () => { await stop?.(); });

// The default row at rest on a 1280-pixel band: eight icons of 52 and a separator.
const S = 52;
const FIRST = (1280 - (8 * 58 + 13 + 16)) / 2 + 8;
const centre = (i) => (i < 6 ? FIRST + 29 + 58 * i : FIRST + 6 * 58 + 13 + 29 + 58 * (i - 7));
const ROW_Y = 380 - 8 - 8 - S / 2;
// The icons' widths as set, to two decimals.
const widths = (page) => page.locator('#row > .it').evaluateAll((els) => els.map((el) => parseFloat(el.style.width)));
const px = (v) => Number(v.toFixed(2));
const cosScale = (M, d, s) => (d >= 2.7 * s ? 1 : 1 + (M - 1) * (Math.cos(Math.PI * d / (2.7 * s)) + 1) / 2);
const INDEX = Object.fromEntries(ITEMS.map((it, i) => [it.key, i]));

test('the icons magnify by a cosine of the distance from the cursor, settle, and shrink back when it leaves', async () => {
  const page = await openDock();
  await showDock(page);
  // Mouse events come in whole pixels.
  const mx = Math.floor(centre(3));
  await page.mouse.move(mx, ROW_Y);
  await run(page, 1000);
  const want = ITEMS.map((it, i) => [it, i]).filter(([it]) => it.kind !== 'sep').map(([, i]) => px(S * cosScale(1.8, Math.abs(centre(i) - mx), S)));
  assert.deepEqual(await widths(page), want);
  assert.equal(want[3], px(S * 1.8));

  // While hovering the rectangle is widened by the whole magnification, above the row.
  const row = await boxOf(page, '#row');
  const extra = S * 0.8 + 30;
  assert.deepEqual(await lastHit(page), [row.left, row.top - extra, row.width, 380 - (row.top - extra)]);

  // The scales ease by elapsed time: a quarter of a second brings them close, and then exact.
  await emit(page, 'dock:hover', false);
  await run(page, 16);
  const w = parseFloat((await widths(page))[3]);
  assert.ok(w < S * 1.8 && w > S, `moving back after one frame: ${w}`);
  await run(page, 1000);
  assert.deepEqual(await widths(page), Array(8).fill(px(S)));
  const rest = await boxOf(page, '#row');
  assert.deepEqual(await lastHit(page), [rest.left, rest.top, rest.width, 380 - rest.top], 'back to the row once settled');
  await done(page);
});

test('no icon grows past 160 pixels; without magnification the icons keep their size and show their names at once', async () => {
  // size, magLevel, magnify, the hovered icon's width (a level of 3 counts as 2.4 only for the fit)
  const CASES = [[96, 3, true, 160], [96, 2.4, true, 160], [52, 3, true, 52 * 3], [64, 3, true, 160], [52, 1.8, false, 52], [40, 0, true, 40 * 1.8]];
  const items = [item('C:\\A\\a.exe', 'A', 'app'), item('C:\\A\\b.exe', 'B', 'app'), item('C:\\A\\c.exe', 'C', 'app')];
  for (const [size, magLevel, magnify, hovered] of CASES) {
    const page = await openDock({ state: dockState({ items, size, magLevel, magnify }) });
    await showDock(page);
    const b = await boxOf(page, itemSel('C:\\A\\b.exe'));
    await page.mouse.move(b.x, b.y);
    await run(page, 1000);
    assert.equal((await widths(page))[1], px(hovered), JSON.stringify({ size, magLevel, magnify }));
    const tip = page.locator(itemSel('C:\\A\\b.exe') + ' .tip');
    await until(async () => (await tip.evaluate((el) => getComputedStyle(el).opacity)) === '1', 'the name of the hovered icon');
    await done(page);
  }

  // Twenty icons on 1280 pixels: the magnified row still fits the window.
  const many = Array.from({ length: 20 }, (_, i) => item('C:\\Apps\\a' + i + '.exe', 'App ' + i, 'app', 'pinned'));
  const page = await openDock({ state: dockState({ items: many }) });
  await showDock(page);
  for (const x of [40, 640, 1240]) {
    await page.mouse.move(x, ROW_Y);
    await run(page, 1000);
    const row = await boxOf(page, '#row');
    assert.ok(row.left >= 0 && row.right <= 1280, `the row within the window with the cursor at ${x}: ${row.left}..${row.right}`);
  }
  await done(page);
});

test('a press without a drag clicks; a program that starts bounces until it runs', async () => {
  const page = await openDock({ fakes: { dock_click: true } });
  await showDock(page);
  // key, moved by, bounces
  const CASES = [['C:\\Apps\\idle.exe', [4, -3], true], ['C:\\Users\\ana\\Downloads', [0, 0], false], ['C:\\Windows\\explorer.exe', [5, 0], true]];
  for (const [key, [dx, dy], bounces] of CASES) {
    await forget(page);
    const x = centre(INDEX[key]);
    await page.mouse.move(x, ROW_Y);
    await page.mouse.down();
    await page.mouse.move(x + dx, ROW_Y + dy);
    await page.mouse.up();
    await until(async () => (await callsOf(page, 'dock_click')).length === 1, 'the click');
    assert.deepEqual(await callsOf(page, 'dock_click'), [{ key }]);
    assert.deepEqual(await callsOf(page, 'dock_reorder'), []);
    const bounce = () => page.locator(itemSel(key)).evaluate((el) => el.classList.contains('bounce'));
    if (bounces) await until(bounce, `${key} bouncing`);
    else assert.equal(await bounce(), false, key);
  }
  // A new state keeps the bounce of a program not running yet and ends it once it runs.
  const idle = itemSel('C:\\Apps\\idle.exe');
  await emit(page, 'dock:state', dockState());
  assert.equal(await page.locator(idle).evaluate((el) => el.classList.contains('bounce')), true);
  await emit(page, 'dock:state', dockState({ items: ITEMS.map((i) => (i.key === 'C:\\Apps\\idle.exe' ? { ...i, running: true } : i)) }));
  assert.equal(await page.locator(idle).evaluate((el) => el.classList.contains('bounce')), false);
  // The explorer's bounce ends after 1.9 seconds.
  await run(page, 1900);
  assert.equal(await page.locator(itemSel('C:\\Windows\\explorer.exe')).evaluate((el) => el.classList.contains('bounce')), false);
  await done(page);
});

test('a pin dragged along the dock is reordered, dragged off it is unpinned; other items never move', async () => {
  // Without magnification the icons stay where they rest while the mouse goes by.
  const page = await openDock({ state: dockState({ magnify: false }), fakes: { dock_click: false, dock_reorder: null, dock_menu: null } });
  await showDock(page);
  const drag = async (key, to, { during } = {}) => {
    await forget(page);
    await page.mouse.move(centre(INDEX[key]), ROW_Y);
    await page.mouse.down();
    await page.mouse.move(to[0], to[1], { steps: 4 });
    if (during) await during();
    await page.mouse.up();
    await run(page, 50);
    return { reorder: await callsOf(page, 'dock_reorder'), menu: await callsOf(page, 'dock_menu'), click: await callsOf(page, 'dock_click') };
  };
  const classesOf = (key) => page.locator(itemSel(key)).evaluate((el) => ['dragging', 'poof'].filter((c) => el.classList.contains(c)));

  // The idle pin before the explorer: the two pins in their new order.
  let r = await drag('C:\\Apps\\idle.exe', [centre(3) - 10, ROW_Y - 20], {
    during: async () => {
      assert.deepEqual(await classesOf('C:\\Apps\\idle.exe'), ['dragging']);
      assert.deepEqual(await lastHit(page), [0, 0, 1280, 380], 'the whole window is solid while a pin is dragged');
    },
  });
  assert.deepEqual(r, { reorder: [{ keys: ['C:\\Apps\\idle.exe', 'C:\\Windows\\explorer.exe'] }], menu: [], click: [] });
  assert.deepEqual(await classesOf('C:\\Apps\\idle.exe'), []);

  // More than 80 pixels away from the edge: faded, and let go it is unpinned.
  r = await drag('C:\\Windows\\explorer.exe', [centre(3) + 30, ROW_Y - 90], {
    during: async () => assert.deepEqual(await classesOf('C:\\Windows\\explorer.exe'), ['dragging', 'poof']),
  });
  assert.deepEqual(r, { reorder: [], menu: [{ key: 'C:\\Windows\\explorer.exe', action: 'unpin' }], click: [] });
  // Towards the edge the pin does not follow, and let go there it is a reorder.
  r = await drag('C:\\Windows\\explorer.exe', [centre(5) + 10, ROW_Y + 30]);
  assert.deepEqual(r.reorder, [{ keys: ['C:\\Apps\\idle.exe', 'C:\\Windows\\explorer.exe'] }]);

  // The start item, a fixed place, the product and a running application that is not pinned.
  for (const key of ['::start', 'C:\\Users\\ana\\Downloads', '::quillbeam', 'C:\\Apps\\notes.exe']) {
    r = await drag(key, [centre(INDEX[key]) + 60, ROW_Y - 120], { during: async () => assert.deepEqual(await classesOf(key), [], key) });
    assert.deepEqual(r, { reorder: [], menu: [], click: [] }, key);
  }
  await done(page);
});

test('dragged files magnify the dock and find their target; a drop opens with an application, converts or pins', async () => {
  const paths = ['C:\\Users\\ana\\Desktop\\a.png', 'C:\\Users\\ana\\Desktop\\b.txt'];
  // Positions come in physical pixels of a window at twice the scale.
  const page = await openDock({ scale: 2 });
  await showDock(page);
  const at = (x) => ({ paths, position: { x: x * 2, y: ROW_Y * 2 } });
  const shown = () => page.evaluate(() => ({
    hint: document.getElementById('dropbar').classList.contains('show') ? document.getElementById('dropbar').textContent : null,
    marked: [...document.querySelectorAll('.droptarget')].map((el) => el.dataset.key),
  }));
  // over, the hint, the target
  const CASES = [
    [centre(4), 'Open with Notes', 'C:\\Apps\\notes.exe'],
    [centre(2), 'Convert with Quillbeam', '::quillbeam'],
    [centre(0), 'Drop to add to the Dock', null],
    [centre(7), 'Drop to add to the Dock', null],
    [100, 'Drop to add to the Dock', null],
  ];
  await emit(page, 'shell:drag-enter', at(centre(4)));
  await run(page, 1000);
  assert.equal((await widths(page))[4], px(S * 1.8), 'the icon under the files magnified');
  // Settled back at rest, so that the items are where the table says.
  await emit(page, 'dock:hover', false);
  await run(page, 1000);
  for (const [x, hint, target] of CASES) {
    await forget(page);
    await emit(page, 'shell:drag-over', at(x));
    assert.deepEqual(await shown(), { hint, marked: target ? [target] : [] }, String(x));
    await emit(page, 'shell:drag-drop', at(x));
    assert.deepEqual(await callsOf(page, 'dock_drop'), [{ paths, target }], String(x));
    assert.deepEqual(await shown(), { hint: null, marked: [] });
  }
  await emit(page, 'shell:drag-over', at(centre(4)));
  await emit(page, 'shell:drag-leave', null);
  assert.deepEqual(await shown(), { hint: null, marked: [] });
  await done(page);
});

test('the drop hint is in the page language', async () => {
  for (const [lang, text] of [['es', 'Abrir con Notes'], ['fr', 'Ouvrir avec Notes']]) {
    const page = await openDock({ lang });
    await emit(page, 'shell:drag-over', { paths: ['C:\\x.txt'], position: { x: centre(4), y: ROW_Y } });
    assert.equal(await page.locator('#dropbar').textContent(), text);
    await done(page);
  }
});
