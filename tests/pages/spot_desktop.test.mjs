// The launcher in the desktop view against the real core: the view's keyboard presses its hot
// key, which shows it on the monitor under the cursor; clicking another window hides it; the sim's
// controls press the chord, and refuse another program a chord that Quillbeam holds. Typed into,
// it ranks the sim's applications, calculates, searches the web, finds the profile's files and
// opens the choice through the sim's shell.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { launcherOf } from './spot_harness.mjs';
import { whiteWindow, overWhiteAndAway, overflowing } from './legibility.mjs';

let d, view, L;

before(async () => { d = await startDesktop(); view = d.view; L = launcherOf(d); });
after(async () => { await d?.stop(); });

const spotWindow = () => d.simWindow('spot');

test('Alt+Space on the view\'s keyboard shows the launcher; another window taking the focus hides it', async () => {
  await until(async () => (await d.scene()).sim.hotKeys.registered.length === 1, 'the hot key registered');
  await d.control('cursor', { x: 2400, y: 500 });
  await view.locator('body').focus();
  await view.keyboard.press('Alt+Space');
  await until(async () => (await spotWindow())?.visible === true, 'the launcher shown');
  const w = await spotWindow();
  assert.deepEqual([w.rect.left, w.rect.top], [1920 + 570, 211], 'on the second monitor, under the cursor');
  assert.equal((await d.scene()).sim.foreground, w.hwnd, 'with the focus');

  // Past the grace after a show (600 ms on the sim's clock).
  await d.control('advance', { seconds: 1 });
  const notepad = (await d.scene()).sim.windows.find((x) => x.role === 'app' && x.class === 'Notepad').hwnd;
  await d.control('activate', { hwnd: notepad });
  await until(async () => (await spotWindow())?.visible === false, 'the launcher hidden on focus loss');
});

test('the controls press the chord, and another program cannot take a chord Quillbeam holds', async () => {
  await view.click('#btn-controls');
  await view.locator('[data-control="press-alt-space"]').click();
  await until(async () => (await spotWindow())?.visible === true, 'the launcher shown by the button');
  await view.locator('[data-control="hold-alt-space"]').check();
  await until(async () => /registered that chord/.test(await view.locator('#controls-status').textContent()), 'the refusal');
  assert.equal((await d.scene()).sim.hotKeys.held.length, 0);
  const r = await d.control('press_hot_key', { modifiers: 1, vk: 0x20 });
  assert.notEqual(r.id, null, 'the press still reaches Quillbeam');
});

test('typing ranks the sim\'s applications, offers the calculator and the web, and Enter opens the choice', async () => {
  await L.ask('pai');
  const sections = (rows) => rows.filter(([k]) => k === '#').map(([, t]) => t);
  assert.deepEqual((await L.rows()).slice(0, 2), [['#', 'Aplicaciones'], ['Paint', 'on']]);
  const [[target, found]] = await L.enter();
  assert.match(target, /[\\/]Start Menu[\\/]Programs[\\/]Paint\.lnk$/);
  assert.equal(found, true, 'the shortcut exists');

  await L.ask('2+3*4');
  assert.deepEqual((await L.rows()).slice(0, 2), [['#', 'Calculadora'], ['= 14 | Intro para copiar', 'on']]);
  const since = await L.lastSeq();
  await view.keyboard.press('Enter');
  await L.hidden();
  assert.deepEqual((await L.journalSince(since)).filter((r) => r.op === 'shell_open'), [], 'copying opens nothing');

  await L.ask('vuelos lisboa');
  assert.deepEqual(sections(await L.rows()), ['Web', 'IA']);
  assert.deepEqual(await L.enter(), [['https://www.google.com/search?q=vuelos%20lisboa', true]]);
});

test('the launcher finds files and folders of the sim\'s profile and opens them', async () => {
  await L.ask('viaje');
  const rows = await L.rows();
  const files = rows.slice(rows.findIndex(([k, t]) => k === '#' && t === 'Archivos') + 1, rows.findIndex(([k, t]) => k === '#' && t === 'Web'));
  assert.deepEqual(files.map(([t]) => t.replace(/(?:[A-Z]:)?[\\/].*$/, '')), ['Viaje a Lisboa.txt', 'Lista de viaje.m3u']);
  const first = await d.frameOf('spot').then((f) => f.locator('.row[data-i="0"] small').textContent());
  assert.match(first, /[\\/]Documents[\\/]Proyectos$/);
  const [[target, found]] = await L.enter();
  assert.match(target, /[\\/]Documents[\\/]Proyectos[\\/]Viaje a Lisboa\.txt$/);
  assert.equal(found, true);

  await L.ask('vacac');
  const [head, folder] = await L.rows();
  assert.deepEqual(head, ['#', 'Archivos']);
  assert.match(folder[0], /^Vacaciones.*[\\/]Pictures$/);
  assert.deepEqual(await d.frameOf('spot').then((f) => f.locator('.row[data-i="0"] use').getAttribute('href')), '#i-folder');
});

test('a click outside the panel hides the launcher', async () => {
  await L.ask('x');
  const w = await spotWindow();
  await d.clickAt(w.rect.left + 20, w.rect.top + 300);
  await L.hidden();
});

test('the panel reads the same over a white window as over the wallpaper, in every language', async () => {
  const white = await whiteWindow(d);
  // Under the whole launcher, its title bar in the window's margin above the panel; away on the
  // second monitor.
  const under = { left: 520, top: 200, right: 1400, bottom: 860 };
  const away = { left: 2000, top: 300, right: 2500, bottom: 700 };
  // Rows only: the search field's caret blinks.
  const LABELS = ['#list .row.on .tx', '#list .row:last-child .tx'];
  for (const lang of ['es', 'en', 'fr']) {
    await d.invokeMain('set_lang', { lang });
    await until(async () => (await d.frameOf('spot')).evaluate((l) => window.I18N.lang === l && document.readyState === 'complete', lang), `the page in ${lang}`);
    await d.control('cursor', { x: 600, y: 500 });
    await view.locator('body').focus();
    await view.keyboard.press('Alt+Space');
    await until(async () => (await spotWindow())?.visible === true, 'the launcher shown');
    const frame = await d.frameOf('spot');
    await until(() => frame.evaluate(() => document.activeElement?.id === 'q'), 'the search field focused');
    await view.keyboard.type('no');
    // The rows drawn, the result area grown to them and the opening over.
    await until(() => frame.evaluate(() => document.querySelectorAll('#list .row').length > 2 &&
      document.getAnimations().every((a) => a.playState !== 'running')), 'the results at rest');
    const seen = await overWhiteAndAway(d, 'spot', LABELS, { white, under, away });
    for (const [label, { through, contrast }] of Object.entries(seen)) {
      assert.ok(through <= 2, `${lang} ${label}: the window behind shows through by ${through}`);
      assert.ok(contrast >= 4.5, `${lang} ${label}: contrast ${contrast}`);
    }
    assert.deepEqual(await overflowing(frame, ['#list .sec', '#hk']), [], lang);
    await view.keyboard.press('Escape');
    await until(async () => (await spotWindow())?.visible === false, 'the launcher hidden');
  }
  await d.control('minimize', { hwnd: white.hwnd });
  await d.invokeMain('set_lang', { lang: 'es' });
});
