// The control centre in the desktop view against the real core: switched on, its window sits at
// the top right of the primary monitor and lets clicks through; once its page reports the pill,
// the cursor over the pill takes clicks while a click elsewhere in its area still reaches the
// window below; switched off, the window goes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';

let d, view;
before(async () => { d = await startDesktop(); view = d.view; });
after(async () => { await d?.stop(); });

test('switched on, the window sits at the top right and lets clicks through outside the reported pill', async () => {
  await d.setConfig({ controlCenter: true });
  await view.waitForSelector('iframe[data-label="control"]');
  await until(async () => (await d.simWindow('control'))?.rect.left === 1540, 'the window placed');
  const w = await d.simWindow('control');
  assert.deepEqual([w.rect.left, w.rect.top, w.rect.right, w.rect.bottom], [1540, 0, 1920, 640], 'the top-right corner');
  await until(async () => (await d.simWindow('control')).clickThrough === true, 'click-through');

  // The page reports its pill; hovering it takes the clicks.
  const page = await d.frameOf('control');
  await page.evaluate(() => window.__SHELL__.core.invoke('control_hit', { pill: [40, 6, 150, 28], panel: null }));
  await d.moveTo(1600, 20);
  await d.cursorAt(1600, 20);
  await until(async () => (await d.simWindow('control')).clickThrough === false, 'the pill takes clicks');

  // Below the pill, inside the window's area, lies Notepad: the click reaches it.
  const notepad = await d.appHwnd('Sin título: Bloc de notas');
  await d.control('move', { hwnd: notepad, left: 1400, top: 200, right: 1900, bottom: 700 });
  const main = (await d.simWindow('main')).hwnd;
  await d.control('activate', { hwnd: main });
  await d.clickAt(1700, 400);
  await until(async () => (await d.simWindow('control')).clickThrough === true, 'click-through again off the pill');
  await until(async () => (await d.scene()).sim.foreground === notepad, 'the window below took the click');

  await d.setConfig({ controlCenter: false });
  await until(async () => !(await d.simWindow('control')), 'the window closed');
});
