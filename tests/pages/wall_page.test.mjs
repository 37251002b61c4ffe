// The wallpaper page in Quillbeam itself: it passes play, pause and the frame rate to a scene at
// once and fades a new wallpaper in over the old one; and on the test host, where events come as
// the core would send them, it obeys only the events meant for its own window and clears at once
// when told to show nothing. A scene of the user that hears nothing stands still while its
// wallpaper is paused all the same.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startHost, launchBrowser, openDesktopView, openWindowPage, fakeCommands, until, together } from './harness.mjs';

const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGOQqzgBRwzEcQAuchXhm9p23gAAAABJRU5ErkJggg==';
let app, host, browser, view;

before(async () => {
  [app, host, browser] = await together(startHost({ product: true }), startHost(), launchBrowser());
  // The tour is done, so that the main window's buttons take clicks.
  view = await openDesktopView(browser, app, { width: 1280, height: 720 }, () => {
    try {
      localStorage.setItem('quillbeam_tour_done_v1', '1');
    } catch (e) { /* a scene's frame has no storage here */ }
  });
});

after(async () => {
  await browser?.close();
  const r = await app?.stop();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly: ' + app?.stderr.join(''));
  assert.equal((await host?.stop())?.code, 0, 'the test host ends cleanly');
});

const fromMain = (fn, arg) => view.evaluate(([f, a]) => {
  const shell = document.querySelector('iframe[data-label="main"]').contentWindow.__SHELL__;
  return new Function('shell', 'a', `return (${f})(shell, a)`)(shell, a);
}, [fn.toString(), arg]);
const invoke = (cmd, args) => fromMain((shell, a) => shell.core.invoke(a.cmd, a.args), { cmd, args });

const wallFrame = () => view.frames().find((f) => { try { return new URL(f.url()).pathname.endsWith('/wall.html'); } catch (e) { return false; } });
const stageOf = (frame) => frame.evaluate(() => [...document.getElementById('stage').children].map((e) => ({ tag: e.tagName, on: e.classList.contains('on') })));
const stage = () => stageOf(wallFrame());
const wallState = () => wallFrame().evaluate(() => window.QuillbeamWall.state());
// The messages a scene page has had since this was called.
async function heardBy(scene) {
  await scene.evaluate(() => { window.__got = []; addEventListener('message', (e) => window.__got.push(e.data)); });
  return () => scene.evaluate(() => window.__got);
}

test('a scene hears play, pause and its frame rate at once', async () => {
  assert.equal(await invoke('set_wallpaper', { monitor: 0, id: 'builtin-aurora' }), null);
  await until(async () => wallFrame() && (await stage().catch(() => [])).some((e) => e.tag === 'IFRAME' && e.on), 'the scene frame');
  const scene = await until(() => wallFrame().childFrames()[0], 'the scene page');
  // The monitor loop has its say first: the screen is seen, so the wallpaper plays.
  await until(async () => (await wallState()).playing === true, 'the first status');
  assert.ok(new URL(scene.url()).pathname.endsWith('/scenes/aurora.html'), 'a built-in scene is a page beside wall.html');
  assert.equal(await (await scene.frameElement()).getAttribute('sandbox'), null, 'built-in scenes are not sandboxed');
  const got = await heardBy(scene);

  // Pausing every wallpaper: the new settings and the wallpaper's stop both reach the scene.
  assert.equal(await invoke('toggle_pause', {}), true);
  await until(async () => JSON.stringify((await got()).at(-1)) === JSON.stringify({ tovask: 'pause', fps: 30 }), 'the pause message');
  assert.equal((await wallState()).playing, false);
  const heard = (await got()).length;
  const { config } = await invoke('get_state', {});
  await invoke('set_config', { config: { ...config, sceneFps: 60 } });
  await until(async () => (await got()).length > heard, 'the new frame rate');
  assert.deepEqual((await got()).slice(heard), [{ tovask: 'pause', fps: 60 }], 'a new sceneFps reaches a running scene at once');
  assert.equal(await invoke('toggle_pause', {}), false);
  await until(async () => (await wallState()).playing === true, 'the wallpaper playing again');
});

test('a new wallpaper fades in over the old one; nothing clears the stage at once', async () => {
  const pictures = path.join(app.root, 'Users/alex/Pictures');
  mkdirSync(pictures, { recursive: true });
  writeFileSync(path.join(pictures, 'azul.png'), Buffer.from(PNG, 'base64'));
  const [image] = await invoke('import_paths', { paths: [path.join(pictures, 'azul.png')] });
  assert.equal(image.kind, 'image');

  const sent = Date.now();
  assert.equal(await invoke('set_wallpaper', { monitor: 0, id: image.id }), null);
  await until(async () => (await stage()).some((e) => e.tag === 'IMG' && e.on), 'the image');
  const during = await stage();
  if (Date.now() - sent < 500) assert.equal(during.length, 2, 'the old scene stays under it for a while');
  await until(async () => (await stage()).length === 1, 'the old scene to go');
  assert.deepEqual(await stage(), [{ tag: 'IMG', on: true }]);
  assert.ok(Date.now() - sent >= 600, 'not before 650 ms');
  const src = await wallFrame().evaluate(() => document.querySelector('#stage img').src);
  assert.notEqual(new URL(src).port, String(app.pagePort), 'a user file comes through the asset origin');
});

test('events for another window are ignored; a load of nothing clears the stage at once', async () => {
  const control = await openWindowPage(browser, host, 'main');
  await control.evaluate(() => window.__SHELL__.core.invoke('open_window', { label: 'wall-0', page: 'wall.html', width: 640, height: 360 }));
  const ctx = await browser.newContext({ viewport: { width: 640, height: 360 } });
  const aurora = { id: 'builtin-aurora', name: 'Aurora', kind: 'scene', src: 'scenes/aurora.html', builtin: true };
  await fakeCommands(ctx, {
    get_lang: 'es', wall_ready: { item: aurora, playing: true, config: { sound: false, volume: 0.5, fit: 'cover', sceneFps: 30 }, primary: false },
    widgets_hit: null, battery_state: [false, 87], media_now: null,
  });
  const wall = await ctx.newPage();
  await wall.goto(await host.windowUrl('wall-0'));
  await until(async () => (await stageOf(wall)).some((e) => e.tag === 'IFRAME' && e.on), 'the scene frame');
  const got = await heardBy(await until(() => wall.mainFrame().childFrames()[0], 'the scene page'));
  // As the core sends them, through the host.
  const emit = (event, payload) => wall.evaluate(([e, p]) => window.realInvoke('emit_to', { label: 'wall-0', event: e, payload: p }), [event, payload]);
  const state = () => wall.evaluate(() => window.QuillbeamWall.state());

  // The wall page's own handlers run before one added later: once this one has had the load for
  // wall-1, the page has had both events.
  await wall.evaluate(() => { window.__heard = []; window.__SHELL__.event.listen('tovask:load', (e) => window.__heard.push(e.payload.label)); });
  await emit('tovask:state', { label: 'wall-1', playing: false });
  await emit('tovask:load', { label: 'wall-1', item: null });
  await until(() => wall.evaluate(() => window.__heard.includes('wall-1')), 'the events for wall-1 at the wall page');
  assert.equal((await state()).playing, true, 'another label: ignored');
  assert.equal((await state()).item.id, 'builtin-aurora');
  assert.deepEqual(await got(), []);

  await emit('tovask:load', { label: 'wall-0', item: null });
  await until(async () => (await stageOf(wall)).length === 0, 'an empty stage');
  assert.equal((await state()).item, null);
  await ctx.close();
  await control.close();
});

// Scenes of the user that hear no message and count what they draw in their title: one by
// animation frames, one by a timer.
const COUNTING = {
  frames: 'let n = 0; const tick = () => { document.title = String(++n); requestAnimationFrame(tick); }; requestAnimationFrame(tick);',
  timer: 'let n = 0; setInterval(() => { document.title = String(++n); }, 20);',
};

test('a scene of the user that ignores the pause message stands still while covered or paused', async () => {
  const ids = {};
  for (const [name, script] of Object.entries(COUNTING)) {
    const folder = path.join(app.root, 'Users/alex/Documents', name);
    mkdirSync(folder, { recursive: true });
    writeFileSync(path.join(folder, 'index.html'), `<!doctype html><title>0</title><script>${script}</script>`);
    [{ id: ids[name] }] = await invoke('import_paths', { paths: [folder] });
  }
  assert.equal(await invoke('set_wallpaper', { monitor: 0, id: ids.frames }), null);
  assert.equal(await invoke('set_wallpaper', { monitor: 1, id: ids.timer }), null);

  // A window's page, as a frame of the view.
  const windowFrame = async (label) => (await view.$(`iframe[data-label="${label}"]`))?.contentFrame();
  const sceneOf = async (label) => (await windowFrame(label))?.childFrames()[0];
  const count = async (label) => Number(await (await sceneOf(label)).title());
  const playingIs = (label, want) => until(async () => (await (await windowFrame(label)).evaluate(() => window.QuillbeamWall.state().playing)) === want,
    `${label} ${want ? 'playing' : 'paused'}`);
  // Thirty frames of the wallpaper page itself, which goes on drawing: a scene that ran would
  // draw in them too.
  const aWhile = async () => (await windowFrame('wall-0')).evaluate(() => new Promise((resolve) => {
    let n = 0;
    const f = () => (++n >= 30 ? resolve() : requestAnimationFrame(f));
    requestAnimationFrame(f);
  }));
  const risesPast = (label, n) => until(async () => (await count(label)) > n, `${label} drawing past ${n}`);
  // The count stops rising, then stays where it stopped.
  const standsStill = async (label) => {
    let last = -1;
    const still = await until(async () => {
      const now = await count(label);
      await aWhile();
      const same = now === last && now === (await count(label));
      last = now;
      return same && now;
    }, `${label} standing still`);
    await aWhile();
    await aWhile();
    assert.equal(await count(label), still, `${label} draws nothing while paused`);
    return still;
  };

  await playingIs('wall-0', true);
  await risesPast('wall-0', 20);
  await risesPast('wall-1', 20);

  // Covered by a maximised window, and seen again: the scene goes on where it stopped.
  const scene = await app.api('scene');
  const hwndOf = (label) => scene.windows.find((w) => w.label === label).hwnd;
  const notepad = scene.sim.windows.find((w) => w.class === 'Notepad').hwnd;
  const control = (op, args) => app.api('control', { op, args });
  await control('minimize', { hwnd: hwndOf('main') });
  await control('maximize', { hwnd: notepad });
  await playingIs('wall-0', false);
  const covered = await standsStill('wall-0');
  await control('restore', { hwnd: notepad });
  await playingIs('wall-0', true);
  // A scene loaded anew would count from 1 again.
  const next = await until(async () => { const n = await count('wall-0'); return Number.isFinite(n) && n !== covered && { n }; }, 'wall-0 drawing again');
  assert.ok(next.n > covered, `it carries on from ${covered}, not from the start (${next.n})`);

  // Paused by the user from the main window: both stand still; the timer's scene too, once it
  // has been paused a while, and both load afresh when played again.
  await control('restore', { hwnd: hwndOf('main') });
  await control('activate', { hwnd: hwndOf('main') });
  const pauseButton = async () => (await windowFrame('main')).locator('#btn-pause');
  await (await pauseButton()).click();
  await playingIs('wall-0', false);
  await playingIs('wall-1', false);
  await standsStill('wall-0');
  const scenePage = async (label) => (await sceneOf(label)).url();
  const firstUrl = await scenePage('wall-1');
  await until(async () => (await scenePage('wall-1')) === 'about:blank', 'the timer\'s scene unloaded', 30000);
  await (await pauseButton()).click();
  await playingIs('wall-1', true);
  await until(async () => (await scenePage('wall-1')) === firstUrl, 'the timer\'s scene loaded again');
  await risesPast('wall-1', 20);
  await risesPast('wall-0', 20);
  assert.deepEqual(view.errors, []);
});
