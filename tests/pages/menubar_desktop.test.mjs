// The menu bar in the desktop view against the real core, driven with the mouse as a person
// would: it names the sim's front application and follows the foreground; its menu rows send
// their key chords to the window in front; its window rows minimise, maximise and close it; quit
// and force-quit work with their confirmations and a refused process is reported; the system
// menu opens its places; clicks beside the bar reach the window below; and with the island, the
// dock and the control centre on too, the zones do not cover each other, a click on each zone
// reaches that overlay and clicks between them reach the window below. Screenshots of the top
// row in es, en and fr.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { until, animationsAtRest } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { whiteWindow, overWhiteAndAway } from './legibility.mjs';

let d, view;
before(async () => { d = await startDesktop(); view = d.view; });
after(async () => { await d?.stop(); });

const SHOTS = process.env.QB_SHOTS_DIR;
const bar = () => d.frameOf('menubar');
const appName = async () => (await bar()).evaluate(() => document.getElementById('appname').textContent);
const journalSince = async (since, op) => (await d.control('journal', { since })).records.filter((r) => r.op === op).map((r) => r.args);
// The bar's solid strip in screen pixels (the window sits at the primary monitor's corner, scale 1).
const barRect = async () => {
  const w = await d.simWindow('menubar');
  const r = await (await bar()).evaluate(() => { const b = document.getElementById('bar').getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; });
  return { left: w.rect.left + r[0], top: w.rect.top + r[1], right: w.rect.left + r[2], bottom: w.rect.top + r[3] };
};

// The page told of the hover, with no closing of its menus pending.
const barHovered = () => bar().then((f) => f.evaluate(() => document.body.classList.contains('wide') && !window.QuillbeamMenuBar.state().closeTimer));

// The cursor to the top edge above the bar, where the bar comes out even while a window covers
// it, and held there until the bar takes the mouse and its titles have unfolded one after the other.
async function hoverBar() {
  await d.moveTo(40, 1);
  await until(async () => (await d.simWindow('menubar')).clickThrough === false, 'the bar takes the mouse');
  await until(() => bar().then((f) => f.evaluate(() => document.body.classList.contains('wide') && document.getAnimations().length === 0)), 'the menus unfolded');
}

// The mouse onto an element of the bar's page (a locator, or a selector of it), held there until
// the bar takes the mouse at that point and its page knows the cursor is on it, as a hand that
// comes to rest on it.
async function pointAt(target) {
  const el = typeof target === 'string' ? (await bar()).locator(target) : target;
  // The titles widen as they unfold or take another language's words: aim once the box holds still.
  // A row drawn anew has no box for a moment.
  let b = await el.boundingBox();
  await until(async () => { const was = b; b = await el.boundingBox(); return b !== null && JSON.stringify(b) === JSON.stringify(was); }, 'the title at rest');
  const [cx, cy] = [Math.round(b.x + b.width / 2), Math.round(b.y + b.height / 2)];
  await view.mouse.move(cx, cy, { steps: 4 });
  const at = await view.evaluate(([x, y]) => window.__VIEW__.toScreen(x, y), [cx, cy]);
  await d.stirUntil(at.x, at.y, async () => { const k = (await d.scene()).sim.cursor; return Math.abs(k.x - at.x) <= 1 && Math.abs(k.y - at.y) <= 1; }, 'the cursor there');
  await until(async () => (await d.takesMouse('menubar')) && (await barHovered()), 'the bar takes the mouse');
}
// Presses and lets go there.
async function press(target) {
  await pointAt(target);
  await view.mouse.down();
  await view.mouse.up();
}

// Clicks a bar title, then a row of its drop-down (twice for a row that asks first).
async function choose(menu, action, clicks = 1) {
  await hoverBar();
  const f = await bar();
  // The cursor passing over the titles opens the menu under it while another one is open.
  await pointAt(`.t[data-m="${menu}"]`);
  if (await f.evaluate(() => window.QuillbeamMenuBar.state().openMenu) !== menu) await press(`.t[data-m="${menu}"]`);
  await f.waitForSelector(`#drop.on .it[data-a="${action}"]`);
  for (let i = 0; i < clicks; i++) await press(`.it[data-a="${action}"]`);
}

// The core recorded a window of another program and the bar shows its name.
const named = () => until(async () => {
  const app = await d.invokeMain('menubar_app', {});
  return !app.explorer && (await appName()) === app.name;
}, 'the bar names the application in front');

test('switched on, the bar names the front application and follows the foreground', async () => {
  await d.setConfig({ menuBar: true });
  await view.waitForSelector('iframe[data-label="menubar"]');
  const w = await until(() => d.simWindow('menubar'), 'the menu-bar window');
  assert.deepEqual([w.rect.left, w.rect.top, w.rect.right, w.rect.bottom], [0, 0, 820, 640]);
  await until(async () => (await d.simWindow('menubar')).clickThrough, 'click-through');

  const notepad = await d.appHwnd('Sin título: Bloc de notas');
  await d.control('activate', { hwnd: notepad });
  await named();
  await hoverBar();
  const titles = await (await bar()).evaluate(() => [...document.querySelectorAll('.t.more')].filter((t) => t.getBoundingClientRect().width > 0).map((t) => t.textContent));
  assert.deepEqual(titles, ['Archivo', 'Edición', 'Ver', 'Ventana', 'Ayuda'], 'no folder menu for the notepad');

  await d.control('click_desktop', {});
  await until(async () => (await appName()) === 'Explorador', 'the desktop names the shell');
  const edge = await d.appHwnd('Nueva pestaña - Microsoft Edge');
  await d.control('activate', { hwnd: edge });
  await until(async () => (await appName()) !== 'Explorador', 'the browser named');
  await named();
});

test('the desktop lays its first icon below the bar, which leaves it whole', async () => {
  await until(() => bar().then((f) => f.evaluate(() => !document.body.classList.contains('hidden') && document.getAnimations().length === 0)), 'the bar shown');
  // The picture of the first desktop icon as the view draws it, in screen pixels.
  const icon = await until(() => view.evaluate(() => {
    const el = document.querySelector('.desk-icon');
    const pic = el && [...el.querySelectorAll('canvas, svg')].find((p) => p.getBoundingClientRect().width > 0);
    if (!pic) return null;
    const b = pic.getBoundingClientRect();
    const [tl, br] = [window.__VIEW__.toScreen(b.left, b.top), window.__VIEW__.toScreen(b.right, b.bottom)];
    return { left: tl.x, top: tl.y, right: br.x, bottom: br.y };
  }), 'the desktop icons');
  const b = await barRect();
  assert.ok(icon.left < b.right && icon.right > b.left, `the icon lies under the bar's span: ${JSON.stringify([icon, b])}`);
  assert.ok(icon.top >= b.bottom, `the icon's top ${icon.top} below the bar's bottom ${b.bottom}`);
});

test('the bar and its drop-down read the same over a white window as over the wallpaper', async () => {
  const white = await whiteWindow(d);
  await hoverBar();
  await press('.t[data-m="file"]');
  await (await bar()).waitForSelector('#drop.on .it[data-a="save"]');
  // The white window under the bar and the drop-down, its title bar above the screen; away on the
  // second monitor.
  const under = { left: 0, top: -40, right: 700, bottom: 600 };
  const away = { left: 2000, top: 300, right: 2500, bottom: 700 };
  const seen = {
    ...await overWhiteAndAway(d, 'menubar', ['#drop .it[data-a="newtab"]', '#drop .it[data-a="save"]'], { white, under, away }),
    // Inside the bar's own height.
    ...await overWhiteAndAway(d, 'menubar', ['#appname'], { white, under, away, pad: -2 }),
  };
  for (const [label, { through, contrast }] of Object.entries(seen)) {
    assert.ok(through <= 2, `${label}: the window behind shows through by ${through}`);
    assert.ok(contrast >= 4.5, `${label}: contrast ${contrast}`);
  }
  await press('.t[data-m="file"]');
  await until(() => bar().then((f) => f.evaluate(() => !document.querySelector('#drop.on'))), 'the drop-down closed');
  await d.control('minimize', { hwnd: white.hwnd });
});

test('menu rows send their key chords to the window in front, and window rows act on it', async () => {
  const notepad = await d.appHwnd('Sin título: Bloc de notas');
  await d.control('activate', { hwnd: notepad });
  await until(async () => (await d.scene()).sim.foreground === notepad, 'the notepad in front');
  await named();
  for (const [menu, action, down] of [['edit', 'copy', [0x11, 0x43]], ['file', 'saveas', [0x11, 0x10, 0x53]], ['view', 'reload', [0x74]]]) {
    const since = await d.journalMark();
    await choose(menu, action);
    const chords = () => journalSince(since, 'keys').then((k) => k.filter((r) => JSON.stringify(r.down) !== '[18]'));
    const keys = await until(() => chords().then((k) => (k.length ? k : null)), action + ' sent');
    assert.deepEqual(keys.map((k) => [k.hwnd, k.down, k.up]), [[notepad, down, down.slice().reverse()]], action);
  }
  await choose('window', 'maximize');
  await until(async () => (await d.scene()).sim.windows.find((w) => w.hwnd === notepad).maximized, 'maximised');
  await choose('window', 'minimize');
  await until(async () => (await d.scene()).sim.windows.find((w) => w.hwnd === notepad).minimized, 'minimised');
  await d.control('restore', { hwnd: notepad });
  await until(async () => (await d.scene()).sim.foreground === notepad, 'back in front');
  await choose('window', 'closewin');
  await until(async () => !(await d.scene()).sim.windows.some((w) => w.hwnd === notepad), 'closed');
});

test('quit and force quit work with their confirmations, and a refused process is reported', async () => {
  const paint = await d.appHwnd('Sin título: Paint');
  await d.control('restore', { hwnd: paint });
  await until(async () => (await d.scene()).sim.foreground === paint, 'paint in front');
  await named();
  // Paint asks to save: quitting leaves it open, force quit ends it after a second click.
  await d.control('app_behaviour', { hwnd: paint, keepsOpen: true });
  const since = await d.journalMark();
  await choose('app', 'quitapp');
  const WM_CLOSE = 0x10;
  await until(async () => (await d.control('journal', { since })).records.some((r) => r.args.hwnd === String(paint) && r.args.msg === WM_CLOSE),
    'paint asked to close');
  assert.ok((await d.scene()).sim.windows.some((w) => w.hwnd === paint), 'still open');
  await choose('app', '!forcequit', 1);
  assert.equal(await (await bar()).evaluate(() => document.querySelector('.it[data-a="!forcequit"] .tx').textContent), '¿Seguro? Pulsa otra vez');
  await press('.it[data-a="!forcequit"]');
  await until(async () => !(await d.scene()).sim.windows.some((w) => w.hwnd === paint), 'paint ended');

  // The force-quit panel: a process Windows does not let end is reported in a message box.
  const edge = await d.appHwnd('Nueva pestaña - Microsoft Edge');
  const pid = (await d.scene()).sim.windows.find((w) => w.hwnd === edge).pid;
  await d.control('guard_process', { pid });
  const f = await bar();
  await f.evaluate(() => {
    window.__heard = [];
    const hear = (name) => window.__SHELL__.event.listen(name, (e) => window.__heard.push([name, e.payload]));
    return Promise.all([hear('menubar:hover'), hear('menubar:visible')]).then(() => 0);
  });
  await choose('logo', '@forcequit');
  const chosen = await f.evaluate(() => window.__heard.length);
  await f.waitForSelector('.fq-row');
  // The panel opens under the hand that chose it: resting where it clicked, past two of the
  // watcher's repeats of the visible flag since the panel's zone went out, the bar keeps the hover.
  const drawn = await f.evaluate(() => window.__heard.length);
  await until(() => f.evaluate((n) => window.__heard.slice(n).filter(([e]) => e === 'menubar:visible').length >= 2, drawn), 'the watcher past the panel');
  assert.deepEqual(await f.evaluate((n) => window.__heard.slice(n).filter(([e, on]) => e === 'menubar:hover' && on === false), chosen), [], 'no end of the hover');
  assert.ok(await barHovered(), 'the panel open');
  const row = f.locator('.fq-row').filter({ hasText: /edge/i });
  // The panel's zone reported and taken before each click.
  await press(row.locator('.fq-btn'));
  assert.equal(await row.locator('.fq-btn').textContent(), '¿Seguro?');
  await press(row.locator('.fq-btn'));
  const box = await until(async () => (await d.scene()).dialogs.find((x) => x.kind === 'message'), 'the message box');
  assert.equal(box.text, 'Windows no dejó cerrarla (¿es del sistema o de administrador?)');
  await d.app.api('dialog', { id: box.id, answer: null });
  assert.ok((await d.scene()).sim.windows.some((w) => w.hwnd === edge), 'the browser still runs');
});

test('the folder menu opens its places while the shell is in front, and clicks beside the bar go through', async () => {
  await d.control('click_desktop', {});
  await until(async () => (await appName()) === 'Explorador', 'the shell in front');
  for (const [action, target] of [['f_down', 'shell:Downloads'], ['f_trash', 'shell:RecycleBinFolder']]) {
    const since = await d.journalMark();
    await choose('go', action);
    await until(async () => (await d.control('journal', { since })).records.some((r) => JSON.stringify(r.args).includes(target)), target + ' opened');
  }
  // Inside the bar's window, below the bar, lies the browser's window once it is moved there.
  const edge = await d.appHwnd('Nueva pestaña - Microsoft Edge');
  await d.control('move', { hwnd: edge, x: 100, y: 100, width: 900, height: 600 });
  await d.control('activate', { hwnd: edge });
  await d.control('click_desktop', {});
  await d.moveTo(700, 500);
  await until(async () => (await d.simWindow('menubar')).clickThrough, 'click-through away from the bar');
  await d.clickAt(700, 500);
  await until(async () => (await d.scene()).sim.foreground === edge, 'the window below took the click');
});

// Clicks that land in a window's page are counted there.
const countClicks = async (label) => (await d.frameOf(label)).evaluate(() => {
  window.clicks = 0;
  document.addEventListener('mousedown', () => { window.clicks += 1; }, true);
});
const clicksIn = async (label) => (await d.frameOf(label)).evaluate(() => window.clicks);
// The screen point at the middle of an element of a window's page (every window at scale 1).
const pointOf = async (label, selector) => {
  const w = await d.simWindow(label);
  const r = await (await d.frameOf(label)).evaluate((sel) => { const b = document.querySelector(sel).getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; }, selector);
  return { x: Math.round(w.rect.left + r[0]), y: Math.round(w.rect.top + r[1]) };
};
const OVERLAYS = ['menubar', 'isla', 'control', 'dock'];

test('with the island, the dock and the control centre on, the zones do not cover each other, clicks reach each one and pass between them', async () => {
  await d.setConfig({ menuBar: true, isla: true, dock: true, controlCenter: true, dockAutohide: 'never' });
  for (const label of OVERLAYS) await view.waitForSelector(`iframe[data-label="${label}"]`);
  await until(async () => (await d.simWindow('control'))?.rect.left === 1540, 'the control centre placed');
  // The control centre's pill as its page lays it out (and reports it).
  const pill = await (await d.frameOf('control')).evaluate(() => {
    const p = document.getElementById('pill');
    return [p.offsetLeft, p.offsetTop, p.offsetWidth, p.offsetHeight];
  });
  await until(() => d.frameOf('dock').then((f) => f.evaluate(() => !document.getElementById('dock').classList.contains('hidden'))), 'the dock shown');
  await hoverBar();
  const b = await barRect();
  const isla = (await d.simWindow('isla')).rect;
  const control = (await d.simWindow('control')).rect;
  const dock = (await d.simWindow('dock')).rect;
  assert.ok(b.right < isla.left, `the unfolded bar (${b.right}) ends before the island (${isla.left})`);
  assert.ok(isla.right < control.left + pill[0], 'the island ends before the pill');
  assert.ok(b.bottom < dock.top, 'and above the dock');
  // Over the bar only the bar takes the mouse.
  for (const label of ['isla', 'control', 'dock']) assert.equal((await d.simWindow(label)).clickThrough, true, label);

  // Below the overlays, clear of the points their cover tests look at, lies the browser.
  const edge = await d.appHwnd('Nueva pestaña - Microsoft Edge');
  await d.control('move', { hwnd: edge, x: 300, y: 60, width: 1480, height: 700 });
  await d.control('move', { hwnd: await d.appHwnd('Documentos'), x: 2100, y: 100, width: 900, height: 600 });
  for (const label of OVERLAYS) await countClicks(label);
  const main = (await d.simWindow('main')).hwnd;
  // Inside the windows of the bar and the island where they overlap, of the control centre below
  // its pill, and of the dock beside its row: each click reaches the browser and no overlay.
  for (const [x, y] of [[790, 100], [1650, 300], [1740, 730]]) {
    await d.control('activate', { hwnd: main });
    await d.moveTo(x, y);
    await d.cursorAt(x, y);
    // The overlays' watchers see the cursor there on their next tick; the hand presses after.
    for (const label of OVERLAYS) await until(async () => !(await d.takesMouse(label)), `${label} lets the mouse through at ${x},${y}`);
    await view.mouse.down();
    await view.mouse.up();
    await until(async () => (await d.scene()).sim.foreground === edge, `the click at ${x},${y} reached the window below`);
  }
  for (const label of OVERLAYS) assert.equal(await clicksIn(label), 0, label);

  // Each overlay takes a click on its own zone.
  const targets = [
    ['menubar', await pointOf('menubar', '.t[data-m="app"]')],
    ['isla', await pointOf('isla', '#isla')],
    ['control', { x: control.left + pill[0] + pill[2] / 2, y: pill[1] + pill[3] / 2 }],
    ['dock', await pointOf('dock', '#row > .it[data-key="::quillbeam"]')],
  ];
  for (const [label, at] of targets) {
    await d.moveTo(at.x, at.y);
    await until(() => d.takesMouse(label), `${label} takes the mouse`);
    for (const other of OVERLAYS.filter((o) => o !== label)) assert.equal((await d.simWindow(other)).clickThrough, true, `${other} beside ${label}`);
    const before = await clicksIn(label);
    await view.mouse.down();
    await view.mouse.up();
    await until(async () => (await clicksIn(label)) === before + 1, `the click on ${label}`);
  }
  await d.moveTo(1000, 500);
});

test('pictures of the top row with the bar, the island and the control centre in es, en and fr', async () => {
  if (!SHOTS) return;
  mkdirSync(SHOTS, { recursive: true });
  for (const lang of ['es', 'en', 'fr']) {
    await d.invokeMain('set_lang', { lang });
    await until(() => bar().then((f) => f.evaluate((l) => window.I18N.lang === l, lang)).catch(() => false), 'the bar in ' + lang);
    // The page that loaded anew is told of the hover once the cursor comes back.
    await d.moveTo(900, 500);
    await until(async () => (await d.simWindow('menubar')).clickThrough, 'the cursor away');
    await hoverBar();
    const f = await bar();
    await press('.t[data-m="edit"]');
    await f.waitForSelector('#drop.on');
    // The picture once the bar, the island and the control centre have come to rest.
    await until(async () => {
      const frames = await Promise.all(['menubar', 'isla', 'control'].map((l) => d.frameOf(l)));
      return (await Promise.all(frames.filter(Boolean).map((fr) => fr.evaluate(animationsAtRest)))).every(Boolean);
    }, 'the top row at rest');
    const a = await view.evaluate(() => window.__VIEW__.fromScreen(0, 0));
    const z = await view.evaluate(() => window.__VIEW__.fromScreen(1920, 420));
    await view.screenshot({ path: path.join(SHOTS, `menubar_${lang}.png`), clip: { x: a.x, y: a.y, width: z.x - a.x, height: z.y - a.y } });
    await press('.t[data-m="edit"]');
  }
  await d.invokeMain('set_lang', { lang: 'es' });
});
