// The dock in the desktop view against the real core, driven with the mouse as a person would:
// switched on, it hides the sim's taskbar and shows the seeded pins and the running applications
// with their tiles; a new window adds a running item and closing it takes it away; a maximised
// window tucks it and the bottom edge brings it out; over a full-screen window its window is
// hidden too; clicks outside its solid part reach the window below; switched off, the taskbar
// comes back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';

let d, view;
before(async () => { d = await startDesktop(); view = d.view; });
after(async () => { await d?.stop(); });

const taskbarsShown = async () => (await d.scene()).sim.windows.filter((w) => w.class === 'Shell_TrayWnd').map((w) => w.visible);

// What the dock's page shows: its items in order, and whether it is slid out of view.
const dockPage = async () => (await d.frameOf('dock')).evaluate(() => ({
  hidden: document.getElementById('dock').classList.contains('hidden'),
  items: [...document.querySelectorAll('#row > .it, #row > .sep')].map((el) => el.classList.contains('sep') ? { sep: true } : {
    key: el.dataset.key, name: el.querySelector('.tip').textContent, running: el.classList.contains('running'),
    picture: el.querySelector('.ic img')?.src.startsWith('data:image/png;base64,') ?? false,
  }),
}));
const dockIs = (pred, what, ms) => until(async () => pred(await dockPage()), what, ms);
const SETTINGS = 'shell:AppsFolder\\windows.immersivecontrolpanel_cw5n1h2txyewy!microsoft.windows.immersivecontrolpanel';
const itemOf = (page, tail) => page.items.find((i) => i.key?.toLowerCase().endsWith(tail.toLowerCase()));

test('switched on, the dock hides the taskbar and shows the pins and the running applications with their pictures', async () => {
  assert.ok((await taskbarsShown()).every(Boolean), 'the taskbars shown before');
  await d.setConfig({ dock: true, hideTaskbar: true });
  await view.waitForSelector('iframe[data-label="dock"]');
  await until(async () => (await taskbarsShown()).every((v) => !v), 'every taskbar hidden');

  await dockIs((p) => p.items.length > 6 && p.items.filter((i) => i.key).every((i) => i.picture || /^::/.test(i.key)),
    'the items with their pictures');
  const page = await dockPage();
  assert.deepEqual(page.items.slice(0, 3).map((i) => i.key), ['::start', '::search', '::quillbeam']);
  // Seeded once: the shell, the installed browser, then Settings.
  assert.deepEqual(page.items.slice(3, 6).map((i) => i.key.replace(/^.*[\\/]/, '').toLowerCase()),
    ['explorer.exe', 'chrome.exe', SETTINGS.replace(/^.*[\\/]/, '')]);
  assert.equal(itemOf(page, 'chrome.exe').running, false, 'the browser pinned, not running');
  const notepad = itemOf(page, 'Microsoft.WindowsNotepad_8wekyb3d8bbwe!App');
  assert.ok(notepad?.running, 'the running Notepad shown as running');
  assert.ok(page.items.some((i) => i.sep), 'the divider before the places');
  assert.equal(page.items.at(-1).key, 'shell:RecycleBinFolder');
  // The page draws what the core built.
  const core = await d.invokeMain('dock_state', {});
  assert.deepEqual(page.items.filter((i) => i.key).map((i) => [i.key, i.name, i.running]),
    core.items.filter((i) => i.kind !== 'sep').map((i) => [i.key, i.name, i.running]));

  const w = await d.simWindow('dock');
  assert.deepEqual([w.rect.left, w.rect.top, w.rect.right, w.rect.bottom], [0, 700, 1920, 1080], 'a band on the bottom edge of the monitor');
  assert.equal(w.clickThrough, true);
});

test('a new window adds its running item and closing it takes the item away', async () => {
  const settings = async () => itemOf(await dockPage(), SETTINGS);
  assert.equal((await settings()).running, false, 'Settings pinned and not running while its window is cloaked');
  const hwnd = (await d.control('add_window', {
    class: 'SettingsWindow', title: 'Configuración', pid: 7512, appId: SETTINGS.replace(/^.*[\\/]/, ''),
    rect: { left: 2100, top: 100, right: 3400, bottom: 900 },
  })).hwnd;
  await until(async () => (await settings()).running, 'the pinned Settings marked running');
  assert.equal((await dockPage()).items.filter((i) => i.key === SETTINGS).length, 1, 'and listed once');
  await d.control('close', { hwnd });
  await until(async () => !(await settings()).running, 'the running mark gone');

  const notepad = await d.appHwnd('Sin título: Bloc de notas');
  await d.control('close', { hwnd: notepad });
  await dockIs((p) => !itemOf(p, 'Microsoft.WindowsNotepad_8wekyb3d8bbwe!App'), 'the unpinned Notepad gone with its window');
});

test('a maximised window tucks the dock and the bottom edge brings it out; over full screen its window hides', async () => {
  const edge = await d.appHwnd('Nueva pestaña - Microsoft Edge');
  await d.control('move', { hwnd: edge, left: 200, top: 100, right: 1400, bottom: 800 });
  await d.moveTo(960, 400);
  await dockIs((p) => !p.hidden, 'the dock out while nothing covers it');
  await d.control('maximize', { hwnd: edge });
  await dockIs((p) => p.hidden, 'the dock tucked under the maximised window');

  await d.moveTo(960, 1079, 12);
  await d.cursorAt(960, 1079);
  await dockIs((p) => !p.hidden, 'the dock out at the bottom edge');
  assert.equal((await d.simWindow('dock')).clickThrough, false, 'it takes the mouse at the edge');
  await d.moveTo(960, 300, 12);
  await dockIs((p) => p.hidden, 'tucked again once the mouse went away');
  await until(async () => (await d.simWindow('dock')).clickThrough, 'click-through again');

  // Going full screen tucks the dock that was out, and then hides its window.
  await d.control('restore', { hwnd: edge });
  await dockIs((p) => !p.hidden, 'the dock out beside the restored window');
  await d.control('fullscreen', { hwnd: edge });
  await dockIs((p) => p.hidden, 'the dock tucked over the full-screen window');
  await until(async () => (await d.simWindow('dock')).visible === false, 'the dock window hidden over the full-screen window');
  await d.control('fullscreen', { hwnd: edge, on: false });
  await d.control('restore', { hwnd: edge });
  await d.moveTo(960, 1079, 12);
  await until(async () => (await d.simWindow('dock')).visible === true, 'the dock window shown again');
  await dockIs((p) => !p.hidden, 'and the dock out');
});

test('a click beside the dock reaches the window below; switched off, the dock goes and the taskbar comes back', async () => {
  const edge = await d.appHwnd('Nueva pestaña - Microsoft Edge');
  const main = (await d.simWindow('main')).hwnd;
  await d.control('activate', { hwnd: main });
  // Inside the dock's band, away from its shelf, lies the Edge window.
  // The hand comes to rest there, and clicks once the dock lets the mouse through.
  await d.moveTo(250, 760);
  await d.cursorAt(250, 760);
  await until(async () => (await d.simWindow('dock')).clickThrough, 'the mouse let through beside the shelf');
  await d.clickUntil(async () => (await d.scene()).sim.foreground === edge, 'the window below took the click');

  await d.setConfig({ dock: false });
  await until(async () => !(await d.simWindow('dock')), 'the dock window closed');
  await until(async () => (await taskbarsShown()).every(Boolean), 'every taskbar shown again');
});
