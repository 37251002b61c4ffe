// The island in Quillbeam itself, seen through the desktop view: a video dropped on it converts
// through the format wheel with a progress ring and a result alert that reveals the file, a file
// it cannot convert gets its alert, and the main window's island view changes what the island
// shows and what its quick button opens, and files handed to it while it is switched off make it
// with a wheel a person can press.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { startHost, launchBrowser, openDesktopView, until, together } from './harness.mjs';

let app, browser, view, desktop;
// A name that would be markup if it went into the page as such.
const CLIP = '<img src=x onerror=fail()> clip & co.mp4';

before(async () => {
  [app, browser] = await together(startHost({ product: true }), launchBrowser());
  desktop = path.join(app.root, 'Users/alex/Desktop');
  mkdirSync(desktop, { recursive: true });
  writeFileSync(path.join(desktop, 'notas.txt'), 'hola\n');
  await promisify(execFile)('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=size=96x54:rate=10:duration=2',
    '-pix_fmt', 'yuv420p', '-c:v', 'libx264', path.join(desktop, CLIP)]);
  await promisify(execFile)('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=size=64x48', '-frames:v', '1',
    path.join(desktop, 'foto.png')]);
  view = await openDesktopView(browser, app, { width: 1600, height: 900 }, () => {
    try { localStorage.setItem('quillbeam_tour_done_v1', '1'); } catch (e) { /* a sandboxed frame */ }
  });
  await until(() => islaFrame()?.evaluate(() => !!window.QuillbeamIsla && !!document.querySelector('.layer.on')), 'the island page');
});

after(async () => {
  await browser?.close();
  const r = await app?.stop();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly: ' + app?.stderr.join(''));
});

const frameOf = (file) => () => view.frames().find((f) => { try { return new URL(f.url()).pathname.endsWith('/' + file); } catch (e) { return false; } });
const islaFrame = frameOf('isla.html');
const mainFrame = frameOf('index.html');
const isla = () => islaFrame().locator('#pill');
const mode = () => islaFrame().evaluate(() => window.QuillbeamIsla.state().mode);
const shownText = () => islaFrame().evaluate(() => document.querySelector('.layer.on').innerText.replace(/\s+/g, ' ').trim());

async function journalSince(last) {
  const j = await app.api('control', { op: 'journal', args: { since: last } });
  return j.records;
}
const lastSeq = async () => (await app.api('control', { op: 'journal' })).last;

// A click as the user makes it: the cursor rests on the element until the island's watcher lets
// clicks reach the window, then presses.
async function userClick(locator) {
  await locator.hover();
  await until(() => view.evaluate(() => document.querySelector('iframe[data-label="isla"]').dataset.clickThrough === 'false'), 'the island to take clicks');
  await locator.click();
}

test('a video dropped on the island converts through the wheel and the alert reveals the result', async () => {
  await app.api('drop', { label: 'isla', paths: [path.join(desktop, CLIP)] });
  const wheel = islaFrame().locator('.conv-fmt');
  await until(async () => (await wheel.count()) === 6, 'the wheel of video formats');
  assert.equal(await mode(), 'ring');
  assert.equal(await islaFrame().locator('.conv-name').textContent(), CLIP);
  assert.equal(await islaFrame().locator('.conv-name img').count(), 0, 'the name is text, not markup');
  // Six buttons 60 degrees apart, the first at the top and the fourth at the bottom.
  const centres = await wheel.evaluateAll((els) => els.map((e) => [parseFloat(e.style.left) + 27, parseFloat(e.style.top) + 27]));
  assert.deepEqual(centres.map(([x, y]) => [Math.round(x), Math.round(y)]), [[118, 30], [194, 74], [194, 162], [118, 206], [42, 162], [42, 74]]);
  assert.deepEqual(await wheel.evaluateAll((els) => els.map((e) => e.dataset.format)), ['mp4', 'small', 'webm', 'gif', 'mov', 'mp3']);

  // What the ring shows while the run goes, as it changes.
  await islaFrame().evaluate(() => {
    window.seen = [];
    new MutationObserver(() => {
      const el = document.querySelector('.conv-busy');
      const now = el && [el.querySelector('.conv-pct').textContent, el.querySelector('.conv-line').textContent];
      if (now && JSON.stringify(now) !== JSON.stringify(window.seen.at(-1))) window.seen.push(now);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await userClick(islaFrame().locator('.conv-fmt[data-format="gif"]'));
  await until(async () => (await mode()) === 'alert', 'the result alert', 30000);
  const seen = await islaFrame().evaluate(() => window.seen);
  assert.deepEqual(seen[0], ['0%', 'a GIF'], 'the ring starts empty, for the one file to GIF');
  assert.ok(seen.every(([pct]) => /^\d+%$/.test(pct)), JSON.stringify(seen));
  assert.equal(await shownText(), 'Listo Toca para ver dónde está');

  const out = readdirSync(desktop).find((f) => f.endsWith('.gif'));
  assert.ok(out, 'the GIF lies beside the clip');
  const since = await lastSeq();
  await userClick(isla());
  const starts = await until(async () => { const s = (await journalSince(since)).filter((r) => r.op === 'spawn_detached'); return s.length && s; }, 'Explorer');
  assert.equal(starts[0].args.commandLine, `explorer /select,"${path.join(desktop, out)}"`);
  await until(async () => ['compact', 'expanded'].includes(await mode()), 'the island at rest');
});

test('a file it cannot convert gets an alert, then the island rests again', async () => {
  await app.api('drop', { label: 'isla', paths: [path.join(desktop, 'notas.txt')] });
  await until(async () => (await mode()) === 'alert', 'the alert');
  assert.equal(await shownText(), 'No puedo convertir esto Prueba con una foto, un video o un audio');
  await until(async () => ['compact', 'expanded'].includes(await mode()), 'the island at rest');
});

test('the island view of the main window changes the sides and the quick button of the island', async () => {
  const main = mainFrame();
  await main.locator('.nav-btn[data-view="isla"]').click();
  await until(async () => (await mode()) === 'compact', 'the island closed once the cursor left it');
  await main.locator('#m-left').selectOption('shortcut');
  await main.locator('#m-right').selectOption('weather');
  // A program under Program Files, typed with blanks around it, saved when the field is left.
  const program = 'C:\\Program Files\\Lector "Pro"\\lector.exe';
  await main.locator('#m-shortcut').fill(`  ${program}  `);
  await main.locator('#m-city').click();
  await main.locator('#m-city').fill(' Lyon ');
  await main.locator('#m-city').press('Enter');
  await until(() => main.evaluate(() => window.S.config.weatherCity === 'Lyon' && window.S.config.shortcutName !== ''), 'the saved settings');
  assert.equal(await main.evaluate(() => window.S.config.shortcutName), program);

  const geo = () => islaFrame().evaluate(() => window.QuillbeamIsla.state().geo);
  await until(async () => { const g = await geo(); return g.left === 'shortcut' && g.right === 'weather' && g.shortcut; }, 'the island style');
  await main.locator('label.switch:has(#m-sides)').click();
  await until(async () => (await geo()).sides === false, 'the sides off');
  await main.locator('label.switch:has(#m-sides)').click();
  await until(async () => (await geo()).sides === true, 'the sides on again');

  // The lightning bolt opens the program through Explorer as one argument, quotes and all.
  const bolt = islaFrame().locator('[data-shortcut]');
  await until(async () => (await bolt.count()) === 1 && (await mode()) === 'compact', 'the quick button');
  const since = await lastSeq();
  // A hand coming up to the bolt from below: the island stays compact so that the bolt can be pressed.
  const b = await until(() => bolt.boundingBox(), 'the bolt on screen');
  const [bx, by] = [b.x + b.width / 2, b.y + b.height / 2];
  await view.mouse.move(bx, by + 120);
  await view.mouse.move(bx, by, { steps: 12 });
  await until(() => view.evaluate(() => document.querySelector('iframe[data-label="isla"]').dataset.clickThrough === 'false'), 'the island to take clicks');
  await view.mouse.down();
  await view.mouse.up();
  const starts = await until(async () => { const s = (await journalSince(since)).filter((r) => r.op === 'spawn_detached'); return s.length && s; }, 'Explorer');
  assert.deepEqual(starts[0].args.argv, ['explorer.exe', program]);
  assert.equal(starts[0].args.commandLine, 'explorer.exe "C:\\Program Files\\Lector \\"Pro\\"\\lector.exe"');
  assert.equal(await mode(), 'compact');
  // Moving on from the bolt over the island opens it.
  // The compact row is drawn anew as its sides update: aim at the dot once it is on screen.
  const dot = await until(() => islaFrame().locator('.sides .dot').boundingBox(), 'the dot between the sides');
  await view.mouse.move(dot.x + dot.width / 2, dot.y + dot.height / 2, { steps: 4 });
  await until(async () => (await mode()) === 'expanded', 'the island open once the cursor left the bolt');
  assert.deepEqual(view.errors, []);
});

test('files handed over while the island is switched off make it, and a person presses a choice of its wheel', async () => {
  const main = mainFrame();
  await main.locator('.nav-btn[data-view="isla"]').click();
  await main.locator('#isla-switch').click();
  await until(async () => !islaFrame(), 'the island gone');
  await main.evaluate((p) => window.__SHELL__.core.invoke('isla_convert_files', { paths: [p] }), path.join(desktop, 'foto.png'));
  const wheel = () => islaFrame()?.locator('.conv-fmt');
  await until(async () => (await wheel()?.count()) === 6, 'the wheel of picture formats on the new island');
  assert.deepEqual(await wheel().evaluateAll((els) => els.map((e) => e.dataset.format)), ['jpg', 'png', 'webp', 'ico', 'bmp', 'half']);
  await userClick(islaFrame().locator('.conv-fmt[data-format="webp"]'));
  await until(async () => (await mode()) === 'alert', 'the result alert', 30000);
  assert.equal(await shownText(), 'Listo Toca para ver dónde está');
  assert.ok(readdirSync(desktop).some((f) => /^foto.*\.webp$/.test(f)), 'the WebP lies beside the picture');
  assert.equal(await main.evaluate(() => window.S.config.isla), false, 'the setting stays off');
});
