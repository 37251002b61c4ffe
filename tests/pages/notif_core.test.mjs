// The notification mirror against the real core on the simulated desktop: the set-up lesson's
// answer turns it on, the island view shows its status, a toast posted from the desktop view's
// controls appears as an island alert (its texts as text), the sender's banners are silenced
// meanwhile and come back at exit, and after a run that ended without clean-up, by the
// maintenance run. A database Windows makes anew loses none of its toasts, and the banners are
// Windows' own again while there is no island.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { startHost, launchBrowser, openDesktopView, until, buildDir } from './harness.mjs';

const apps = [];
let browser;

after(async () => {
  await browser?.close();
  for (const a of apps) if (a.child.exitCode === null) a.child.kill('SIGKILL');
  for (const a of apps) rmSync(a.root, { recursive: true, force: true });
});

const appDir = (root) => path.join(root, 'Users/alex/AppData/Roaming/com.corvantix.tovask');
const backupFile = (root) => path.join(appDir(root), 'notif_banner_backup.txt');

// An application's ShowBanner in the sim's registry: its number, or null when it has none.
function showBanner(root, app) {
  const tree = JSON.parse(readFileSync(path.join(root, '.sim/registry.json'), 'utf8')).HKCU;
  let k = tree;
  for (const part of ['Software', 'Microsoft', 'Windows', 'CurrentVersion', 'Notifications', 'Settings', app]) {
    const name = Object.keys(k.keys).find((n) => n.toLowerCase() === part.toLowerCase());
    if (!name) return null;
    k = k.keys[name];
  }
  return k.values.ShowBanner ? k.values.ShowBanner.data : null;
}

async function exitOf(a, signal) {
  a.child.kill(signal);
  return a.exited;
}

const frameOf = async (view, label) => (await view.waitForSelector(`iframe[data-label="${label}"]`)).contentFrame();
const alertIs = (isla, title, text) => isla.waitForFunction(([t, x]) => {
  const el = document.querySelector('.alert-text');
  return el && el.querySelector('b')?.textContent === t && el.querySelector('span')?.textContent === x;
}, [title, text]);
const CHAT = 'Contoso.ChatDesk_x1y2z3!ChatDesk';

// Quillbeam in the desktop view, its main page up.
async function desktop() {
  const app = await startHost({ product: true });
  apps.push(app);
  browser ??= await launchBrowser();
  const ctx = await browser.newContext({ viewport: { width: 1600, height: 900 }, reducedMotion: 'reduce' });
  await ctx.addInitScript(() => { try { localStorage.setItem('quillbeam_tour_done_v1', '1'); } catch (e) { /* no storage */ } });
  const view = await openDesktopView(ctx, app);
  const main = await frameOf(view, 'main');
  await main.waitForFunction(() => window.S && window.S.config && window.S.platform !== undefined);
  return { app, ctx, view, main };
}

// The mirror switched on in the island view, as a person does, until Windows' banners are off.
async function mirroring() {
  const { app, ctx, view, main } = await desktop();
  await main.click('.nav-btn[data-view="isla"]');
  await main.locator('label.switch:has(#n-mirror)').click();
  await main.waitForFunction(() => window.S.config.notifMirror === true);
  await statusIs(main, 'Funciona: las verás en la Isla');
  await until(() => existsSync(backupFile(app.root)) && showBanner(app.root, 'MSEdge') === 0, 'the silenced banners');
  return { app, ctx, view, main };
}
// The status line, without the detail it may carry below.
const statusIs = (main, text) => main.waitForFunction((t) => document.getElementById('n-status').firstChild?.textContent === t, text);

test('the lesson turns the mirror on; a posted toast is an island alert; banners come back at exit', async () => {
  const { app, ctx, view, main } = await desktop();

  // The set-up lesson: no to everything but the notification question.
  await main.click('.nav-btn[data-view="settings"]');
  await main.click('#btn-learn2');
  await main.click('.tb-item[data-lesson="setup"]');
  await main.waitForSelector('.tbtn.next:not([hidden])');
  await main.click('.tbtn.next');
  const ready = (sel) => main.waitForFunction((s) => { const b = document.querySelector(s); return b && !b.hidden && !b.disabled; }, sel);
  for (let q = 0; q < 6; q++) {
    const step = q === 4 ? '.tbtn.yes' : '.tbtn.no';
    await ready(step);
    const asked = await main.evaluate(() => document.querySelector('.tour-bubble')?.textContent || '');
    await main.click(step);
    if (q === 4) {
      assert.match(asked, /los avisos de otras apps/);
      await main.waitForFunction(() => window.S.config.notifMirror === true && window.S.config.notifSilence === true);
    } else {
      await main.waitForFunction((t) => (document.querySelector('.tour-bubble')?.textContent || '') !== t, asked);
    }
  }
  await main.press('body', 'Escape');
  await main.waitForSelector('.tour-layer', { state: 'detached' });

  // The island view shows the mirror's status from the core.
  await main.click('.nav-btn[data-view="isla"]');
  assert.equal(await main.locator('#n-mirror').isChecked(), true);
  await main.waitForFunction(() => document.getElementById('n-status').textContent === 'Funciona: las verás en la Isla', null);

  // Windows' banners go off for the senders the mirror shows, and are on record first.
  await until(() => existsSync(backupFile(app.root)) && showBanner(app.root, 'MSEdge') === 0, 'the silenced banners', 15000);
  assert.equal(showBanner(app.root, 'Microsoft.Paint_8wekyb3d8bbwe!App'), 0, 'already off, and left so');
  assert.match(readFileSync(backupFile(app.root), 'utf8'), /^MSEdge\t1$/m);
  assert.doesNotMatch(readFileSync(backupFile(app.root), 'utf8'), /Paint|SecurityAndMaintenance/);

  // A toast from the desktop view's control, then one whose texts look like markup.
  const isla = await frameOf(view, 'isla');
  await view.locator('[data-tool="controls"]').click();
  await view.locator('[data-control="post-toast"]').click();
  await alertIs(isla, 'Anna', 'ChatDesk · Hi there · See you');
  await app.api('control', { op: 'post_toast', args: { app: 'https://www.example.com/', xml: '<toast><text>&lt;img src=x onerror=&quot;window.hit=1&quot;&gt;</text><text>&lt;b&gt;bold&lt;/b&gt;</text></toast>' } });
  await alertIs(isla, '<img src=x onerror="window.hit=1">', 'example.com · <b>bold</b>');
  assert.equal(await isla.evaluate(() => document.querySelectorAll('.alert-text img, .alert-text span b').length), 0);
  assert.equal(await isla.evaluate(() => window.hit), undefined);
  assert.deepEqual(view.errors, []);

  await ctx.close();
  const r = await exitOf(app, 'SIGTERM');
  assert.equal(r.code, 0, 'Quillbeam ends cleanly');
  assert.equal(showBanner(app.root, 'MSEdge'), 1, 'the banner is back at exit');
  assert.equal(showBanner(app.root, 'Contoso.ChatDesk_x1y2z3!ChatDesk'), null);
  assert.equal(showBanner(app.root, 'Microsoft.Paint_8wekyb3d8bbwe!App'), 0);
  assert.equal(existsSync(backupFile(app.root)), false);
});

test('after a run that ended without clean-up, the maintenance run brings the banners back', async () => {
  const app = await startHost({ product: true });
  apps.push(app);
  browser ??= await launchBrowser();
  const ctx = await browser.newContext();
  await ctx.addInitScript(() => { try { localStorage.setItem('quillbeam_tour_done_v1', '1'); } catch (e) { /* no storage */ } });
  const page = await ctx.newPage();
  await page.goto(await app.windowUrl('main'));
  await page.waitForFunction(() => window.S && window.S.config && window.S.platform !== undefined);
  await page.evaluate(() => window.__SHELL__.core.invoke('set_config', { config: { ...window.S.config, notifMirror: true } }));
  await until(() => existsSync(backupFile(app.root)) && showBanner(app.root, 'MSEdge') === 0, 'the silenced banners', 15000);
  await ctx.close();
  assert.equal((await exitOf(app, 'SIGKILL')).signal, 'SIGKILL');
  assert.equal(showBanner(app.root, 'MSEdge'), 0, 'left silenced by the run that was killed');

  const restore = spawn(path.join(buildDir, 'src/app/quillbeam'), ['--restore-taskbar'], {
    env: { ...process.env, QB_SIM_ROOT: app.root }, stdio: 'ignore',
  });
  const code = await new Promise((resolve) => restore.on('exit', resolve));
  assert.equal(code, 0);
  assert.equal(showBanner(app.root, 'MSEdge'), 1);
  assert.equal(showBanner(app.root, 'Contoso.ChatDesk_x1y2z3!ChatDesk'), null);
  assert.equal(existsSync(backupFile(app.root)), false);
});

test('a notification database made anew mid-run loses none of the toasts it brings', async () => {
  const { app, ctx, view, main } = await mirroring();
  const isla = await frameOf(view, 'isla');
  await view.locator('[data-tool="controls"]').click();
  await view.locator('[data-control="post-toast"]').click();
  await alertIs(isla, 'Anna', 'ChatDesk · Hi there · See you');

  // Windows loses its database, then makes it anew with the next toast, numbered from 1 again.
  await view.locator('[data-control="notif-db"]').selectOption('missing');
  await statusIs(main, 'No encuentro la lista de avisos de tu PC');
  await until(() => showBanner(app.root, 'MSEdge') === 1, 'Windows\' banners back while the list is gone');
  await app.api('control', { op: 'post_toast', args: { app: CHAT, xml: '<toast><text>Bea</text><text>Back again</text></toast>' } });
  await alertIs(isla, 'Bea', 'ChatDesk · Back again');
  await statusIs(main, 'Funciona: las verás en la Isla');
  await until(() => showBanner(app.root, 'MSEdge') === 0, 'the banners silenced again');
  assert.deepEqual(view.errors, []);

  await ctx.close();
  assert.equal((await exitOf(app, 'SIGTERM')).code, 0);
  assert.equal(showBanner(app.root, 'MSEdge'), 1);
});

test('Windows shows its own banners while there is no island to show the toasts', async () => {
  const { app, ctx, view, main } = await mirroring();
  const originals = readFileSync(backupFile(app.root), 'utf8');
  assert.match(originals, /^MSEdge\t1$/m);

  await main.locator('#isla-switch').click();
  await view.waitForSelector('iframe[data-label="isla"]', { state: 'detached' });
  await until(() => showBanner(app.root, 'MSEdge') === 1 && !existsSync(backupFile(app.root)), 'the banners back without the island');

  await main.locator('#isla-switch').click();
  await view.waitForSelector('iframe[data-label="isla"]');
  await until(() => showBanner(app.root, 'MSEdge') === 0 && existsSync(backupFile(app.root)), 'the banners silenced with the island back');
  assert.equal(readFileSync(backupFile(app.root), 'utf8'), originals, 'the user\'s own values on record, not our zeros');
  assert.deepEqual(view.errors, []);

  await ctx.close();
  assert.equal((await exitOf(app, 'SIGTERM')).code, 0);
  assert.equal(showBanner(app.root, 'MSEdge'), 1);
  assert.equal(showBanner(app.root, 'Microsoft.Paint_8wekyb3d8bbwe!App'), 0);
});
