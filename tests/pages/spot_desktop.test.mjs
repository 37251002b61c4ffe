// The launcher in the desktop view against the real core: the view's keyboard presses its hot
// key, which shows it on the monitor under the cursor; clicking another window hides it; the sim's
// controls press the chord, and refuse another program a chord that Quillbeam holds.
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

test('the controls press the chord, and another program cannot take a chord Quillbeam holds', async () => {
  await view.click('#btn-controls');
  await view.locator('[data-control="press-alt-space"]').click();
  await until(async () => (await spotWindow())?.visible === true, 'the launcher shown by the button');
  await view.locator('[data-control="hold-alt-space"]').check();
  await until(async () => /registered that chord/.test(await view.locator('#controls-status').textContent()), 'the refusal');
  assert.equal((await scene()).sim.hotKeys.held.length, 0);
  const r = await control('press_hot_key', { modifiers: 1, vk: 0x20 });
  assert.notEqual(r.id, null, 'the press still reaches Quillbeam');
});
