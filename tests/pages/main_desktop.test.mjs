// The main window's desktop settings in the desktop view, against the real core: its dock, glass
// and taskbar-style controls change the real dock and taskbar, its desktop-icons switch gives the
// desktop's shortcuts their tiles and takes them back, and the welcome tour's set-up answers turn
// the dock on with glass icons.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';

let d, view, main;
before(async () => {
  d = await startDesktop({ reducedMotion: 'reduce' });
  view = d.view;
  main = await d.frameOf('main');
  await d.control('activate', { hwnd: (await d.simWindow('main')).hwnd });
});
after(async () => { await d?.stop(); });

const shot = async (name) => {
  if (process.env.QB_SHOTS_DIR) await view.screenshot({ path: path.join(process.env.QB_SHOTS_DIR, name + '.png') });
};
// A click on a control of the main window, where the desktop view shows it: Playwright scrolls it
// into view and presses only once nothing (the topmost dock, a toast) lies over it.
const press = (sel) => main.locator(sel).click();
const dockRoot = async () => (await d.frameOf('dock')).evaluate(() => ({
  glass: document.documentElement.classList.contains('glass'),
  level: document.documentElement.style.getPropertyValue('--gl'),
  glassIcons: document.body.classList.contains('glassicons'),
}));
const taskbarLook = () => view.evaluate(() => {
  const el = document.querySelector('.w-taskbar[data-primary="true"]');
  return { look: el.dataset.look, background: getComputedStyle(el).backgroundColor };
});
const shortcutPicture = (name) => view.evaluate((n) => document.querySelector(`.desk-icon[data-desktop-file="${n}"] canvas`)?.dataset.picture || '', name);

test('the dock, glass and taskbar-style controls change the real dock and taskbar', async () => {
  await press('.nav-btn[data-view="dock"]');
  await press('input[data-key="dock"]');
  await view.waitForSelector('iframe[data-label="dock"]');
  await until(async () => (await d.simWindow('dock'))?.visible, 'the dock window shown');

  await press('input[data-key="glass"]');
  await until(async () => (await dockRoot()).glass, 'the dock in glass');
  // The slider's thumb dragged from where it rests to four fifths of its track.
  const slider = main.locator('input[data-key="glassLevel"]');
  await slider.scrollIntoViewIfNeeded();
  const box = await slider.boundingBox();
  const was = Number(await slider.inputValue());
  const thumb = 16;
  const at = (v) => box.x + thumb / 2 + v * (box.width - thumb);
  await view.mouse.move(at(was), box.y + box.height / 2, { steps: 4 });
  await view.mouse.down();
  await view.mouse.move(at(0.8), box.y + box.height / 2, { steps: 8 });
  await view.mouse.up();
  const level = await slider.inputValue();
  assert.ok(Math.abs(Number(level) - 0.8) < 0.11, `the slider moved to about 0.8 (${level})`);
  await until(async () => Number((await dockRoot()).level) === Number(level), 'the glass level on the dock');
  await press('input[data-key="dockGlassIcons"]');
  await until(async () => (await dockRoot()).glassIcons, 'the glass icons');

  await press('.nav-btn[data-view="settings"]');
  assert.equal((await taskbarLook()).look, 'dark');
  await press('#seg-taskbar button[data-v="color"]');
  const coloured = await until(async () => { const t = await taskbarLook(); return /^#/.test(t.look) && t; }, 'the taskbar in colour');
  const [r, g, b] = coloured.look.slice(1).match(/../g).map((x) => parseInt(x, 16));
  assert.equal(coloured.background, `rgb(${r}, ${g}, ${b})`);
  await press('.nav-btn[data-view="dock"]');
  await shot('desktop-view-dock-glass-colour');
  await press('.nav-btn[data-view="settings"]');
  await press('#seg-taskbar button[data-v="off"]');
  await until(async () => (await taskbarLook()).look === 'dark', 'the taskbar as before');

  await press('.nav-btn[data-view="dock"]');
  await press('input[data-key="dockGlassIcons"]');
  await until(async () => !(await dockRoot()).glassIcons, 'the plain icons again');
  await press('input[data-key="dock"]');
  await view.waitForSelector('iframe[data-label="dock"]', { state: 'detached' });
});

test('the desktop icons switch shows the shortcuts\' tiles on the desktop and their icons again after', async () => {
  const before = await until(() => shortcutPicture('Google Chrome.lnk'), 'the shortcut\'s own picture');
  assert.match(before, /chrome\.exe\|/);
  await press('#desktop-icons');
  await until(async () => /mac_icons.Google Chrome\.ico\|/.test(await shortcutPicture('Google Chrome.lnk')), 'the tile on the desktop');
  await shot('desktop-view-mac-icons');
  await main.waitForFunction(() => !document.getElementById('desktop-icons').disabled);
  await press('#desktop-icons');
  await until(async () => (await shortcutPicture('Google Chrome.lnk')) === before, 'the icon back');
});

test('the tour\'s set-up answers for the dock and glass icons turn them on in the core', async () => {
  await main.evaluate(() => window.Tour.learn('setup'));
  const button = async (which) => {
    const b = main.locator(`.tbtn.${which}:not([hidden]):not([disabled])`);
    await b.click();
  };
  await button('next');
  // Yes to the dock and to the glass icons, no to the rest.
  for (const yes of [true, false, true, false, false, false]) await button(yes ? 'yes' : 'no');
  await main.waitForFunction(() => document.querySelector('.tbtn.next:not([hidden])')?.textContent === '¡Entendido!');
  await button('next');
  await view.waitForSelector('iframe[data-label="dock"]');
  await until(async () => (await dockRoot()).glassIcons, 'the glass icons');
  await until(async () => (await d.scene()).sim.windows.filter((w) => w.class === 'Shell_TrayWnd').every((w) => !w.visible), 'the taskbar hidden');
  const { config } = await d.invokeMain('get_state', {});
  assert.deepEqual([config.dock, config.hideTaskbar, config.controlCenter, config.dockAutohide, config.dockGlassIcons, config.menuBar, config.autostart],
    [true, true, true, 'smart', true, false, false]);
  assert.deepEqual(view.errors, []);
});

test('a view opens at its top, however far down the view before it was scrolled', async () => {
  const r = (await d.simWindow('main')).rect;
  // Where the heading of a view lies against the scrolling area, and how far that area is scrolled.
  const where = (view) => main.evaluate((v) => {
    const area = document.getElementById('main');
    const a = area.getBoundingClientRect();
    const t = document.querySelector(`#view-${v} h2`).getBoundingClientRect();
    return { scrolled: area.scrollTop, headingShown: t.top >= a.top && t.bottom <= a.bottom };
  }, view);
  for (const [from, to] of [['isla', 'dock'], ['dock', 'isla'], ['dock', 'settings']]) {
    await press(`.nav-btn[data-view="${from}"]`);
    // The wheel turned over the view's content, as a person reads down it.
    await d.moveTo(r.left + 700, r.top + 400);
    await until(async () => {
      await view.mouse.wheel(0, 200);
      return (await where(from)).scrolled >= 900;
    }, `the ${from} view scrolled down`);
    await press(`.nav-btn[data-view="${to}"]`);
    assert.deepEqual(await where(to), { scrolled: 0, headingShown: true }, `${to} after ${from}`);
  }
});
