// What one window's page can do to the others in Quillbeam itself: a wallpaper page cannot close
// or minimise the menu bar, while each window still works its own frame.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { startHost, launchBrowser, openWindowPage, cacheSceneCaptures, together, until } from './harness.mjs';

let app, browser, main;

before(async () => {
  [app, browser] = await together(startHost({ product: true }), launchBrowser());
  const ctx = await browser.newContext({ viewport: { width: 1200, height: 780 }, reducedMotion: 'reduce' });
  await ctx.addInitScript(() => localStorage.setItem('quillbeam_tour_done_v1', '1'));
  await cacheSceneCaptures(ctx);
  main = await ctx.newPage();
  main.errors = [];
  main.on('pageerror', (e) => main.errors.push(e));
  await main.goto(await app.windowUrl('main'));
  await main.waitForFunction(() => window.S && window.S.platform !== undefined);
});

after(async () => {
  await browser?.close();
  const r = await app?.stop();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly: ' + app?.stderr.join(''));
});

const invoke = (page, cmd, args) =>
  page.evaluate(([c, a]) => window.__SHELL__.core.invoke(c, a).then((v) => ({ ok: v }), (e) => ({ err: String(e) })), [cmd, args]);
const storedConfig = () => {
  const file = readdirSync(app.root, { recursive: true }).find((f) => path.basename(f) === 'config.json');
  return JSON.parse(readFileSync(path.join(app.root, file), 'utf8'));
};
const simWindow = async (label) => {
  const scene = await app.api('scene');
  const hwnd = scene.windows.find((w) => w.label === label)?.hwnd;
  return hwnd ? scene.sim.windows.find((w) => w.hwnd === hwnd) : null;
};
// Flips a switch of the main window's settings as a person does, and waits for the core's answer.
async function flip(key) {
  const sel = `input[type=checkbox][data-key="${key}"]`;
  const view = await main.evaluate((q) => document.querySelector(q).closest('.view').id.slice(5), sel);
  await main.click(`.nav-btn[data-view="${view}"]`);
  const was = await main.locator(sel).isChecked();
  await main.locator(sel).click();
  await main.waitForFunction(([k, want]) => window.S.config[k] === want, [key, !was]);
  return !was;
}

test('a wallpaper page cannot close or minimise the menu bar; each window still works its own frame', async () => {
  assert.equal(await flip('menuBar'), true);
  const before = await until(() => simWindow('menubar'), 'the menu bar');
  assert.deepEqual(await invoke(main, 'set_wallpaper', { monitor: 0, id: 'builtin-aurora' }), { ok: null });
  const wall = await openWindowPage(browser, app, 'wall-0');
  for (const op of ['close', 'minimize', 'toggle_maximize', 'start_dragging'])
    assert.deepEqual(await invoke(wall, 'plugin:window|' + op, { label: 'menubar' }), { err: 'una ventana solo puede cambiarse a sí misma, no a menubar' }, op);
  // Reading another window is still answered.
  assert.deepEqual(await invoke(wall, 'plugin:window|is_minimized', { label: 'menubar' }), { ok: false });

  // The main window's own title bar, pressed as a person does: the minimise button minimises it.
  await main.click('#tb-min');
  await until(() => simWindow('main').then((w) => w.minimized), 'the main window minimised');
  // The bar's window is the one that was there, neither minimised nor maximised, and still wanted.
  const bar = await simWindow('menubar');
  assert.deepEqual([bar.hwnd, bar.minimized, bar.maximized], [before.hwnd, false, false]);
  assert.equal((await invoke(main, 'get_state', {})).ok.config.menuBar, true);
  assert.equal(storedConfig().menuBar, true);
  await wall.close();
});
