// Now playing and the power alerts in Quillbeam itself on the simulated desktop, seen through the
// desktop view: a song started from the view's sim controls shows on the island with its cover,
// the island's buttons change the sim's session, song titles stay text, and the charger and a
// low battery are announced (the sim's computer speaks Spanish).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHost, launchBrowser, openDesktopView, until, together } from './harness.mjs';

let app, browser, view;

before(async () => {
  [app, browser] = await together(startHost({ product: true }), launchBrowser());
  view = await openDesktopView(browser, app);
  await until(() => islaFrame() && islaFrame().evaluate(() => !!window.QuillbeamIsla), 'the island page');
  await islaFrame().evaluate(() => {
    window.__alerts = [];
    return window.__SHELL__.event.listen('isla:alert', (e) => window.__alerts.push(e.payload));
  });
});

after(async () => {
  await browser?.close();
  const r = await app?.stop();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly: ' + app?.stderr.join(''));
});

const control = (op, args = {}) => app.api('control', { op, args });
const islaFrame = () => view.frames().find((f) => { try { return new URL(f.url()).pathname.endsWith('/isla.html'); } catch (e) { return false; } });
const isla = () => islaFrame().evaluate(() => {
  const S = window.QuillbeamIsla.state();
  return { mode: S.mode, media: S.media, power: S.power, flash: S.flash };
});
const alerts = () => islaFrame().evaluate(() => window.__alerts);

// The mouse over the island's pill, or well away from it.
async function hoverIsland(on) {
  const box = await view.locator('iframe[data-label="isla"]').boundingBox();
  if (on) await view.mouse.move(box.x + box.width / 2, box.y + 8);
  else await view.mouse.move(box.x + box.width / 2, box.y + box.height + 200);
}

test('a song started in the sim shows with its cover, and the island\'s buttons change the session', async () => {
  await hoverIsland(false);
  // The sim controls sit in the view's folded panel.
  await view.evaluate(() => document.querySelector('button[data-control="media-start"]').click());
  await until(async () => (await isla()).media?.title === 'Midnight Drive', 'the song on the island');
  const m = (await isla()).media;
  assert.equal(m.artist, 'Nova Lane');
  assert.equal(m.app, 'Spotify');
  assert.equal(m.playing, true);
  assert.match(m.art, /^data:image\/png;base64,iVBORw0KGgo/);
  // The compact island, once the song alert is over, shows the cover.
  await islaFrame().waitForSelector('#layer-compact.on img.cover');
  assert.equal(await islaFrame().locator('#layer-compact img.cover').getAttribute('src'), m.art);

  await hoverIsland(true);
  const toggle = islaFrame().locator('#layer-expanded.on [data-media="toggle"]');
  await toggle.waitFor();
  assert.equal(await islaFrame().locator('#layer-expanded .now .title').textContent(), 'Midnight Drive');
  assert.equal(await islaFrame().locator('#layer-expanded img.cover').getAttribute('src'), m.art);
  await toggle.click();
  await until(async () => (await control('media_state')).playing === false, 'the sim\'s session paused');
  await islaFrame().locator('#layer-expanded.on [data-media="next"]').click();
  await until(async () => (await control('media_state')).title === 'Second Wind', 'the next track in the sim');
  await until(async () => (await isla()).media?.title === 'Second Wind', 'the next track on the island');
  const second = (await isla()).media;
  assert.notEqual(second.art, m.art, 'with its own cover');
  await islaFrame().waitForFunction(() => document.querySelector('#layer-expanded .now .title')?.textContent === 'Second Wind');
  await hoverIsland(false);
  await control('media_stop');
  await until(async () => (await isla()).media === null, 'nothing playing');
});

test('a song title that looks like markup is shown as text', async () => {
  const title = '<img src=x onerror="window.__bad=1">Hola';
  await control('media_start', { title, artist: '<b>Banda</b>', app: 'chrome' });
  await until(async () => (await isla()).media?.title === title, 'the song on the island');
  await islaFrame().waitForFunction((t) => [...document.querySelectorAll('.alert-text b, .title')].some((e) => e.textContent === t), title);
  assert.equal(await islaFrame().evaluate(() => document.querySelectorAll('img[src="x"], #layer-alert b b').length), 0);
  assert.equal(await islaFrame().evaluate(() => window.__bad), undefined);
  await control('media_stop');
  await until(async () => (await isla()).media === null, 'nothing playing');
});

test('unplugging the charger is announced, and a low battery at 20 % and not before', async () => {
  await hoverIsland(false);
  await control('power', { battery: true, charger: true, percent: 50 });
  await until(async () => (await isla()).power?.ac === true && (await isla()).power?.pct === 50, 'on mains at 50 %');
  // A charger change shows as a flash only in the compact island: the song alert of the test
  // before may still be showing, and one then waits in line as an alert of its own.
  await until(async () => (await isla()).mode === 'compact', 'the island compact');
  const before = (await alerts()).length;
  await control('power', { charger: false });
  await until(async () => (await alerts()).length > before, 'the charger alert');
  assert.deepEqual((await alerts()).slice(before),
    [{ icon: 'battery', title: 'Sin cargador', text: '50 % · los fondos se pausan para ahorrar', ms: 3500, important: false }]);
  // In the compact island with its side items, the alert shows as a flash.
  await until(async () => (await isla()).flash?.left === 'Sin cargador', 'the charger flash');
  assert.equal((await isla()).flash.right, '50 %');

  await control('power', { percent: 21 });
  await until(async () => (await isla()).power?.pct === 21, 'down to 21 %');
  assert.equal((await alerts()).length, before + 1, 'no low-battery alert above 20 %');
  await control('power', { percent: 20 });
  await until(async () => (await alerts()).length > before + 1, 'the low-battery alert');
  assert.deepEqual((await alerts()).slice(before + 1),
    [{ icon: 'battery-low', title: 'Batería baja', text: 'Queda 20 %', ms: 6000, important: true }]);
  await control('power', { percent: 19 });
  await until(async () => (await isla()).power?.pct === 19, 'down to 19 %');
  assert.equal((await alerts()).length, before + 2, 'one low-battery alert');
});
