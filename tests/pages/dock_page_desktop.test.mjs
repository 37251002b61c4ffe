// The dock's page in the desktop view against the real core, driven as a person would: the
// icons magnify under the mouse and settle back; files dragged from the sim's desktop come over
// the dock as the web view's own drag events, in physical pixels of the window, open the dock to
// them and are handed to the application they are dropped on; the glass look follows the
// settings. With the mouse, a click starts, puts away and brings back a program, a pin is dragged
// to a new place or off the dock, files dragged with the sim's control start the program they are
// let go on, and the search and start items open the launcher and the start panel.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { dockHand } from './dock_hand.mjs';
import { whiteWindow, overWhiteAndAway } from './legibility.mjs';

let d;
before(async () => {
  d = await startDesktop();
  await d.setConfig({ dock: true, hideTaskbar: true, dockAutohide: 'never' });
  await until(async () => (await d.frameOf('dock')) && (await dock((f) => !document.getElementById('dock').classList.contains('hidden'))), 'the dock shown');
});
after(async () => { await d?.stop(); });

const { dock, itemOnScreen, onto, widths, atRest, clickOn } = dockHand(() => d);
const NOTEPAD = 'Microsoft.WindowsNotepad_8wekyb3d8bbwe!App';

test('the icons grow under the mouse as it runs along the dock and shrink back when it leaves', async () => {
  const rest = await widths();
  const s = Math.max(...rest);
  const a = await itemOnScreen('::search');
  const b = await itemOnScreen(NOTEPAD);
  await d.moveTo(a.x, a.y - 200, 4);
  await onto(a.x, a.y);
  await until(async () => Math.max(...(await widths())) > s * 1.7, 'the icon under the mouse magnified');
  await d.moveTo(b.x, b.y, 20);
  await until(async () => {
    const w = await widths();
    const i = await dock((t) => [...document.querySelectorAll('#row > .it')].findIndex((e) => e.dataset.key.endsWith(t)), NOTEPAD);
    return w[i] === Math.max(...w) && w[i] > s * 1.7 && w[1] < s * 1.1;
  }, 'the zoom followed the mouse');
  assert.equal((await d.simWindow('dock')).clickThrough, false, 'the dock takes the mouse while it is on it');
  await d.moveTo(b.x, 300, 10);
  await until(async () => (await widths()).every((w) => Math.abs(w - s) < 0.01), 'every icon back at rest');
});

test('files dragged over the dock open it to them and are handed to the application they drop on', async () => {
  const desktop = path.join(d.app.root, 'Users/alex/Desktop');
  mkdirSync(desktop, { recursive: true });
  writeFileSync(path.join(desktop, 'nota.txt'), 'hola');
  const file = path.join(desktop, 'nota.txt');
  await dock(() => {
    window.drags = [];
    for (const p of ['enter', 'over', 'drop', 'leave']) window.__SHELL__.event.listen('shell:drag-' + p, (e) => window.drags.push([p, e.payload]));
  });
  const w = await d.simWindow('dock');
  const at = await itemOnScreen(NOTEPAD);
  const drag = (x, y, drop = false) => d.control('drag_files', { paths: [file], x, y, drop });
  // From above the band, then a rest on the item with the button held, as a hand would: the
  // pauses only pace the hand, the waits below say when the dock took it.
  for (let i = 0; i <= 6; i++) { await drag(at.x, 400 + i * ((at.y - 400) / 6) | 0); await new Promise((r) => setTimeout(r, 60)); }
  await until(async () => { await drag(at.x, at.y); return !(await d.simWindow('dock')).clickThrough; }, 'the dock taking the drag');
  await until(async () => { await drag(at.x, at.y); return dock(() => document.getElementById('dropbar').classList.contains('show')); }, 'the drop hint');
  const hint = await dock(() => [document.getElementById('dropbar').textContent, [...document.querySelectorAll('.droptarget')].map((e) => e.dataset.key)]);
  assert.match(hint[0], /Bloc de notas|Notepad/);
  assert.ok(hint[1].length === 1 && hint[1][0].endsWith(NOTEPAD), 'the application under the files marked');
  const since = await d.journalMark();
  await drag(at.x, at.y, true);
  await until(() => dock(() => window.drags.some(([p]) => p === 'drop')), 'the drop on the dock');
  const handed = await until(async () => {
    const r = (await d.control('journal', { since })).records.filter((x) => x.op === 'activate_for_files');
    return r.length && r;
  }, 'the file handed to the application');
  assert.deepEqual(handed.map((r) => [r.args.appId, r.args.files, r.args.ok]), [[NOTEPAD, [file], true]]);
  const drags = await dock(() => window.drags);
  assert.equal(drags[0][0], 'enter');
  const [, dropped] = drags.find(([p]) => p === 'drop');
  assert.deepEqual(dropped, { paths: [file], position: { x: at.x - w.rect.left, y: at.y - w.rect.top } });
  assert.equal(await dock(() => document.getElementById('dropbar').classList.contains('show')), false);
  await d.moveTo(at.x, 300, 6);
});

test('the glass look follows the settings', async () => {
  const look = () => dock(() => [document.documentElement.classList.contains('glass'), document.documentElement.style.getPropertyValue('--gl')]);
  await d.setConfig({ glass: true, glassLevel: 0.8 });
  await until(async () => JSON.stringify(await look()) === JSON.stringify([true, '0.8']), 'glass on');
  await d.setConfig({ glass: false });
  await until(async () => (await look())[0] === false, 'glass off');
});

const journal = async (since) => (await d.control('journal', { since })).records;
const pins = async () => (await d.invokeMain('get_state', {})).config.dockPinned;
const sim = async () => (await d.scene()).sim;

test('a click on an item starts a pinned program, puts the one in front away and brings it back', async () => {
  const chrome = (await pins()).find((k) => k.toLowerCase().endsWith('chrome.exe'));
  await atRest();
  const since = await d.journalMark();
  await clickOn(await itemOnScreen('chrome.exe'));
  const opened = await until(async () => { const r = (await journal(since)).filter((x) => x.op === 'shell_open'); return r.length && r; }, 'the browser started');
  assert.deepEqual(opened.map((r) => [r.args.target, r.args.parameters]), [[chrome, '']]);
  await until(() => dock(() => document.querySelector('#row > .it.bounce')?.dataset.key.endsWith('chrome.exe')), 'the started item bounces');

  const notepad = await d.appHwnd('Sin título: Bloc de notas');
  await d.control('activate', { hwnd: notepad });
  await until(() => dock((k) => document.querySelector(`#row > .it[data-key$="${k}"]`)?.classList.contains('active'), NOTEPAD), 'Notepad marked in front');
  await atRest();
  await clickOn(await itemOnScreen(NOTEPAD));
  await until(async () => (await sim()).windows.find((w) => w.hwnd === notepad).minimized, 'Notepad put away');
  await atRest();
  await clickOn(await itemOnScreen(NOTEPAD));
  await until(async () => { const s = await sim(); return s.foreground === notepad && !s.windows.find((w) => w.hwnd === notepad).minimized; }, 'Notepad back in front');
});

test('a pin dragged along the dock takes its new place, and dragged upwards leaves the dock', async () => {
  const tail = (k) => k.replace(/^.*[\\/]/, '').toLowerCase();
  const before = await pins();
  const [first, second] = before;
  await atRest();
  const from = await itemOnScreen(tail(second));
  const to = await itemOnScreen(tail(first));
  await onto(from.x, from.y, 6);
  await d.view.mouse.down();
  await d.moveTo(to.x - 30, from.y, 12);
  await d.view.mouse.up();
  await until(async () => JSON.stringify(await pins()) === JSON.stringify([second, first, ...before.slice(2)]), 'the pins reordered');
  await until(async () => (await dock(() => [...document.querySelectorAll('#row > .it')].map((e) => e.dataset.key))).indexOf(second) <
    (await dock(() => [...document.querySelectorAll('#row > .it')].map((e) => e.dataset.key))).indexOf(first), 'and so on the dock');

  const last = before.at(-1);
  await atRest();
  const at = await itemOnScreen(tail(last));
  await onto(at.x, at.y, 6);
  await d.view.mouse.down();
  await d.moveTo(at.x, at.y - 150, 12);
  await until(() => dock((k) => document.querySelector(`#row > .it[data-key="${CSS.escape(k)}"]`)?.classList.contains('poof'), last), 'shown going');
  await d.view.mouse.up();
  await until(async () => !(await pins()).includes(last), 'unpinned');
  await until(async () => !(await dock((k) => [...document.querySelectorAll('#row > .it')].some((e) => e.dataset.key === k), last)), 'and gone from the dock');
  await d.moveTo(at.x, 300, 6);
});

test('files dragged with the sim\'s control onto a program in the dock start it with each path as one argument', async () => {
  const chrome = (await pins()).find((k) => k.toLowerCase().endsWith('chrome.exe'));
  const paths = ['C:\\Users\\alex\\Desktop\\informe final.txt', 'C:\\dir with space\\', 'C:\\Users\\alex\\say "hi".txt'];
  const w = await d.simWindow('dock');
  await atRest();
  const at = await itemOnScreen('chrome.exe');
  await d.view.locator('[data-tool="controls"]').click();
  try {
    await d.view.locator('[data-control="drag-window"]').selectOption('dock');
    await d.view.locator('[data-control="drag-paths"]').fill(paths.join('\n'));
    await d.view.locator('[data-control="drag-x"]').fill(String(at.x - w.rect.left));
    await d.view.locator('[data-control="drag-y"]').fill(String(at.y - w.rect.top));
    const since = await d.journalMark();
    await d.view.locator('[data-control="drag-drop"]').click();
    await until(async () => /Dropped 3 on dock/.test(await d.view.locator('#controls-status').textContent()), 'the files dropped on the dock');
    const opened = await until(async () => { const r = (await journal(since)).filter((x) => x.op === 'shell_open'); return r.length && r; }, 'the program started');
    assert.equal(opened.length, 1);
    assert.equal(opened[0].args.target, chrome);
    assert.equal(opened[0].args.parameters, '"C:\\Users\\alex\\Desktop\\informe final.txt" "C:\\dir with space\\\\" "C:\\Users\\alex\\say \\"hi\\".txt"');
    assert.deepEqual(opened[0].args.args, paths, 'the program reads back the paths');
  } finally {
    await d.view.locator('[data-tool="controls"]').click();
  }
});

test('the search item opens the launcher and the start item the start panel', async () => {
  for (const [key, label] of [['::search', 'spot'], ['::start', 'start']]) {
    await atRest();
    await clickOn(await itemOnScreen(key));
    await until(async () => (await d.simWindow(label))?.visible, label + ' shown');
    // Past the grace after a show (600 ms on the sim's clock), a click on another window puts it
    // away again.
    await d.control('advance', { seconds: 1 });
    await d.clickAt(400, 200);
    await until(async () => !(await d.simWindow(label)).visible, label + ' put away');
  }
});

test('with its menu open the item\'s name hides, and the menu reads the same over a white window as over the wallpaper', async () => {
  const white = await whiteWindow(d);
  await atRest();
  const at = await itemOnScreen(NOTEPAD);
  const tip = () => dock((t) => getComputedStyle([...document.querySelectorAll('#row > .it')].find((e) => e.dataset.key.endsWith(t)).querySelector('.tip')).opacity, NOTEPAD);
  await onto(at.x, at.y, 6);
  await until(async () => (await tip()) === '1', 'the name shown over the item');
  const c = await d.view.evaluate(([x, y]) => window.__VIEW__.fromScreen(x, y), [at.x, at.y]);
  await d.view.mouse.click(c.x, c.y, { button: 'right' });
  await until(() => dock(() => document.body.classList.contains('menu-open')), 'the menu open');
  await until(async () => (await tip()) === '0', 'the name hidden under the menu');

  // The white window under the menu, its title bar above it; away at the top left of the same
  // monitor, so that the dock's items stay as they are.
  const under = { left: at.x - 400, top: 500, right: at.x + 400, bottom: 1080 };
  const away = { left: 200, top: 100, right: 600, bottom: 400 };
  const seen = await overWhiteAndAway(d, 'dock', ['#menu .mi', '#menu .mi[data-action="autohide"]'], { white, under, away });
  for (const [label, { through, contrast }] of Object.entries(seen)) {
    assert.ok(through <= 2, `${label}: the window behind shows through by ${through}`);
    assert.ok(contrast >= 4.5, `${label}: contrast ${contrast}`);
  }
  assert.equal(await tip(), '0', 'still hidden');
  await d.view.mouse.click(c.x, c.y - 300);
  await until(() => dock(() => !document.body.classList.contains('menu-open')), 'the menu closed');
  await d.control('minimize', { hwnd: white.hwnd });
});

test('pictures of the dock with its menu open, in each language', async () => {
  const shots = path.join(process.env.QB_BUILD_DIR || path.resolve(import.meta.dirname, '../../build'), 'tests/pages/screenshots');
  mkdirSync(shots, { recursive: true });
  // language, the menu's last entry
  for (const [lang, last] of [['es', 'Ajustes del Dock…'], ['en', 'Dock Settings…'], ['fr', 'Réglages du Dock…']]) {
    await d.invokeMain('set_lang', { lang });
    await until(async () => { const f = await d.frameOf('dock'); return f && (await f.evaluate(() => window.I18N && window.I18N.lang)) === lang; }, `the dock in ${lang}`);
    // The page loaded anew slides the dock in once the core tells it that it is shown.
    await until(() => dock(() => { const el = document.getElementById('dock'); return document.querySelectorAll('#row > .it').length > 5 && !el.classList.contains('hidden') && getComputedStyle(el).transform === 'none'; }), 'the dock drawn in place');
    const at = await itemOnScreen(NOTEPAD);
    await onto(at.x, at.y, 6);
    const c = await d.view.evaluate(([x, y]) => window.__VIEW__.fromScreen(x, y), [at.x, at.y]);
    await until(async () => {
      await d.view.mouse.click(c.x, c.y, { button: 'right' });
      return (await dock(() => document.querySelector('#menu .mi:last-child')?.textContent)) === last;
    }, `the menu in ${lang}`);
    const w = await d.simWindow('dock');
    const tl = await d.view.evaluate(([x, y]) => window.__VIEW__.fromScreen(x, y), [w.rect.left, w.rect.top]);
    const br = await d.view.evaluate(([x, y]) => window.__VIEW__.fromScreen(x, y), [w.rect.right, w.rect.bottom]);
    await d.view.screenshot({ path: path.join(shots, `dock_menu_${lang}.png`), clip: { x: tl.x, y: tl.y, width: br.x - tl.x, height: br.y - tl.y } });
    await d.view.mouse.click(c.x, c.y - 300);
  }
});
