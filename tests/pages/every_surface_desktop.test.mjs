// Quillbeam with every surface on at once, in the desktop view against the real core: wallpapers
// on both screens with the widgets on the primary one, the island, the dock (the taskbar hidden),
// the control centre and the menu bar. The roads where the parts meet, each taken as a person
// takes it: a wallpaper picked in the main window reaches its screen and the statuses; a click on
// a running program in the dock brings it to the front, the dock marks it and the menu bar names
// it; the hot key opens the launcher and the dock's start item the start panel, each put away
// when another window takes the focus; a short click on bare desktop over a widget, under the
// overlays' windows, runs its action; and quitting ends the process within its time and gives
// the taskbar back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { scaled, until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { dockHand } from './dock_hand.mjs';

let d, view;
const { dock, itemOnScreen, atRest, clickOn } = dockHand(() => d);
const NOTEPAD = 'Microsoft.WindowsNotepad_8wekyb3d8bbwe!App';
const OVERLAYS = ['isla', 'dock', 'control', 'menubar'];
const item = (id, kind, x, y) => ({ id, kind, x, y, size: 's', text: null, tz: null, opts: null });
const sim = async () => (await d.scene()).sim;

before(async () => {
  d = await startDesktop();
  view = d.view;
  await d.invokeMain('set_wallpaper', { monitor: 0, id: 'builtin-aurora' });
  await d.setConfig({ isla: true, dock: true, hideTaskbar: true, dockAutohide: 'never', controlCenter: true, menuBar: true });
  await d.invokeMain('widgets_save', { layout: [item('k1', 'clock', 0.85, 0.3)], grid: false });
  for (const label of [...OVERLAYS, 'wall-0']) await view.waitForSelector(`iframe[data-label="${label}"]`);
  await until(() => dock(() => !document.getElementById('dock').classList.contains('hidden')), 'the dock shown');
  await until(async () => (await d.frameOf('wall-0')).evaluate(() => document.querySelectorAll('#widgets .w.clock').length === 1), 'the clock drawn');
  // The wallpapers are paused until the widget's road, so that their scenes do not take the
  // browser's time.
  await d.invokeMain('toggle_pause', {});
});
after(async () => { await d?.stop(); });

test('a wallpaper picked in the main window reaches its screen, and the main window hears the statuses', async () => {
  const main = await d.frameOf('main');
  await main.evaluate(() => window.__SHELL__.event.listen('tovask:status', (e) => { window.__statuses = e.payload; }));
  assert.equal(await d.invokeMain('set_wallpaper', { monitor: 1, id: 'builtin-seda' }), null);
  await view.waitForSelector('iframe[data-label="wall-1"]');
  await until(async () => (await (await d.frameOf('wall-1')).evaluate(() => window.QuillbeamWall.state().item?.id)) === 'builtin-seda', 'the scene loaded on the second screen');
  assert.equal(await (await d.frameOf('wall-0')).evaluate(() => window.QuillbeamWall.state().item?.id), 'builtin-aurora', 'the first screen keeps its own');
  const statuses = await until(() => main.evaluate(() => (window.__statuses?.length === 2 ? window.__statuses : null)), 'a status per screen');
  assert.notEqual(statuses[1].reason, 'empty', 'the second screen no longer empty');
});

test('a click on a running program in the dock brings it to the front; the dock marks it and the menu bar names it', async () => {
  const notepad = await d.appHwnd('Sin título: Bloc de notas');
  await d.control('activate', { hwnd: await d.appHwnd('Nueva pestaña - Microsoft Edge') });
  await atRest();
  await clickOn(await itemOnScreen(NOTEPAD));
  await until(async () => (await sim()).foreground === notepad, 'the notepad in front');
  await until(() => dock((k) => [...document.querySelectorAll('#row > .it.active')].some((e) => e.dataset.key.endsWith(k)), NOTEPAD), 'the dock marks it active');
  // The core's record of the program in front follows the focus on its own tick: the name is
  // the dock's, and the record and the bar are read together until both give it.
  const name = await dock((k) => [...document.querySelectorAll('#row > .it')].find((e) => e.dataset.key.endsWith(k)).querySelector('.tip').textContent, NOTEPAD);
  await until(async () => {
    const front = await d.invokeMain('menubar_app', {});
    const shown = await (await d.frameOf('menubar')).evaluate(() => document.getElementById('appname').textContent);
    return !front.explorer && front.name === name && shown === name;
  }, 'the bar names it');
  await atRest();
});

test('the hot key opens the launcher and the dock\'s start item the start panel; another window taking the focus puts each away', async () => {
  await until(async () => (await sim()).hotKeys.registered.length === 1, 'the hot key registered');
  // The keyboard in one of Quillbeam's own windows: the chord is the system's all the same.
  await d.control('activate', { hwnd: (await d.simWindow('main')).hwnd });
  await (await d.frameOf('main')).locator('h1').click();
  assert.equal(await view.evaluate(() => document.activeElement?.dataset.label), 'main');
  await view.keyboard.press('Alt+Space');
  await until(async () => (await d.simWindow('spot'))?.visible === true, 'the launcher shown');
  const opened = [['spot', null], ['start', '::start']];
  for (const [label, key] of opened) {
    if (key) {
      await atRest();
      await clickOn(await itemOnScreen(key));
      await until(async () => (await d.simWindow(label))?.visible === true, label + ' shown');
    }
    // Past the grace after a show (600 ms on the sim's clock), a click on another window puts it
    // away.
    await d.control('advance', { seconds: 1 });
    await d.clickAt(400, 200);
    await until(async () => (await d.simWindow(label)).visible === false, label + ' put away');
  }
});

test('a short click on bare desktop over a widget runs its action under the overlays\' windows', async () => {
  await d.invokeMain('toggle_pause', {});
  await until(async () => (await d.invokeMain('get_state', {})).config.pausedAll === false, 'the wallpapers playing');
  for (const w of (await sim()).windows.filter((x) => x.role === 'app')) await d.control('minimize', { hwnd: w.hwnd });
  const at = await (await d.frameOf('wall-0')).evaluate(() => {
    const r = document.querySelector('#widgets .w.clock').getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
  });
  // The clock lies under the control centre's window, outside its pill: that part lets clicks through.
  const control = (await d.simWindow('control')).rect;
  assert.ok(at.x > control.left && at.y < control.bottom, `the card (${at.x},${at.y}) under the control centre's window`);
  const since = await d.journalMark();
  await d.moveTo(at.x, at.y);
  await d.cursorAt(at.x, at.y);
  await until(async () => (await d.simWindow('control')).clickThrough, 'the control centre lets the mouse through');
  await d.clickUntil(async () => (await d.startsSince(since)).some((s) => s.includes('ms-clock:')), 'the clock opened');
});

test('quitting ends Quillbeam within its time and gives the taskbar back', async () => {
  const appData = path.join(d.app.root, 'Users/alex/AppData/Roaming/com.corvantix.tovask');
  assert.ok(existsSync(path.join(appData, 'taskbar_hidden_backup.json')), 'the taskbar hidden behind its backup');
  const t0 = Date.now();
  d.invokeMain('app_quit', {}).catch(() => {});
  const { code } = await d.app.exited;
  assert.equal(code, 0, d.app.stderr.join(''));
  // The core's watchdog ends the exit after 3 s whatever it waits for; a busy machine adds to
  // that, a hang never ends.
  assert.ok(Date.now() - t0 < scaled(10000), 'within the watchdog\'s 3 s and what a busy machine adds');
  assert.equal(existsSync(path.join(appData, 'taskbar_hidden_backup.json')), false, 'the taskbar restored from its backup');
});
