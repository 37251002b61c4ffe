// The launcher in the desktop view against the real core: the view's keyboard presses its hot
// key, which shows it on the monitor under the cursor; clicking another window hides it; the sim's
// controls press the chord, and refuse another program a chord that Quillbeam holds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';

let d, view;
before(async () => { d = await startDesktop(); view = d.view; });
after(async () => { await d?.stop(); });

const spotWindow = () => d.simWindow('spot');

test('Alt+Space on the view\'s keyboard shows the launcher; another window taking the focus hides it', async () => {
  await until(async () => (await d.scene()).sim.hotKeys.registered.length === 1, 'the hot key registered');
  await d.control('cursor', { x: 2400, y: 500 });
  await view.locator('body').focus();
  await view.keyboard.press('Alt+Space');
  await until(async () => (await spotWindow())?.visible === true, 'the launcher shown');
  const w = await spotWindow();
  assert.deepEqual([w.rect.left, w.rect.top], [1920 + 570, 211], 'on the second monitor, under the cursor');
  assert.equal((await d.scene()).sim.foreground, w.hwnd, 'with the focus');

  await new Promise((r) => setTimeout(r, 700));  // past the grace after a show
  const notepad = (await d.scene()).sim.windows.find((x) => x.role === 'app' && x.class === 'Notepad').hwnd;
  await d.control('activate', { hwnd: notepad });
  await until(async () => (await spotWindow())?.visible === false, 'the launcher hidden on focus loss');
});

test('the controls press the chord, and another program cannot take a chord Quillbeam holds', async () => {
  await view.click('#btn-controls');
  await view.locator('[data-control="press-alt-space"]').click();
  await until(async () => (await spotWindow())?.visible === true, 'the launcher shown by the button');
  await view.locator('[data-control="hold-alt-space"]').check();
  await until(async () => /registered that chord/.test(await view.locator('#controls-status').textContent()), 'the refusal');
  assert.equal((await d.scene()).sim.hotKeys.held.length, 0);
  const r = await d.control('press_hot_key', { modifiers: 1, vk: 0x20 });
  assert.notEqual(r.id, null, 'the press still reaches Quillbeam');
});
