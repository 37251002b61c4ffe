// The start panel in the desktop view against the real core: toggled, it opens above the bottom of
// the monitor under the cursor with the focus, lists the sim's Start-menu applications and filters
// them; an application, a place and the power actions each hide it and reach the sim (recorded
// starts, the sim computer asleep); another window taking the focus hides it. Screenshots in
// every language.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { mkdirSync } from 'node:fs';
import { buildDir, until, animationsAtRest } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { whiteWindow, overWhiteAndAway, overflowing } from './legibility.mjs';
import { wrappedTexts } from './text_fit.mjs';

const shots = path.join(buildDir, 'tests/pages/screenshots');
let d, view;
before(async () => {
  d = await startDesktop();
  view = d.view;
  mkdirSync(shots, { recursive: true });
  // The panel is toggled by a page command here, not by the user's click on the dock that would
  // let it take the foreground under the system's rule.
  await d.control('foreground_rule', { rule: 'allow' });
});
after(async () => { await d?.stop(); });

const panel = () => d.simWindow('start');
const shown = async () => (await panel())?.visible === true;
const journal = async (since) => (await d.control('journal', { since })).records;
const lastSeq = async () => (await d.control('journal')).last;
const startsSince = async (since) => (await journal(since)).filter((r) => r.op === 'spawn_detached' || r.op === 'shell_open')
  .map((r) => (r.op === 'shell_open' ? ['open', r.args.target] : ['start', ...r.args.argv]));
// The names the page shows; none while its frame is not there yet or still loading.
const tiles = async () => {
  const frame = await d.frameOf('start');
  if (!frame) return [];
  return frame.evaluate(() => [...document.querySelectorAll('#grid .app .nm')].map((e) => e.textContent)).catch(() => []);
};

async function toggleOpen() {
  assert.equal(await d.invokeMain('start_toggle', {}), null);
  await until(shown, 'the panel shown');
  await until(async () => (await tiles()).length > 0, 'the applications listed');
}

// The panel still for a picture: its opening transition over and the icons it shows decoded.
const atRest = (frame) => until(async () => (await frame.evaluate(animationsAtRest)) &&
  frame.evaluate(() => [...document.querySelectorAll('#grid img')].every((i) => i.complete)), 'the panel at rest');

// Clicks the foot button of this action with the mouse.
const clickFoot = async (action) => (await d.frameOf('start')).click(`.fb[data-a="${action}"]`);

test('the panel opens above the bottom of the monitor under the cursor and lists and filters the applications', async () => {
  await d.control('cursor', { x: 2400, y: 500 });
  await toggleOpen();
  const w = await panel();
  assert.deepEqual([w.rect.left, w.rect.top, w.rect.right, w.rect.bottom], [1920 + 560, 330, 1920 + 1360, 1010], 'on the second monitor');
  assert.equal((await d.scene()).sim.foreground, w.hwnd, 'with the focus');
  const apps = await (await d.frameOf('start')).evaluate(() => window.__SHELL__.core.invoke('spot_apps', {}));
  assert.deepEqual(await tiles(), apps.map((a) => a.name));
  assert.ok(apps.some((a) => a.name === 'Paint'), JSON.stringify(apps));
  await until(async () => (await (await d.frameOf('start')).locator('#grid .app .ic img').count()) > 0, 'the icons');
  await atRest(await d.frameOf('start'));
  await view.screenshot({ path: path.join(shots, 'start_desktop_es.png') });

  const frame = await d.frameOf('start');
  await frame.fill('#q', 'PAINT');
  assert.deepEqual(await tiles(), ['Paint']);
  const since = await lastSeq();
  await frame.press('#q', 'Enter');
  await until(async () => !(await shown()), 'the panel hidden');
  const paint = apps.find((a) => a.name === 'Paint').key;
  await until(async () => (await startsSince(since)).length === 1, 'Paint opened');
  assert.deepEqual(await startsSince(since), [['open', paint]]);
});

test('a place and the power actions hide the panel and reach the sim', async () => {
  await d.control('cursor', { x: 600, y: 500 });
  await toggleOpen();
  assert.deepEqual([(await panel()).rect.left, (await panel()).rect.top], [560, 330], 'on the primary monitor this time');
  let since = await lastSeq();
  await clickFoot('down');
  await until(async () => !(await shown()), 'hidden by the place');
  await until(async () => (await startsSince(since)).length === 1, 'Downloads opened');
  assert.deepEqual(await startsSince(since), [['start', 'explorer', 'shell:Downloads']]);

  await toggleOpen();
  since = await lastSeq();
  await clickFoot('restart');
  assert.ok(await shown(), 'the first click only asks');
  assert.equal(await (await d.frameOf('start')).locator('.fb[data-a="restart"]').textContent(), '¿Seguro?');
  await clickFoot('restart');
  await until(async () => !(await shown()), 'hidden by restart');
  await until(async () => (await startsSince(since)).length === 1, 'shutdown started');
  assert.deepEqual(await startsSince(since), [['start', 'shutdown', '/r', '/t', '0']]);

  await toggleOpen();
  since = await lastSeq();
  await clickFoot('sleep');
  await until(async () => (await d.scene()).sim.suspended === true, 'the computer asleep');
  assert.equal(await shown(), false);
  assert.deepEqual(await startsSince(since), [], 'no program started to put it to sleep');
  await d.control('resume', { seconds: 60 });
});

test('another window taking the focus hides the panel', async () => {
  await toggleOpen();
  // Past the grace after a show (600 ms on the sim's clock).
  await d.control('advance', { seconds: 1 });
  await d.control('activate', { hwnd: await d.appHwnd('Sin título: Bloc de notas') });
  await until(async () => !(await shown()), 'the panel hidden on focus loss');
});

test('the panel in English and French', async () => {
  for (const lang of ['en', 'fr']) {
    await d.invokeMain('set_lang', { lang });
    await toggleOpen();
    const frame = await d.frameOf('start');
    await until(() => frame.evaluate((l) => window.I18N.lang === l, lang), `the page in ${lang}`);
    await until(async () => (await frame.locator('#grid .app .ic img').count()) > 0, 'the icons');
    await atRest(frame);
    await view.screenshot({ path: path.join(shots, `start_desktop_${lang}.png`) });
    assert.equal(await frame.getAttribute('#q', 'placeholder'), { en: 'Search your apps', fr: 'Rechercher dans vos apps' }[lang]);
    await d.invokeMain('start_toggle', {});
    await until(async () => !(await shown()), 'hidden again');
  }
});

test('every opening puts the keyboard in the search field: typing filters, Escape hides', async () => {
  for (let opening = 1; opening <= 2; opening++) {
    await toggleOpen();
    const frame = await d.frameOf('start');
    await until(() => frame.evaluate(() => document.activeElement?.id === 'q' && document.hasFocus()), `the field focused, opening ${opening}`);
    await view.keyboard.type('pai');
    await until(async () => JSON.stringify(await tiles()) === '["Paint"]', `the typed filter, opening ${opening}`);
    await view.keyboard.press('Escape');
    await until(async () => !(await shown()), 'hidden by Escape');
  }
});

test('the panel reads the same over a white window as over what else lies behind, and its foot fits, in every language', async () => {
  const white = await whiteWindow(d);
  // Under the whole panel, its title bar in the window's margin above the panel and clear of the
  // island; away on the second monitor.
  const under = { left: 500, top: 328, right: 1420, bottom: 1030 };
  const away = { left: 2000, top: 300, right: 2500, bottom: 700 };
  const LABELS = ['#sec', '#grid .app', '.fb[data-a="search"]', '.fb[data-a="shutdown"]'];
  for (const lang of ['es', 'en', 'fr']) {
    await d.invokeMain('set_lang', { lang });
    // The hidden page loads anew in the language before it is shown.
    await until(async () => (await d.frameOf('start')).evaluate((l) => window.I18N.lang === l && document.readyState === 'complete', lang), `the page in ${lang}`);
    await d.control('cursor', { x: 600, y: 500 });
    await toggleOpen();
    const frame = await d.frameOf('start');
    await until(() => frame.evaluate(() => document.querySelectorAll('#grid .app').length === document.querySelectorAll('#grid .app .ic img').length), 'every icon');
    await atRest(frame);
    const seen = await overWhiteAndAway(d, 'start', LABELS, { white, under, away });
    for (const [label, { through, contrast }] of Object.entries(seen)) {
      assert.ok(through <= 2, `${lang} ${label}: the window behind shows through by ${through}`);
      assert.ok(contrast >= 4.5, `${lang} ${label}: contrast ${contrast}`);
    }
    assert.deepEqual(await overflowing(frame, ['#sec', '.foot', '.foot .grp']), [], lang);
    await d.invokeMain('start_toggle', {});
    await until(async () => !(await shown()), 'hidden again');
  }
  await d.control('minimize', { hwnd: white.hwnd });
  await d.invokeMain('set_lang', { lang: 'es' });
});

test('a power button that asks first keeps its question on one line in the foot, in every language', async () => {
  for (const lang of ['es', 'en', 'fr']) {
    await d.invokeMain('set_lang', { lang });
    await until(async () => (await d.frameOf('start')).evaluate((l) => window.I18N.lang === l && document.readyState === 'complete', lang), `the page in ${lang}`);
    await toggleOpen();
    const frame = await d.frameOf('start');
    await atRest(frame);
    for (const action of ['restart', 'shutdown']) {
      await clickFoot(action);
      await until(() => frame.evaluate((a) => document.querySelector(`.fb[data-a="${a}"]`).classList.contains('sure'), action), `${action} asking`);
      assert.deepEqual(await wrappedTexts(frame, '.foot .fb span'), [], `${lang} ${action}`);
      assert.deepEqual(await overflowing(frame, ['.foot', '.foot .grp', '.foot .fb']), [], `${lang} ${action}`);
      await view.screenshot({ path: path.join(shots, `start_foot_${action}_${lang}.png`), clip: await footClip() });
    }
    await d.invokeMain('start_toggle', {});
    await until(async () => !(await shown()), 'hidden again');
  }
  await d.invokeMain('set_lang', { lang: 'es' });
});

// The start panel's foot in the view's pixels.
async function footClip() {
  const frame = await d.frameOf('start');
  const el = await view.$('iframe[data-label="start"]');
  const b = await el.boundingBox();
  const r = await frame.locator('.foot').evaluate((f) => { const x = f.getBoundingClientRect(); return [x.left, x.top, x.width, x.height]; });
  return { x: b.x + r[0], y: b.y + r[1], width: r[2], height: r[3] };
}
