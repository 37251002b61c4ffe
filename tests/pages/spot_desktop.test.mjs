// The launcher in the desktop view against the real core: the view's keyboard presses its hot
// key, which shows it on the monitor under the cursor; clicking another window hides it; with
// Alt+Space held by another program the sim's controls show the chord as taken.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHost, launchBrowser, openDesktopView, together, until } from './harness.mjs';

let app, browser, view;

before(async () => {
  [app, browser] = await together(startHost({ product: true }), launchBrowser());
  const ctx = await browser.newContext({ viewport: { width: 2000, height: 1150 } });
  await ctx.addInitScript(() => localStorage.setItem('quillbeam_tour_done_v1', '1'));
  view = await openDesktopView(ctx, app);
});

after(async () => {
  await browser?.close();
  const r = await app?.stop();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly: ' + app?.stderr.join(''));
});

const scene = () => app.api('scene');
const control = (op, args) => app.api('control', { op, args });
const spotWindow = async () => {
  const s = await scene();
  const hwnd = s.windows.find((w) => w.label === 'spot')?.hwnd;
  return hwnd ? s.sim.windows.find((w) => w.hwnd === hwnd) : null;
};

test('Alt+Space on the view\'s keyboard shows the launcher; another window taking the focus hides it', async () => {
  await until(async () => (await scene()).sim.hotKeys.registered.length === 1, 'the hot key registered');
  await control('cursor', { x: 2400, y: 500 });
  await view.locator('body').focus();
  await view.keyboard.press('Alt+Space');
  await until(async () => (await spotWindow())?.visible === true, 'the launcher shown');
  const w = await spotWindow();
  assert.deepEqual([w.rect.left, w.rect.top], [1920 + 570, 211], 'on the second monitor, under the cursor');
  assert.equal((await scene()).sim.foreground, w.hwnd, 'with the focus');

  await new Promise((r) => setTimeout(r, 700));  // past the grace after a show
  const notepad = (await scene()).sim.windows.find((x) => x.role === 'app' && x.class === 'Notepad').hwnd;
  await control('activate', { hwnd: notepad });
  await until(async () => (await spotWindow())?.visible === false, 'the launcher hidden on focus loss');
});

test('the hold control gives Alt+Space to another program', async () => {
  const box = view.locator('[data-control="hold-alt-space"]');
  await box.check();
  await until(async () => (await scene()).sim.hotKeys.held.length === 1, 'the chord held');
  const r = await control('press_hot_key', { modifiers: 1, vk: 0x20 });
  assert.equal(r.id, null, 'the press goes to the other program');
  await box.uncheck();
  await until(async () => (await scene()).sim.hotKeys.held.length === 0, 'the chord let go');
});
