// The wallpaper page in Quillbeam itself: it obeys only the events meant for its own window,
// passes play, pause and the frame rate to a scene at once, fades a new wallpaper in over the old
// one and clears at once when told to show nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startHost, launchBrowser, openDesktopView, until, together } from './harness.mjs';

const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEElEQVR4nGOQqzgBRwzEcQAuchXhm9p23gAAAABJRU5ErkJggg==';
let app, browser, view;

before(async () => {
  [app, browser] = await together(startHost({ product: true }), launchBrowser());
  view = await openDesktopView(browser, app, { width: 1280, height: 720 });
});

after(async () => {
  await browser?.close();
  const r = await app?.stop();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly: ' + app?.stderr.join(''));
});

const fromMain = (fn, arg) => view.evaluate(([f, a]) => {
  const shell = document.querySelector('iframe[data-label="main"]').contentWindow.__SHELL__;
  return new Function('shell', 'a', `return (${f})(shell, a)`)(shell, a);
}, [fn.toString(), arg]);
const invoke = (cmd, args) => fromMain((shell, a) => shell.core.invoke(a.cmd, a.args), { cmd, args });
// An event sent to wall-0 as the core would send it.
const toWall = (event, payload) => fromMain((shell, a) => shell.event.emitTo('wall-0', a.event, a.payload), { event, payload });

const wallFrame = () => view.frames().find((f) => { try { return new URL(f.url()).pathname.endsWith('/wall.html'); } catch (e) { return false; } });
const stage = () => wallFrame().evaluate(() => [...document.getElementById('stage').children].map((e) => ({ tag: e.tagName, on: e.classList.contains('on') })));
const wallState = () => wallFrame().evaluate(() => window.QuillbeamWall.state());

test('events for another window are ignored; a scene hears play, pause and its frame rate', async () => {
  assert.equal(await invoke('set_wallpaper', { monitor: 0, id: 'builtin-aurora' }), null);
  await until(async () => wallFrame() && (await stage().catch(() => [])).some((e) => e.tag === 'IFRAME' && e.on), 'the scene frame');
  const scene = await until(() => wallFrame().childFrames()[0], 'the scene page');
  // The monitor loop has its say first: the screen is seen, so the wallpaper plays.
  await until(async () => (await wallState()).playing === true, 'the first status');
  assert.ok(new URL(scene.url()).pathname.endsWith('/scenes/aurora.html'), 'a built-in scene is a page beside wall.html');
  assert.equal(await (await scene.frameElement()).getAttribute('sandbox'), null, 'built-in scenes are not sandboxed');
  await scene.evaluate(() => { window.__got = []; addEventListener('message', (e) => window.__got.push(e.data)); });
  const got = () => scene.evaluate(() => window.__got);

  // The wall page's own handlers run before one added later: once this one has had the load for
  // wall-1, the page has had both events.
  await wallFrame().evaluate(() => { window.__heard = []; window.__SHELL__.event.listen('tovask:load', (e) => window.__heard.push(e.payload.label)); });
  await toWall('tovask:state', { label: 'wall-1', playing: false });
  await toWall('tovask:load', { label: 'wall-1', item: null });
  await until(() => wallFrame().evaluate(() => window.__heard.includes('wall-1')), 'the events for wall-1 at the wall page');
  assert.equal((await wallState()).playing, true, 'another label: ignored');
  assert.equal((await wallState()).item.id, 'builtin-aurora');
  assert.deepEqual(await got(), []);

  await toWall('tovask:state', { label: 'wall-0', playing: false });
  await until(async () => (await got()).length === 1, 'the pause message');
  assert.deepEqual((await got())[0], { tovask: 'pause', fps: 30 });
  const cfg = (await wallState()).cfg;
  await toWall('tovask:config', { ...cfg, sceneFps: 60 });
  await until(async () => (await got()).length === 2, 'the new frame rate');
  assert.deepEqual((await got())[1], { tovask: 'pause', fps: 60 }, 'a new sceneFps reaches a running scene at once');
});

test('a new wallpaper fades in over the old one; nothing clears the stage at once', async () => {
  const pictures = path.join(app.root, 'Users/alex/Pictures');
  mkdirSync(pictures, { recursive: true });
  writeFileSync(path.join(pictures, 'azul.png'), Buffer.from(PNG, 'base64'));
  const [image] = await invoke('import_paths', { paths: [path.join(pictures, 'azul.png')] });
  assert.equal(image.kind, 'image');

  const sent = Date.now();
  await toWall('tovask:load', { label: 'wall-0', item: image });
  await until(async () => (await stage()).some((e) => e.tag === 'IMG' && e.on), 'the image');
  const during = await stage();
  if (Date.now() - sent < 500) assert.equal(during.length, 2, 'the old scene stays under it for a while');
  await until(async () => (await stage()).length === 1, 'the old scene to go');
  assert.deepEqual(await stage(), [{ tag: 'IMG', on: true }]);
  assert.ok(Date.now() - sent >= 600, 'not before 650 ms');
  const src = await wallFrame().evaluate(() => document.querySelector('#stage img').src);
  assert.notEqual(new URL(src).port, String(app.pagePort), 'a user file comes through the asset origin');

  await toWall('tovask:load', { label: 'wall-0', item: null });
  await until(async () => (await stage()).length === 0, 'an empty stage');
  assert.equal((await wallState()).item, null);
});
