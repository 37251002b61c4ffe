// The desktop view in a real browser against the shell host on the default scenario: what it
// draws, and that clicks, the tray, the dialog stand-ins and file drops reach the shell.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startHost, launchBrowser, together, until as waitFor } from './harness.mjs';

const buildDir = process.env.QB_BUILD_DIR || path.resolve(import.meta.dirname, '../../build');
const shots = path.join(buildDir, 'tests/pages/screenshots');

let host, browser, page;
const errors = [];

before(async () => {
  [host, browser] = await together(startHost(), launchBrowser());
  page = await browser.newPage({ viewport: { width: 1600, height: 900 } });
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(host.view);
  await page.evaluate(() => window.__VIEW__.ready);
  await mainReady();
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  const r = await host?.stop();
  assert.equal(r.code, 0, 'the host ends cleanly: ' + host.stderr.join(''));
});

// ---- helpers
const scene = () => page.evaluate(() => window.__VIEW__.scene);
const until = (fn, arg) => page.waitForFunction(fn, arg);
const appHwnd = (s, title) => s.sim.windows.find((w) => w.role === 'app' && w.title === title).hwnd;
const mainFrame = () => page.frame({ url: (u) => u.pathname.endsWith('/index.html') && u.pathname.startsWith('/w/') });

async function mainReady() {
  await page.waitForSelector('iframe[data-label="main"]');
  await until(() => document.querySelector('iframe[data-label="main"]').contentWindow.__SHELL__ !== undefined);
}

// A call from the main window's page, as the core sees it.
const invoke = (cmd, args) =>
  page.evaluate(([c, a]) => document.querySelector('iframe[data-label="main"]').contentWindow.__SHELL__.core.invoke(c, a), [cmd, args]);

async function client(x, y) {
  return page.evaluate(([sx, sy]) => window.__VIEW__.fromScreen(sx, sy), [x, y]);
}

async function clickScreen(x, y, options) {
  const c = await client(x, y);
  await page.mouse.click(c.x, c.y, options);
}

// The window element the browser hits at a screen point: a data-hwnd, an iframe's label, or null.
const hitAt = (x, y) => page.evaluate(([sx, sy]) => {
  const c = window.__VIEW__.fromScreen(sx, sy);
  const el = document.elementFromPoint(c.x, c.y);
  const w = el && el.closest('[data-hwnd], iframe[data-label]');
  return w ? (w.dataset.label ? 'label:' + w.dataset.label : w.dataset.hwnd) : null;
}, [x, y]);

// An element's box in screen pixels.
const screenBox = (selector) => page.evaluate((sel) => {
  const r = document.querySelector(sel).getBoundingClientRect();
  const a = window.__VIEW__.toScreen(r.left, r.top);
  const b = window.__VIEW__.toScreen(r.right, r.bottom);
  return { left: a.x, top: a.y, width: b.x - a.x, height: b.y - a.y };
}, selector);

function near(actual, expected, slack, what) {
  for (const k of Object.keys(expected)) {
    assert.ok(Math.abs(actual[k] - expected[k]) <= slack, `${what}.${k}: ${actual[k]} is not within ${slack} of ${expected[k]}`);
  }
}

// ---- tests

test('draws both monitors, the app windows in paint order and the main window in place', async () => {
  const s = await scene();
  assert.equal(await page.locator('.monitor').count(), 2);
  const zoom = await page.evaluate(() => window.__VIEW__.zoom);
  const slack = Math.ceil(2 / zoom);
  near(await screenBox('.monitor:nth-child(2)'), { left: 1920, top: 0, width: 1920, height: 1080 }, slack, 'second monitor');
  near(await screenBox('iframe[data-label="main"]'), { left: 360, top: 150, width: 1200, height: 780 }, slack, 'main window');

  // Shown app windows, bottom first by their z-index; the minimised and the cloaked one are not drawn.
  const drawn = await page.evaluate(() => [...document.querySelectorAll('.w-app[data-hwnd]')]
    .filter((e) => getComputedStyle(e).display !== 'none')
    .sort((a, b) => Number(a.style.zIndex) - Number(b.style.zIndex))
    .map((e) => e.dataset.title));
  assert.deepEqual(drawn, ['Nueva pestaña - Microsoft Edge', 'Documentos', 'Sin título: Bloc de notas']);
  // What the browser hits follows the stacking: main over Notepad over Explorer.
  assert.equal(await hitAt(200, 120), appHwnd(s, 'Documentos'));
  assert.equal(await hitAt(300, 400), appHwnd(s, 'Sin título: Bloc de notas'));
  assert.equal(await hitAt(800, 500), 'label:main');
  assert.equal(await hitAt(100, 1060), null, 'the taskbar is no window of an app');
  assert.equal(await page.locator('.desk-icon').count(), s.sim.desktopFiles.length);
  assert.equal(await page.locator('[data-taskbar] .tb-clock').count(), 2);
  await page.screenshot({ path: path.join(shots, 'desktop_fit.png') });
});

test('the mouse reaches the sim cursor, a press activates the window, title buttons work', async () => {
  const s = await scene();
  const explorer = appHwnd(s, 'Documentos');
  const notepad = appHwnd(s, 'Sin título: Bloc de notas');
  await page.evaluate(() => { document.querySelector('iframe[data-label="main"]').contentWindow.__mark = 'kept'; });

  // Inside the main window's iframe the position is still in screen pixels.
  const c = await client(900, 500);
  await page.mouse.move(c.x, c.y);
  await until(() => { const k = window.__VIEW__.scene.sim.cursor; return Math.abs(k.x - 900) <= 3 && Math.abs(k.y - 500) <= 3; });

  await clickScreen(200, 120);
  await until((h) => window.__VIEW__.scene.sim.foreground === h, explorer);
  const order = (await scene()).sim.windows.filter((w) => w.role === 'app').map((w) => w.hwnd);
  assert.ok(order.indexOf(explorer) > order.indexOf(notepad), 'Explorer is above Notepad now');
  assert.equal(await hitAt(300, 400), explorer);
  // A press inside the main window's page (where Explorer does not cover it) activates it.
  const mainHwnd = s.windows.find((w) => w.label === 'main').hwnd;
  await clickScreen(1400, 850);
  await until((h) => window.__VIEW__.scene.sim.foreground === h, mainHwnd);

  const btn = (hwnd, action) => page.locator(`.w-app[data-hwnd="${hwnd}"] button[data-action="${action}"]`);
  await clickScreen(200, 120);
  await until((h) => window.__VIEW__.scene.sim.foreground === h, explorer);
  await btn(explorer, 'maximize').click();
  await until((h) => window.__VIEW__.scene.sim.windows.find((w) => w.hwnd === h).maximized, explorer);
  await btn(explorer, 'maximize').click();
  await until((h) => !window.__VIEW__.scene.sim.windows.find((w) => w.hwnd === h).maximized, explorer);
  await btn(explorer, 'minimize').click();
  await until((h) => window.__VIEW__.scene.sim.windows.find((w) => w.hwnd === h).minimized, explorer);
  assert.equal(await page.locator(`.w-app[data-hwnd="${explorer}"]`).isVisible(), false);
  // Its task button brings it back.
  await page.locator(`[data-taskbar] [data-task-hwnd="${explorer}"]`).first().click();
  await until((h) => { const w = window.__VIEW__.scene.sim.windows.find((x) => x.hwnd === h); return !w.minimized && window.__VIEW__.scene.sim.foreground === h; }, explorer);

  const edge = appHwnd(s, 'Nueva pestaña - Microsoft Edge');
  await btn(edge, 'close').click();
  await until((h) => !window.__VIEW__.scene.sim.windows.some((w) => w.hwnd === h), edge);
  await page.waitForSelector(`.w-app[data-hwnd="${edge}"]`, { state: 'detached' });

  assert.equal(await page.evaluate(() => document.querySelector('iframe[data-label="main"]').contentWindow.__mark), 'kept',
    'the main window page was never reloaded');
});

test('the tray icon, its tooltip and its menu reach the shell', async () => {
  const icon = page.locator('[data-tray-icon]');
  await until(() => Number(document.querySelector('[data-tray-icon] canvas').dataset.drawn) >= 1);
  const px = await page.evaluate(() => [...document.querySelector('[data-tray-icon] canvas').getContext('2d').getImageData(8, 8, 1, 1).data]);
  // The canvas keeps premultiplied pixels: a colour may come back one off.
  for (const v of px) assert.ok(Math.abs(v - 0xC0) <= 1, `pixel ${px}`);
  await icon.hover();
  assert.equal(await page.locator('[data-tray-tooltip]').textContent(), 'Dravo OS Quillbeam');

  await icon.click();
  await icon.click({ button: 'right' });
  const menu = page.locator('[data-tray-menu]');
  assert.deepEqual(await menu.locator('.menu-item, .menu-sep').evaluateAll((els) => els.map((e) => e.classList.contains('menu-sep') ? '-' : e.textContent)),
    ['Abrir', '-', 'Pausar todo', 'Salir']);
  assert.equal(await menu.locator('[data-item-id="pause"]').getAttribute('aria-checked'), 'false');
  await menu.locator('[data-item-id="open"]').click();
  assert.equal(await menu.isVisible(), false, 'the menu closes after a choice');

  let events;
  await waitFor(async () => (events = await invoke('tray_events', {})).some((e) => e.kind === 'menu'), 'the menu choice among the tray events');
  assert.deepEqual(events.map((e) => e.kind === 'menu' ? 'menu:' + e.id : e.kind), ['click', 'right_click', 'menu:open']);
});

test('message boxes, confirmations and the open dialog are answered through the stand-ins', async () => {
  const box = (kind) => page.locator(`[data-dialog-id][data-kind="${kind}"]`);
  const frame = mainFrame();

  // Outside text is shown as text.
  await frame.evaluate(() => window.alert('<img src=x onerror="window.pwned=1"> hola'));
  await box('message').waitFor();
  assert.equal(await box('message').locator('.dialog-text').textContent(), '<img src=x onerror="window.pwned=1"> hola');
  assert.equal(await box('message').locator('img').count(), 0);
  await box('message').locator('button[data-answer="ok"]').click();
  await box('message').waitFor({ state: 'detached' });

  for (const [button, expected] of [['cancel', false], ['ok', true]]) {
    const answer = invoke('confirm', { text: '¿Borrar la escena?' });
    await box('confirm').waitFor();
    assert.equal(await box('confirm').locator('.dialog-text').textContent(), '¿Borrar la escena?');
    await box('confirm').locator(`button[data-answer="${button}"]`).click();
    assert.equal(await answer, expected);
    await box('confirm').waitFor({ state: 'detached' });
  }

  const desktop = path.join(host.root, 'Users/alex/Desktop');
  writeFileSync(path.join(desktop, 'clip.mp4'), 'not really a video');
  writeFileSync(path.join(desktop, 'notes.docx'), 'filtered out');
  const picked = invoke('open_files', { title: 'Elegir vídeo' });
  const open = box('open');
  await open.waitFor();
  await open.locator('.fl-row[data-name="Desktop"]').dblclick();
  await open.locator('.fl-row[data-name="clip.mp4"]').waitFor();
  assert.equal(await open.locator('.fl-row[data-name="notes.docx"]').count(), 0, 'the filter hides other files');
  await open.locator('.fl-row[data-name="clip.mp4"]').click();
  await open.locator('button[data-answer="ok"]').click();
  assert.deepEqual(await picked, [path.join(desktop, 'clip.mp4')]);

  const cancelled = invoke('open_files', {});
  await open.waitFor();
  await open.locator('button[data-answer="cancel"]').click();
  assert.equal(await cancelled, null);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
});

const activate = (hwnd) => host.api('control', { op: 'activate', args: { hwnd } });

test('a file dragged from the file browser drops onto the window under the pointer', async () => {
  const frame = mainFrame();
  const s = await scene();
  await activate(s.windows.find((w) => w.label === 'main').hwnd);
  await until(() => { const s = window.__VIEW__.scene; return s.sim.foreground === s.windows.find((w) => w.label === 'main').hwnd; });
  await frame.evaluate(async () => {
    window.drops = [];
    await window.__SHELL__.event.listen('shell:drag-drop', (e) => window.drops.push(e.payload));
  });
  const desktop = path.join(host.root, 'Users/alex/Desktop');
  writeFileSync(path.join(desktop, 'sea.png'), 'png');
  await page.locator('[data-tool="files"]').click();
  const panel = page.locator('[data-panel="files"]');
  await panel.locator('.fl-row[data-name="Desktop"]').dblclick();
  const row = panel.locator('.fl-row[data-name="sea.png"]');
  await row.waitFor();

  const dragTo = async (x, y) => {
    await row.hover();
    await page.mouse.down();
    const c = await client(x, y);
    await page.mouse.move(c.x, c.y, { steps: 4 });
    await page.mouse.up();
  };
  // Onto the bare desktop and onto an app window: nothing reaches the shell's windows.
  await dragTo(3000, 500);
  await dragTo(200, 400);
  await dragTo(1000, 600);
  await frame.waitForFunction(() => window.drops.length === 1);
  const [drop] = await frame.evaluate(() => window.drops);
  assert.deepEqual(drop.paths, [path.join(desktop, 'sea.png')]);
  const zoom = await page.evaluate(() => window.__VIEW__.zoom);
  // In physical pixels of the window, as the web view gives it.
  const { rect } = (await scene()).sim.windows.find((w) => w.hwnd === s.windows.find((x) => x.label === 'main').hwnd);
  near(drop.position, { x: 1000 - rect.left, y: 600 - rect.top }, Math.ceil(2 / zoom), 'drop position');
  assert.equal(await page.locator('#drop-overlay').isVisible(), false);
  await page.locator('[data-tool="files"]').click();
});

test('files dragged from the file browser move the sim cursor with the left button held', async () => {
  await page.locator('[data-tool="files"]').click();
  const row = page.locator('[data-panel="files"] .fl-row[data-name="sea.png"]');
  await row.waitFor();
  await row.hover();
  await page.mouse.down();
  const c = await client(1500, 700);
  await page.mouse.move(c.x, c.y, { steps: 4 });
  const held = await until(() => { const k = window.__VIEW__.scene.sim.cursor; return k.left && Math.abs(k.x - 1500) < 4 && k; });
  assert.ok(held, 'the cursor follows the drag with the button down');
  await page.mouse.up();
  await until(() => window.__VIEW__.scene.sim.cursor.left === false);
  await page.locator('[data-tool="files"]').click();
});

test('a click-through window lets presses reach the window below it', async () => {
  const s = await scene();
  const notepad = appHwnd(s, 'Sin título: Bloc de notas');
  const mainHwnd = s.windows.find((w) => w.label === 'main').hwnd;
  await activate(notepad);
  await activate(mainHwnd);
  await until((h) => window.__VIEW__.scene.sim.foreground === h, mainHwnd);
  // Over Notepad's visible part, left of the main window.
  // Always on top, so it stays above Notepad when Notepad comes to the front.
  await invoke('open_window', { label: 'ghost', page: 'isla.html', x: 270, y: 300, width: 80, height: 200, clickThrough: true, alwaysOnTop: true });
  await page.waitForSelector('iframe[data-label="ghost"]');
  await until(() => document.querySelector('iframe[data-label="ghost"]').style.display !== 'none');
  assert.equal(await page.locator('iframe[data-label="ghost"]').evaluate((f) => getComputedStyle(f).pointerEvents), 'none');
  assert.equal(await hitAt(300, 400), notepad);
  await clickScreen(300, 400);
  await until((h) => window.__VIEW__.scene.sim.foreground === h, notepad);

  await invoke('click_through', { label: 'ghost', on: false });
  await until(() => getComputedStyle(document.querySelector('iframe[data-label="ghost"]')).pointerEvents !== 'none');
  assert.equal(await hitAt(300, 400), 'label:ghost');
  await invoke('close_window', { label: 'ghost' });
  await page.waitForSelector('iframe[data-label="ghost"]', { state: 'detached' });
  assert.deepEqual(errors, []);
});

test('malformed view requests get a clear answer and the view keeps serving', async () => {
  const deep = '['.repeat(100000) + ']'.repeat(100000);
  const post = async (op, body) => {
    const res = await fetch(new URL(`/view/${host.token}/api/${op}`, host.view), { method: 'POST', body });
    return [res.status, (await res.text()).trim()];
  };
  assert.deepEqual(await post('control', `{"op":"cursor","args":${deep}}`), [400, 'malformed JSON: nested more than 127 levels deep']);
  for (const [op, args] of [['cursor', { x: 'a', y: 1 }], ['control', { op: 5 }], ['tray', { kind: 5 }],
    ['drop', { label: 'main', x: 'a' }], ['close', { label: 5 }], ['window_url', { label: 5 }]]) {
    const [status, text] = await post(op, JSON.stringify(args));
    assert.equal(status, 400, op);
    assert.equal(JSON.parse(text).ok, false, op);
  }
  const overSocket = await page.evaluate(async ([token, d]) => {
    const ws = await new Promise((resolve) => { const s = new WebSocket(`ws://${location.host}/view/${token}/ws`); s.onopen = () => resolve(s); });
    const answers = [];
    const all = new Promise((resolve) => {
      ws.onmessage = (m) => { const f = JSON.parse(m.data); if (f.t !== 'scene' && answers.push(f) === 3) resolve(); };
    });
    ws.send(`{"op":"control","id":1,"args":${d}}`);
    ws.send('{"op":5,"id":2}');
    ws.send('{"op":"window_url","id":3,"args":{"label":"main"}}');
    await all;
    ws.close();
    return answers;
  }, [host.token, deep]);
  assert.deepEqual(overSocket[0], { t: 'error', error: 'malformed message: nested more than 127 levels deep' });
  assert.deepEqual([overSocket[1].id, overSocket[1].ok], [2, false]);
  assert.deepEqual([overSocket[2].id, overSocket[2].ok], [3, true]);
  assert.equal((await host.api('scene')).windows.some((w) => w.label === 'main'), true);
});
