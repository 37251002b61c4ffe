// The island in the desktop view against the real core, driven with the mouse as a person would:
// the top edge opens it and leaving closes it, clicks outside its solid part reach the window
// below, covering and full-screen windows tuck and hide it, the core's alerts and a timer show on
// it, a file dragged to the top edge opens it and drops on it, the main window's test button and
// the set-up lesson reach it, and a sleep and a wake bring it back in place.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startHost, launchBrowser, openDesktopView, together, until } from './harness.mjs';

let app, browser, view;

before(async () => {
  [app, browser] = await together(startHost({ product: true }), launchBrowser());
  // The pages' clocks run as usual until a test moves them on (a timer's minute).
  const ctx = await browser.newContext({ viewport: { width: 2000, height: 1150 } });
  await ctx.clock.install();
  await ctx.addInitScript(() => localStorage.setItem('quillbeam_tour_done_v1', '1'));
  view = await openDesktopView(ctx, app);
  await view.evaluate(() => window.__VIEW__.setZoom(1));
  await islaReady();
});

after(async () => {
  await browser?.close();
  const r = await app?.stop();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly: ' + app?.stderr.join(''));
});

// ---- the view, the screen and the mouse
const scene = () => app.api('scene');
const simWindow = async (label) => {
  const s = await scene();
  const hwnd = s.windows.find((w) => w.label === label)?.hwnd;
  return s.sim.windows.find((w) => w.hwnd === hwnd);
};
const appHwnd = async (title) => (await scene()).sim.windows.find((w) => w.role === 'app' && w.title === title).hwnd;
const control = (op, args) => app.api('control', { op, args });

// The island's and the main window's pages, as frames of the view.
async function frameOf(label) {
  const el = await view.$(`iframe[data-label="${label}"]`);
  return el && el.contentFrame();
}
async function islaReady() {
  await view.waitForSelector('iframe[data-label="isla"]');
  const f = await frameOf('isla');
  await f.waitForFunction(() => window.QuillbeamIsla && !!document.querySelector('.layer.on'));
  return f;
}
const isla = async () => (await frameOf('isla')).evaluate(() => {
  const s = window.QuillbeamIsla.state();
  return { mode: s.mode, page: s.page, hover: s.hover, timer: !!s.timer, tucked: document.getElementById('isla').classList.contains('tucked'),
    text: document.querySelector('.layer.on').innerText.replace(/\s+/g, ' ').trim() };
});
const islaIs = (pred, what, ms) => until(async () => pred(await isla()), what, ms);
const invokeMain = async (cmd, args) => (await frameOf('main')).evaluate(([c, a]) => window.__SHELL__.core.invoke(c, a), [cmd, args]);

// Moves the mouse to a screen point in steps, as a hand would.
async function moveTo(x, y, steps = 8) {
  const c = await view.evaluate(([sx, sy]) => window.__VIEW__.fromScreen(sx, sy), [x, y]);
  await view.mouse.move(c.x, c.y, { steps });
}
// The sim's cursor follows the view's mouse once per frame; the watchers see it from there.
const cursorAt = (x, y) => until(async () => { const k = (await scene()).sim.cursor; return k.x === x && k.y === y; }, `the cursor at ${x},${y}`);
async function clickAt(x, y) {
  await moveTo(x, y);
  await cursorAt(x, y);
  await view.mouse.down();
  await view.mouse.up();
}

// The primary monitor is 1920 x 1080 at the origin: the island sits centred at its top.
const CX = 960;

// The screen point at the centre of an element of the island's page.
const islaPoint = (selector) => view.evaluate((sel) => {
  const f = document.querySelector('iframe[data-label="isla"]');
  const r = f.contentDocument.querySelector(sel).getBoundingClientRect();
  const o = f.getBoundingClientRect();
  return window.__VIEW__.toScreen(o.left + r.left + r.width / 2, o.top + r.top + r.height / 2);
}, selector);

test('the top edge opens the island and leaving closes it; a click reaches it inside its solid part and the window below outside', async () => {
  const w = await simWindow('isla');
  assert.deepEqual([w.rect.left, w.rect.top, w.rect.right, w.rect.bottom], [750, 6, 1170, 346], 'centred at the top of the primary screen');
  assert.equal(w.clickThrough, true);
  await moveTo(CX, 600); 
  await islaIs((s) => s.mode === 'compact', 'the compact island');

  await moveTo(CX, 1, 12);
  await islaIs((s) => s.mode === 'expanded' && s.page === 0, 'the open island');
  assert.equal((await simWindow('isla')).clickThrough, false, 'it takes the mouse while the cursor is on it');
  const tab = await islaPoint('[data-tab="2"]');
  await clickAt(tab.x, tab.y);
  await islaIs((s) => s.page === 2, 'the Shortcuts page');

  await moveTo(CX, 700, 12);
  await islaIs((s) => s.mode === 'compact', 'the island closed again');
  await until(async () => (await simWindow('isla')).clickThrough, 'click-through again');

  // Inside the island's window but outside its pill lies the main window.
  const notepad = await appHwnd('Sin título: Bloc de notas');
  await control('activate', { hwnd: notepad });
  const main = await frameOf('main');
  await main.evaluate(() => { window.clicks = []; document.addEventListener('click', (e) => window.clicks.push([e.clientX, e.clientY])); });
  await clickAt(1160, 200);
  await main.waitForFunction(() => window.clicks.length === 1);
  assert.deepEqual(await main.evaluate(() => window.clicks[0]), [800, 50]);
  assert.equal((await scene()).sim.foreground, (await simWindow('main')).hwnd, 'the press activated the main window');
  assert.equal((await isla()).mode, 'compact');
});

const setConfig = async (patch) => {
  const { config } = await invokeMain('get_state', {});
  return invokeMain('set_config', { config: { ...config, ...patch } });
};
const shownOnScreen = async () => (await simWindow('isla')).visible &&
  view.evaluate(() => getComputedStyle(document.querySelector('iframe[data-label="isla"]')).display !== 'none');

test('a maximised window tucks the island, the top edge brings it out; a full-screen one hides it only with islaFsHide on', async () => {
  const explorer = await appHwnd('Documentos');
  await moveTo(1400, 700);
  await view.locator(`.w-app[data-hwnd="${explorer}"] button[data-action="maximize"]`).click();
  await islaIs((s) => s.tucked, 'the island tucked under the maximised window');
  assert.equal(await shownOnScreen(), true, 'a covered island is only tucked, its window stays');
  // Resting on the top edge brings it out over the window, and it goes again when the cursor leaves.
  await moveTo(CX, 1, 12);
  await islaIs((s) => !s.tucked && s.mode === 'expanded', 'the island out over the maximised window');
  await moveTo(1400, 700, 12);
  await islaIs((s) => s.tucked && s.mode === 'compact', 'the island tucked again');
  await view.locator(`.w-app[data-hwnd="${explorer}"] button[data-action="maximize"]`).click();
  await islaIs((s) => !s.tucked, 'the island back when the window is restored');

  // Full screen from the view's controls, for the window picked there.
  await view.locator('[data-tool="controls"]').click();
  const notepad = await appHwnd('Sin título: Bloc de notas');
  await view.selectOption('[data-control="window"]', notepad);
  for (const [fsHide, hidden] of [[true, true], [false, false]]) {
    await setConfig({ islaFsHide: fsHide });
    await view.locator('[data-control="fullscreen"]').click();
    await islaIs((s) => s.tucked, `the island tucked over the full-screen window (islaFsHide ${fsHide})`);
    if (hidden) await until(async () => !(await shownOnScreen()), 'the island hidden over the full-screen window');
    else {
      await view.waitForTimeout(800);
      assert.equal(await shownOnScreen(), true, 'with islaFsHide off the island is not hidden');
    }
    await control('fullscreen', { hwnd: notepad, on: false });
    await until(shownOnScreen, 'the island shown again');
    await islaIs((s) => !s.tucked, 'the island back in place');
  }
  await view.locator('[data-tool="controls"]').click();
});

// Opens the island with the mouse and presses a tab, then an element of that page.
async function pressInPanel(tab, selector) {
  await moveTo(CX, 1, 12);
  await islaIs((s) => s.mode === 'expanded', 'the open island');
  const t = await islaPoint(`[data-tab="${tab}"]`);
  await clickAt(t.x, t.y);
  await islaIs((s) => s.page === tab, 'page ' + tab);
  const b = await islaPoint(selector);
  await clickAt(b.x, b.y);
}

test('alerts raised by the core show on the island, also over a covering window, and time out', async () => {
  const explorer = await appHwnd('Documentos');
  await control('maximize', { hwnd: explorer });
  await islaIs((s) => s.tucked, 'the island tucked');
  await invokeMain('isla_alert', { icon: 'bell', title: 'Hola', text: 'Un aviso de prueba' });
  await islaIs((s) => s.mode === 'alert' && !s.tucked, 'the alert out over the maximised window');
  assert.equal((await isla()).text, 'Hola Un aviso de prueba');
  await islaIs((s) => s.mode === 'compact' && s.tucked, 'the island tucked again once the alert is over', 8000);
  await control('restore', { hwnd: explorer });
  await islaIs((s) => !s.tucked, 'the island back');

  // The Wallpaper button of the Shortcuts page turns the wallpaper, and the core says so.
  await invokeMain('set_wallpaper', { monitor: 0, id: 'builtin-aurora' });
  await view.waitForSelector('iframe[data-label="wall-0"]');
  // Paused, so that the scene does not take the browser's time.
  await invokeMain('toggle_pause', {});
  // The wallpaper lies behind the desktop icons: the mouse over it is the desktop's.
  await moveTo(1300, 100);
  await cursorAt(1300, 100);
  // The alert is kept as the page receives it: it shows for 3 s only.
  const f = await frameOf('isla');
  await f.evaluate(async () => {
    window.alerts = [];
    await window.__SHELL__.event.listen('isla:alert', (e) => window.alerts.push(e.payload));
  });
  await pressInPanel(2, '[data-wallpaper]');
  const alert = await until(() => f.evaluate(() => window.alerts[0]), 'the new-wallpaper alert');
  await moveTo(1400, 700, 12);
  const { config, library } = await invokeMain('get_state', {});
  const now = library.find((i) => i.id === config.assignments['0']);
  assert.notEqual(now.id, 'builtin-aurora');
  assert.deepEqual([alert.title, alert.text], ['Nuevo fondo', now.name]);
  await islaIs((s) => s.mode === 'compact', 'the island compact after 3 s', 6000);
});

test('a timer runs in the compact island and rings over a full-screen window', async () => {
  await pressInPanel(1, '[data-timer="60"]');
  await moveTo(1400, 700, 12);
  await islaIs((s) => s.mode === 'compact' && s.timer && /^0:5\d$/.test(s.text), 'the running timer in the compact island');
  const notepad = await appHwnd('Sin título: Bloc de notas');
  await setConfig({ islaFsHide: true });
  await control('fullscreen', { hwnd: notepad });
  await until(async () => !(await shownOnScreen()), 'the island hidden over the full-screen window');
  await view.clock.fastForward('01:00');
  await until(shownOnScreen, 'the ringing timer brings the island out over the full-screen window');
  await islaIs((s) => s.mode === 'alert' && !s.tucked, 'the timer alert');
  assert.equal((await isla()).text, '¡Tiempo! Tu temporizador terminó');
  await control('fullscreen', { hwnd: notepad, on: false });
  await view.clock.fastForward(8000);
  await islaIs((s) => s.mode === 'compact', 'the island compact after the alert');
});

test('a file dragged from the file browser to the top edge opens the island and drops on it', async () => {
  const desktop = path.join(app.root, 'Users/alex/Desktop');
  mkdirSync(desktop, { recursive: true });
  writeFileSync(path.join(desktop, 'photo.png'), 'png');
  const f = await frameOf('isla');
  await f.evaluate(async () => {
    window.drops = [];
    await window.__SHELL__.event.listen('shell:drag-drop', (e) => window.drops.push(e.payload.paths));
  });
  await view.locator('[data-tool="files"]').click();
  const panel = view.locator('[data-panel="files"]');
  await panel.locator('.fl-row[data-name="Desktop"]').dblclick();
  const row = panel.locator('.fl-row[data-name="photo.png"]');
  await row.hover();
  await view.mouse.down();
  // Into the zone under the island, a rest, then on towards the top edge.
  await moveTo(CX + 200, 150);
  await view.waitForTimeout(300);
  await moveTo(CX + 150, 80);
  await until(async () => !(await simWindow('isla')).clickThrough, 'the island taking the drag');
  await moveTo(CX, 2);
  await islaIs((s) => s.mode === 'expanded', 'the island open under the dragged file');
  // The window starts below the top edge: the file is let go on the open panel.
  await moveTo(CX, 40, 4);
  await view.waitForSelector('iframe[data-label="isla"].drop-target');
  await view.mouse.up();
  await f.waitForFunction(() => window.drops.length === 1);
  assert.deepEqual(await f.evaluate(() => window.drops[0]), [path.join(desktop, 'photo.png')]);
  // The dropped file is offered to the converter, whose wheel goes when left alone for 20 s.
  await islaIs((s) => s.mode === 'ring', 'the converter\'s wheel for the dropped file');
  await view.locator('[data-tool="files"]').click();
  await moveTo(1400, 700, 12);
  // The wheel stays while the cursor rests on the island: the page must know it left first.
  await islaIs((s) => !s.hover, 'the cursor off the island');
  await view.clock.fastForward(20000);
  await islaIs((s) => s.mode === 'compact', 'the island closed');
});

test('the main window\'s test button shows an alert on the island; the set-up lesson\'s island answer brings it on', async () => {
  await control('activate', { hwnd: (await simWindow('main')).hwnd });
  const main = await frameOf('main');
  await main.locator('.nav-btn[data-view="isla"]').click();
  await main.locator('#btn-alert').click();
  await islaIs((s) => s.mode === 'alert', 'the test alert');
  assert.equal((await isla()).text, 'Hola desde Quillbeam Así se ven los avisos en la Isla');

  await main.locator('#isla-switch').click();
  await view.waitForSelector('iframe[data-label="isla"]', { state: 'detached' });
  await main.locator('#btn-alert').click();
  await main.waitForFunction(() => [...document.querySelectorAll('.toast')].some((t) => t.textContent === 'Enciende la Isla primero'));

  const bubble = main.locator('.tour-bubble');
  const press = async (button) => {
    const b = bubble.locator(`.tbtn.${button}:not([hidden]):not([disabled])`);
    await b.waitFor();
    await b.click();
  };
  await main.locator('#btn-learn').click();
  await bubble.locator('.tb-item[data-lesson="setup"]').click();
  await press('next');
  for (let i = 0; i < 3; i++) {
    await press('no');
    await bubble.locator('.tbtn.no[disabled]').waitFor({ state: 'detached' });
  }
  await main.waitForFunction(() => document.querySelector('.tour-bubble .tb-text').textContent.startsWith('¿Quieres la Isla arriba'));
  await press('yes');
  await islaReady();
  const w = await simWindow('isla');
  assert.deepEqual([w.rect.left, w.rect.top, w.rect.right, w.rect.bottom, w.visible], [750, 6, 1170, 346, true]);
  await islaIs((s) => s.mode === 'compact' && !s.tucked, 'the island on, compact and in sight');
  assert.equal(await (await frameOf('isla')).evaluate(() => window.QuillbeamIsla.state().geo.sides), true, 'with its side items');
  await view.keyboard.press('Escape');
  await main.waitForSelector('.tour-layer', { state: 'detached' });
});

test('after a sleep and a wake the island is made anew in place and follows the mouse again', async () => {
  await moveTo(CX, 1, 12);
  await islaIs((s) => s.mode === 'expanded', 'the open island');
  await (await frameOf('isla')).evaluate(() => { window.before = true; });
  await view.locator('[data-tool="controls"]').click();
  await view.locator('[data-control="suspend"]').click();
  await until(async () => (await scene()).sim.suspended, 'the computer asleep');
  await moveTo(1400, 700, 12);
  await view.locator('[data-control="resume"]').click();
  await view.locator('[data-tool="controls"]').click();
  await until(async () => {
    const f = await frameOf('isla');
    return f && f.evaluate(() => !window.before && !!window.QuillbeamIsla && !!document.querySelector('.layer.on')).catch(() => false);
  }, 'a new island page after the wake', 20000);
  const w = await simWindow('isla');
  assert.deepEqual([w.rect.left, w.rect.top, w.rect.right, w.rect.bottom, w.visible, w.clickThrough], [750, 6, 1170, 346, true, true]);
  await islaIs((s) => s.mode === 'compact' && !s.tucked, 'the new island compact and in sight');
  await moveTo(CX, 1, 12);
  await islaIs((s) => s.mode === 'expanded', 'the new island open under the mouse');
  await moveTo(1400, 700, 12);
  await islaIs((s) => s.mode === 'compact', 'and closed again');
});
