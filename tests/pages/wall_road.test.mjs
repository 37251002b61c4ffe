// One wallpaper request from end to end, in Quillbeam itself on the simulated desktop seen through
// the desktop view: an imported video set on the primary screen plays behind the desktop icons
// and under every window, the main window hears its status, and covering the screen, going full
// screen or running on battery pauses it until the screen can be seen again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { startHost, launchBrowser, buildDir, openDesktopView, until, together } from './harness.mjs';

const fixture = path.join(import.meta.dirname, 'fixtures/wall_clip.webm');
const shots = path.join(buildDir, 'tests/pages/screenshots');
let app, browser, view;

before(async () => {
  [app, browser] = await together(startHost({ product: true }), launchBrowser());
  const videos = path.join(app.root, 'Users/alex/Videos');
  mkdirSync(videos, { recursive: true });
  copyFileSync(fixture, path.join(videos, 'olas_del-mar.webm'));
  view = await openDesktopView(browser, app);
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  const r = await app?.stop();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly: ' + app?.stderr.join(''));
});

// Calls and events of the main window's page, as it makes and hears them.
const inMain = (fn, arg) => view.evaluate(([f, a]) => {
  const w = document.querySelector('iframe[data-label="main"]').contentWindow;
  return new Function('shell', 'w', 'a', `return (${f})(shell, w, a)`)(w.__SHELL__, w, a);
}, [fn.toString(), arg]);
const invoke = (cmd, args) => inMain((shell, w, a) => shell.core.invoke(a.cmd, a.args), { cmd, args });
const statuses = () => inMain((shell, w) => w.__wallStatuses || []);
const control = (op, args) => app.api('control', { op, args });

// The wallpaper window's page as the desktop view holds it.
const wallFrame = () => view.frames().find((f) => { try { return new URL(f.url()).pathname.endsWith('/wall.html'); } catch (e) { return false; } });
const wallFrameOf = (f) => { try { return new URL(f.url()).pathname.endsWith('/wall.html') ? f : null; } catch (e) { return null; } };
const video = () => wallFrame()?.evaluate(() => {
  const v = document.querySelector('#stage video');
  return v ? { playing: !v.paused, time: v.currentTime, on: v.classList.contains('on'), src: v.src } : null;
});

// The window element the browser hits at a screen point; with `drawn`, also a frame that lets the
// mouse through (what is drawn there).
const hitAt = (x, y, drawn = false) => view.evaluate(([sx, sy, all]) => {
  const style = all ? document.head.appendChild(document.createElement('style')) : null;
  if (style) style.textContent = 'iframe[data-label] { pointer-events: auto !important; }';
  const c = window.__VIEW__.fromScreen(sx, sy);
  const el = document.elementFromPoint(c.x, c.y);
  style?.remove();
  const w = el && el.closest('[data-hwnd], iframe[data-label]');
  return w ? (w.dataset.label ? 'label:' + w.dataset.label : w.dataset.hwnd) : null;
}, [x, y, drawn]);
const zOf = (selector) => view.evaluate((sel) => Number(document.querySelector(sel)?.style.zIndex), selector);

test('a video set on the primary screen plays behind the icons and pauses while it cannot be seen', async () => {
  await inMain((shell, w) => shell.event.listen('tovask:status', (e) => { w.__wallStatuses = e.payload; }));
  const items = await invoke('import_paths', { paths: [path.join(app.root, 'Users/alex/Videos/olas_del-mar.webm')] });
  assert.equal(items.length, 1);
  assert.equal(items[0].kind, 'video');
  assert.equal(items[0].name, 'Olas del mar');

  assert.equal(await invoke('set_wallpaper', { monitor: 0, id: items[0].id }), null);
  await until(async () => (await video())?.playing && (await video()).time > 0, 'the video to play');
  assert.ok((await video()).on, 'faded in');
  const first = await until(async () => (await statuses())[0], 'tovask:status in the main window');
  assert.equal(first.reason, 'visible');
  assert.equal(first.playing, true);

  // Behind the icons, above the desktop's own picture and under every application window.
  const scene = await app.api('scene');
  const wallHwnd = scene.windows.find((w) => w.label === 'wall-0').hwnd;
  const sim = scene.sim.windows.find((w) => w.hwnd === wallHwnd);
  assert.deepEqual(sim.rect, { left: 0, top: 0, right: 1920, bottom: 1080 });
  const wallZ = await zOf('iframe[data-label="wall-0"]');
  assert.ok(wallZ > (await zOf('[data-role="progman"]')), 'over the desktop picture');
  assert.ok(wallZ < (await zOf('[data-role="folderview"]')), 'under the icons');
  for (const w of scene.sim.windows.filter((x) => x.role === 'app' && x.visible && !x.minimized && !x.cloaked))
    assert.ok(wallZ < (await zOf(`[data-hwnd="${w.hwnd}"]`)), 'under ' + w.title);
  assert.equal(await hitAt(1800, 600, true), 'label:wall-0', 'bare desktop shows the wallpaper');
  assert.equal(await hitAt(1800, 600), null, 'and the mouse there is the desktop\'s');
  const notepad = scene.sim.windows.find((w) => w.class === 'Notepad').hwnd;
  assert.equal(await hitAt(300, 400), notepad);
  await view.screenshot({ path: path.join(shots, 'wall_playing.png') });

  const reasonIs = (want) => until(async () => (await statuses())[0]?.reason === want, 'reason ' + want);
  const paused = () => until(async () => (await video())?.playing === false, 'the video to pause');
  const playing = () => until(async () => (await video())?.playing === true, 'the video to play again');

  // Hidden by windows: the main window goes out of the way, Notepad fills the screen.
  await control('minimize', { hwnd: scene.windows.find((w) => w.label === 'main').hwnd });
  await control('maximize', { hwnd: notepad });
  await reasonIs('covered');
  await paused();
  await control('fullscreen', { hwnd: notepad });
  await reasonIs('fullscreen');
  await control('restore', { hwnd: notepad });
  await control('restore', { hwnd: notepad });
  await reasonIs('visible');
  await playing();

  // Unplugged with "pause on battery" on (the default), then plugged in again, through the
  // desktop view's sim controls.
  const toggle = (id) => view.evaluate((c) => document.querySelector(`input[data-control="${c}"]`).click(), id);
  const power = async () => (await app.api('scene')).sim.power;
  await toggle('battery');
  await until(async () => (await power()).battery, 'a laptop');
  await until(() => view.evaluate(() => !document.querySelector('input[data-control="charger"]').closest('label').hidden), 'the charger switch');
  await toggle('charger');
  await until(async () => (await power()).charger === false, 'the charger out');
  await reasonIs('battery');
  await paused();
  await toggle('charger');
  await reasonIs('visible');
  await playing();
  assert.deepEqual(view.errors, []);
  assert.deepEqual(await wallFrame().evaluate(() => window.QuillbeamWall.state().label), 'wall-0');
});

test('a scene of the user runs sandboxed from the asset origin, without the page object', async () => {
  const folder = path.join(app.root, 'Users/alex/Documents/mi escena');
  mkdirSync(folder, { recursive: true });
  const { writeFileSync } = await import('node:fs');
  writeFileSync(path.join(folder, 'index.html'),
    '<!doctype html><body><script>document.title = [typeof window.__SHELL__, (() => { try { return String(parent.document); } catch (e) { return "blocked"; } })()].join("|");</script></body>');
  const items = await invoke('import_paths', { paths: [folder] });
  assert.equal(items[0].kind, 'scene');
  assert.equal(await invoke('set_wallpaper', { monitor: 1, id: items[0].id }), null);
  // The only frame inside a wallpaper page that is not served from the page origin.
  const frame = await until(() => view.frames().find((f) => f.parentFrame() && f.parentFrame() === wallFrameOf(f.parentFrame())
    && /^http:/.test(f.url()) && new URL(f.url()).port !== String(app.pagePort)), 'the scene frame');
  const el = await frame.frameElement();
  assert.equal(await el.getAttribute('sandbox'), 'allow-scripts allow-same-origin');
  assert.equal(await until(async () => { const t = await frame.title(); return t.includes('|') && t; }, 'the scene to run'), 'undefined|blocked');
});
