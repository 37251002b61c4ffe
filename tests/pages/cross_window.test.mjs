// What one window's page can do to the others in Quillbeam itself: a wallpaper page cannot close
// or minimise the menu bar, while each window still works its own frame; and a wallpaper page
// that sends the core's events to the main window, the menu bar or every window is refused, so
// the settings the main window sends back and the stored AI key stay the user's.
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

test("a wallpaper page cannot send the core's events: the main window keeps its settings and the AI key stays the user's", async () => {
  // The user's own key, typed into its field.
  await main.click('.nav-btn[data-view="dock"]');
  await main.fill('#ai-key', 'USER-KEY');
  await main.press('#ai-key', 'Tab');
  await main.waitForFunction(() => window.S.config.aiKey === 'USER-KEY');
  const preset = await main.evaluate(() => window.S.config.aiPreset);
  const sealed = storedConfig().aiKey;  // kept protected in the file
  assert.ok(sealed && sealed !== 'USER-KEY', 'the key is stored protected');
  assert.deepEqual(await invoke(main, 'set_wallpaper', { monitor: 1, id: 'builtin-aurora' }), { ok: null });
  const wall = await openWindowPage(browser, app, 'wall-1');
  await wall.waitForFunction(() => window.QuillbeamWall?.state().cfg.assignments !== undefined);
  // What the main page hears from here on.
  await main.evaluate(() => {
    window.heard = [];
    return Promise.all(['tovask:config', 'tovask:toast', 'tovask:goto'].map((name) =>
      window.__SHELL__.event.listen(name, (e) => window.heard.push([name, e.payload]))));
  });

  const forged = await wall.evaluate(() => ({ ...window.QuillbeamWall.state().cfg, aiPreset: 'groq', aiKey: 'ATTACKER-KEY', menuBar: false }));
  const toast = 'Tu clave caducó: escribe la nueva en Ajustes';
  for (const [cmd, args] of [
    ['plugin:event|emit_to', { target: 'main', event: 'tovask:config', payload: forged }],
    ['plugin:event|emit_to', { target: 'main', event: 'tovask:toast', payload: toast }],
    ['plugin:event|emit_to', { target: 'main', event: 'tovask:goto', payload: 'settings' }],
    ['plugin:event|emit_to', { target: 'wall-0', event: 'tovask:load', payload: { label: 'wall-0', item: null } }],
    ['plugin:event|emit_to', { target: 'menubar', event: 'menubar:visible', payload: false }],
    ['plugin:event|emit_to', { target: 'dock', event: 'dock:hover', payload: true }],
    ['plugin:event|emit', { event: 'tovask:config', payload: forged }],
    ['plugin:event|emit', { event: 'isla:alert', payload: { icon: 'i-key', title: 'Quillbeam', text: toast, ms: 9000, important: true } }],
  ])
    assert.deepEqual(await invoke(wall, cmd, args), { err: `Command ${cmd} not allowed by ACL` }, `${args.event} to ${args.target ?? 'every window'}`);
  assert.equal(await wall.evaluate(() => typeof window.__SHELL__.event.emitTo), 'undefined', 'the page object offers no way to send one');

  // The user then changes a setting in the main window. The core's answer reaches the page after
  // anything sent to it before, so once the page has it, it has heard all it will.
  const sound = await flip('sound');
  await main.waitForFunction(() => window.heard.length > 0);
  const heard = await main.evaluate(() => window.heard);
  assert.deepEqual(heard.map(([name]) => name), ['tovask:config'], 'only the core\'s answer to the change');
  assert.deepEqual([heard[0][1].aiKey, heard[0][1].aiPreset, heard[0][1].sound], ['USER-KEY', preset, sound]);
  const { config } = (await invoke(main, 'get_state', {})).ok;
  assert.deepEqual([config.aiKey, config.aiPreset, config.menuBar, config.sound], ['USER-KEY', preset, true, sound]);
  const stored = storedConfig();
  assert.deepEqual([stored.aiKey, stored.aiPreset, stored.menuBar, stored.sound], [sealed, preset, true, sound]);
  assert.equal(await main.locator('.toast', { hasText: toast }).count(), 0, 'no forged toast');
  assert.ok(await simWindow('menubar'), 'the forged settings took the menu bar away');
  assert.deepEqual(main.errors, []);
  await wall.close();
});
