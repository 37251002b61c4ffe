// The main window's page against the real core on the simulated desktop: importing by the file
// dialog and by a drop, a wallpaper on the second screen with its status, rename and delete with
// the confirmation box, and the settings switches reaching config.json.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { startHost, launchBrowser, until, cacheSceneCaptures, together } from './harness.mjs';

let app, browser, page, desktop;

before(async () => {
  [app, browser] = await together(startHost({ product: true }), launchBrowser());
  desktop = path.join(app.root, 'Users/alex/Desktop');
  mkdirSync(desktop, { recursive: true });
  // The files to import are made while the page loads.
  const ff = (args) => promisify(execFile)('ffmpeg', ['-v', 'error', '-y', ...args]);
  const media = Promise.all([
    ff(['-f', 'lavfi', '-i', 'testsrc=size=320x180:rate=24:duration=2', '-pix_fmt', 'yuv420p', '-c:v', 'libx264', path.join(desktop, 'clip.mp4')]),
    ff(['-f', 'lavfi', '-i', 'testsrc=size=320x180', '-frames:v', '1', path.join(desktop, 'sea.png')]),
  ]);
  const ctx = await browser.newContext({ viewport: { width: 1200, height: 780 }, reducedMotion: 'reduce' });
  await ctx.addInitScript(() => localStorage.setItem('quillbeam_tour_done_v1', '1'));
  await cacheSceneCaptures(ctx);
  page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(await app.windowUrl('main'));
  await page.waitForFunction(() => window.S && window.S.platform !== undefined);
  await media;
});

after(async () => {
  await browser?.close();
  const r = await app?.stop();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly');
});

const dialog = (kind) => until(async () => (await app.api('scene')).dialogs.find((d) => d.kind === kind), kind + ' dialog');

function findFile(dir, name) {
  for (const e of readdirSync(dir)) {
    const p = path.join(dir, e);
    if (statSync(p).isDirectory()) { const f = findFile(p, name); if (f) return f; } else if (e === name) return p;
  }
  return null;
}

test('import by the file dialog and by a drop, set on screen 2, rename and delete', async () => {
  await page.click('#btn-import');
  const open = await dialog('open');
  await app.api('dialog', { id: open.id, answer: [path.join(desktop, 'clip.mp4')] });
  const clip = await until(() => page.evaluate(() => window.S.library.find((i) => i.kind === 'video' && !i.builtin)), 'the imported video');
  await page.waitForSelector(`.card[data-id="${clip.id}"]`);
  await page.waitForFunction(() => [...document.querySelectorAll('.toast')].some((t) => t.textContent.includes('añadido')));
  assert.equal(await page.locator('#empty').isVisible(), false, 'the empty hint goes with the first own item');
  // The new video gets a thumbnail, from the core or from a frame the page captures.
  await until(() => page.evaluate((id) => !!window.S.library.find((i) => i.id === id).thumb, clip.id), 'the video thumbnail', 15000);
  await page.waitForSelector(`.card[data-id="${clip.id}"] .thumb img`);
  // Then its optimisation job says it starts, in an ordinary toast: it is no failure. Waiting for
  // it here keeps it from popping up under a later click.
  await page.waitForFunction(() => [...document.querySelectorAll('.toast:not(.error)')].some((t) => t.textContent === 'Optimizando el video para que vaya fluido…'), null);

  await app.api('drop', { label: 'main', paths: [path.join(desktop, 'sea.png')] });
  const sea = await until(() => page.evaluate(() => window.S.library.find((i) => i.kind === 'image')), 'the dropped image');
  await page.waitForSelector(`.card[data-id="${sea.id}"]`);

  // Screen 2 through the target chooser; its card in the screens view shows what it plays.
  const statusOf = () => page.locator('.screen-card[data-monitor="1"] .status').textContent();
  await page.click('.nav-btn[data-view="screens"]');
  assert.equal(await statusOf(), 'Sin fondo');
  await page.click('.nav-btn[data-view="library"]');
  await page.click('#target .chip[data-target="1"]');
  await page.hover(`.card[data-id="${sea.id}"]`);
  await page.click(`.card[data-id="${sea.id}"] .set`);
  await page.waitForFunction((id) => window.S.config.assignments && window.S.config.assignments['1'] === id, sea.id);
  await page.click('.nav-btn[data-view="screens"]');
  await until(async () => (await statusOf()) !== 'Sin fondo', 'the status of screen 2', 15000);
  assert.match(await statusOf(), /^En (vivo|pausa)/);
  assert.equal(await page.locator('.screen-card[data-monitor="1"] .screen-item').textContent(), sea.name);
  assert.equal(await page.locator(`.card[data-id="${sea.id}"] .placed`).textContent(), 'Puesto');

  // Rename: the name goes through the core and stays after a fresh read.
  await page.click('.nav-btn[data-view="library"]');
  await page.click(`.card[data-id="${clip.id}"] .name`);
  await page.fill('.rename', '  Mi <clip>  ');
  await page.keyboard.press('Enter');
  await page.waitForFunction((id) => document.querySelector(`.card[data-id="${id}"] .name`)?.textContent === 'Mi <clip>', clip.id);
  const fresh = await page.evaluate(() => window.__SHELL__.core.invoke('get_state', {}));
  assert.equal(fresh.library.find((i) => i.id === clip.id).name, 'Mi <clip>');

  // Delete asks first; no keeps it, yes removes it. The page notes each answer it gets.
  await page.evaluate(() => {
    const ask = window.confirm;
    window.answers = [];
    window.confirm = (m) => ask(m).then((v) => { window.answers.push(v); return v; });
  });
  for (const answer of [false, true]) {
    await page.hover(`.card[data-id="${clip.id}"]`);
    await page.click(`.card[data-id="${clip.id}"] .del`);
    const ask = await dialog('confirm');
    assert.equal(ask.text, '¿Borrar “Mi <clip>” de la biblioteca? Se elimina la copia guardada en Quillbeam.');
    await app.api('dialog', { id: ask.id, answer });
    if (!answer) {
      await page.waitForFunction(() => window.answers.length === 1);
      assert.equal(await page.locator(`.card[data-id="${clip.id}"]`).count(), 1);
    }
  }
  await page.waitForSelector(`.card[data-id="${clip.id}"]`, { state: 'detached' });
  const after = await page.evaluate(() => window.__SHELL__.core.invoke('get_state', {}));
  assert.equal(after.library.some((i) => i.id === clip.id), false);
  assert.deepEqual(page.errors, []);
});

test('every settings switch reaches config.json', async () => {
  const switches = await page.evaluate(() => [
    ...[...document.querySelectorAll('input[type=checkbox][data-key]')].map((i) => [`input[data-key="${i.dataset.key}"]`, i.dataset.key]),
    ['#hide-taskbar', 'hideTaskbar'], ['#m-sides', 'islaSides'], ['#n-mirror', 'notifMirror'], ['#n-silence-win', 'notifSilence'],
  ]);
  assert.ok(switches.length >= 18, switches.join());
  for (const [sel, key] of switches) {
    const view = await page.evaluate((q) => document.querySelector(q).closest('.view').id.slice(5), sel);
    await page.click(`.nav-btn[data-view="${view}"]`);
    const was = await page.locator(sel).isChecked();
    await page.locator(sel).click();
    await page.waitForFunction(([k, want]) => window.S.config[k] === want, [key, !was]);
    const file = findFile(app.root, 'config.json');
    assert.ok(file, 'config.json exists');
    assert.equal(JSON.parse(readFileSync(file, 'utf8'))[key], !was, key);
  }
  // A red toast is a failure, among them one of an overlay window (the control centre's too) that
  // was not made; the optimisation job's notice is no failure.
  assert.deepEqual(await page.locator('.toast.error').allTextContents(), []);
});

const toastSaid = (text) => page.waitForFunction((t) => [...document.querySelectorAll('.toast')].some((e) => e.textContent === t), text);
const stored = () => JSON.parse(readFileSync(findFile(app.root, 'config.json'), 'utf8'));

test('the desktop view\'s apps, the taskbar style and colour and the desktop icons work on the core', async () => {
  await page.click('.nav-btn[data-view="dock"]');
  // An application of the Start menu is found, pinned with its icon and its name, and taken off.
  await page.fill('#app-search', 'bloc');
  const hit = page.locator('#app-results .app-hit', { hasText: 'Bloc de notas' });
  await hit.waitFor();
  const apps = await page.evaluate(() => window.__SHELL__.core.invoke('dock_apps', {}));
  const key = apps.find((a) => a.name === 'Bloc de notas').key;
  await hit.click();
  await toastSaid('Bloc de notas añadida al Dock');
  await page.waitForFunction((k) => (window.S.config.dockPinned || []).includes(k), key);
  const chip = page.locator('#pins .pin', { hasText: 'Bloc de notas' });
  await chip.waitFor();
  await until(async () => (await chip.locator('img').getAttribute('src') || '').startsWith('data:image/png'), 'the pin\'s icon');
  assert.ok(stored().dockPinned.includes(key));
  await chip.locator('.pin-x').click();
  await chip.waitFor({ state: 'detached' });
  assert.equal(stored().dockPinned.includes(key), false);

  // The taskbar takes each style; "Color del fondo" derives the colour of the primary screen's
  // wallpaper first, and the taskbar shows it.
  const sea = await page.evaluate(() => window.S.library.find((i) => i.kind === 'image').id);
  await page.evaluate((id) => window.__SHELL__.core.invoke('set_wallpaper', { monitor: 0, id }), sea);
  await page.click('.nav-btn[data-view="settings"]');
  const look = async () => (await app.api('scene')).sim.taskbarLook;
  for (const [mode, said] of [['dark', 'Barra de tareas actualizada'], ['color', 'Barra de tareas actualizada'], ['off', 'Barra de tareas como antes']]) {
    await page.click(`#seg-taskbar button[data-v="${mode}"]`);
    await page.waitForFunction((m) => document.querySelector('#seg-taskbar button.active')?.dataset.v === m, mode);
    await toastSaid(said);
    assert.equal(stored().taskbar, mode);
    const accent = (await look()).accent;
    if (mode === 'color') {
      const colour = stored().taskbarColor;
      assert.match(colour, /^#[0-9a-f]{6}$/, 'the derived colour is stored');
      assert.equal(await page.locator('#swatch-text').textContent(), colour);
      assert.match(accent || '', /^#[0-9a-f]{6}$/, 'the taskbar shows an accent');
    } else {
      assert.equal(accent, null, mode);
    }
  }
  const journalSince = (await app.api('control', { op: 'journal' })).last;
  await page.click('#btn-tbsettings');
  await until(async () => JSON.stringify((await app.api('control', { op: 'journal', args: { since: journalSince } })).records).includes('ms-settings:taskbar'), 'the taskbar settings opened');

  // The desktop's shortcuts take their tiles and get their icons back.
  await page.click('.nav-btn[data-view="dock"]');
  for (const [on, said] of [[true, / iconos del escritorio con estilo Mac$/], [false, / iconos devueltos a como estaban$/]]) {
    await page.locator('#desktop-icons').click();
    await page.waitForFunction(([o, s]) => !document.getElementById('desktop-icons').disabled && window.S.config.desktopMacIcons === o
      && [...document.querySelectorAll('.toast')].some((t) => new RegExp('^[2-9]' + s).test(t.textContent)), [on, said.source]);
    assert.equal(stored().desktopMacIcons, on);
  }
});
