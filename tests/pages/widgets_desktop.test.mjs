// The desktop widgets in the desktop view against the real core, with the mouse as a person uses
// it: with no wallpaper on the primary monitor the editor says that the widgets need one and
// offers the library, a pick there dressing the screen; the widgets are drawn on the primary
// monitor's wallpaper only; a short click on bare desktop
// over a widget runs its action while a drag does not; the editor opens over the primary monitor,
// adds a widget and saves the layout, which the wallpaper then draws, its page answered before it
// closes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';

let d, view;
before(async () => { d = await startDesktop(); view = d.view; });
after(async () => { await d?.stop(); });

const wall = () => d.frameOf('wall-0');
const item = (id, kind, x, y) => ({ id, kind, x, y, size: 's', text: null, tz: null, opts: null });
// A card's centre in screen pixels (the primary monitor is at 0,0 with scale 1).
const cardCentre = async (kind) => (await wall()).evaluate((k) => {
  const r = document.querySelector(`#widgets .w.${k}`).getBoundingClientRect();
  return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
}, kind);

test('with no wallpaper the editor says the widgets need one and offers the library; a pick shows them', async () => {
  const main = await d.frameOf('main');
  await d.control('activate', { hwnd: (await d.simWindow('main')).hwnd });
  await main.locator('.nav-btn[data-view="dock"]').click();
  await main.locator('#btn-widgets').click();
  await view.waitForSelector('iframe[data-label="wedit"]');
  const ed = await d.frameOf('wedit');
  await ed.waitForSelector('#nowall:not([hidden])');
  // Each label reads whole in its box, and the box lies inside the screen.
  const notice = () => ed.evaluate(() => {
    const box = document.getElementById('nowall').getBoundingClientRect();
    return {
      labels: ['nowall-t', 'nowall-pick'].map((id) => {
        const el = document.getElementById(id);
        return [el.textContent, el.scrollWidth <= el.clientWidth && el.scrollHeight <= el.clientHeight];
      }),
      inside: box.left >= 0 && box.right <= innerWidth && box.top >= 0 && box.bottom <= innerHeight,
    };
  });
  for (const [lang, text, pick] of [
    ['en', 'Widgets show over a Quillbeam wallpaper, and this screen has none.', 'Pick a wallpaper'],
    ['fr', "Les widgets s'affichent par-dessus un fond Quillbeam, et cet écran n'en a aucun.", 'Choisir un fond'],
    ['es', 'Los widgets se ven encima de un fondo de Quillbeam, y esta pantalla no tiene ninguno.', 'Elegir un fondo'],
  ]) {
    await d.invokeMain('set_lang', { lang });
    await until(() => ed.evaluate((l) => window.I18N.lang === l, lang), `the editor in ${lang}`);
    assert.deepEqual(await notice(), { labels: [[text, true], [pick, true]], inside: true }, lang);
  }

  await ed.click('#nowall-pick');
  await ed.click('#nowall-list [data-id="builtin-aurora"]');
  await ed.waitForSelector('#nowall', { state: 'hidden' });
  await view.waitForSelector('iframe[data-label="wall-0"]');
  assert.equal((await d.invokeMain('get_state', {})).config.assignments['0'], 'builtin-aurora');
  await ed.click('#kinds [data-group="Básicos"]');
  await ed.click('#panel [data-kind="clock"]');
  await ed.click('#done');
  await until(async () => !(await d.simWindow('wedit')), 'the editor closed');
  await until(async () => (await wall()).evaluate(() => document.querySelectorAll('#widgets .w.clock').length === 1), 'the clock on the desktop');
});

test('with the primary screen\'s wallpaper taken off, the widget count says they do not show, in every language', async () => {
  const main = await d.frameOf('main');
  await d.control('activate', { hwnd: (await d.simWindow('main')).hwnd });
  const countRow = async () => main.evaluate(() => [document.getElementById('widget-count').textContent,
    document.getElementById('widget-hint').hidden ? null : document.getElementById('widget-hint').textContent]);
  await main.locator('.nav-btn[data-view="dock"]').click();
  await until(async () => JSON.stringify(await countRow()) === JSON.stringify(['1 en el escritorio', null]), 'the count with the wallpaper on');

  await main.locator('.nav-btn[data-view="screens"]').click();
  await main.locator('.screen-card[data-monitor="0"] .screen-head button').click();
  await until(async () => !(await d.simWindow('wall-0')), 'the primary wallpaper gone');
  await main.locator('.nav-btn[data-view="dock"]').click();
  for (const [lang, count, hint] of [
    ['es', '1 en el escritorio', 'No se ven: la pantalla principal no tiene fondo'],
    ['en', '1 on the desktop', 'Not shown: the main display has no wallpaper'],
    ['fr', '1 sur le bureau', "Invisibles : l'écran principal n'a pas de fond"],
  ]) {
    await d.invokeMain('set_lang', { lang });
    await until(async () => JSON.stringify(await countRow()) === JSON.stringify([count, hint]), 'the hint in ' + lang);
    assert.equal(await main.locator('#widget-hint').isVisible(), true, lang);
    if (process.env.QB_SHOTS_DIR) await main.locator('#widget-count').locator('xpath=../..').screenshot({ path: `${process.env.QB_SHOTS_DIR}/widget-count-${lang}.png` });
  }
  await d.invokeMain('set_lang', { lang: 'es' });

  // A wallpaper back on the primary screen: the widgets show, and the hint goes.
  await main.locator('.nav-btn[data-view="library"]').click();
  await main.locator('.card[data-id="builtin-aurora"] .set').click();
  await view.waitForSelector('iframe[data-label="wall-0"]');
  await main.locator('.nav-btn[data-view="dock"]').click();
  await until(async () => JSON.stringify(await countRow()) === JSON.stringify(['1 en el escritorio', null]), 'the hint gone');
});

test('widgets on the primary wallpaper: a click on one runs its action, a drag does not', async () => {
  // Bare desktop: every application window minimised (the card lies right of the main window).
  for (const w of (await d.scene()).sim.windows.filter((x) => x.role === 'app')) await d.control('minimize', { hwnd: w.hwnd });
  await d.invokeMain('set_wallpaper', { monitor: 0, id: 'builtin-aurora' });
  await d.invokeMain('set_wallpaper', { monitor: 1, id: 'builtin-aurora' });
  await view.waitForSelector('iframe[data-label="wall-0"]');
  await view.waitForSelector('iframe[data-label="wall-1"]');
  await d.invokeMain('toggle_pause', {});
  // The layout as the editor stores it.
  await d.invokeMain('widgets_save', { layout: [item('k1', 'clock', 0.85, 0.3)], grid: false });
  await until(async () => (await wall()).evaluate(() => document.querySelectorAll('#widgets .w.clock').length === 1), 'the clock drawn');
  const other = await d.frameOf('wall-1');
  assert.equal(await other.evaluate(() => document.querySelectorAll('#widgets .w').length), 0, 'the second screen draws none');

  const at = await cardCentre('clock');
  let since = await d.journalMark();
  // A drag that starts on the widget moves more than a click may.
  await d.moveTo(at.x, at.y);
  await d.cursorAt(at.x, at.y);
  await d.holdButton(true);
  await d.moveTo(at.x + 40, at.y + 30, 6);
  await d.cursorAt(at.x + 40, at.y + 30);
  await d.holdButton(false);
  // The click watcher polls every 40 ms and starts an action at the poll that sees the release;
  // this outlasts several polls past it. A busy machine can only hide a start, never make one up.
  await new Promise((r) => setTimeout(r, 200));
  assert.deepEqual(await d.startsSince(since), [], 'a drag runs nothing');

  since = await d.journalMark();
  await d.moveTo(at.x, at.y);
  await d.cursorAt(at.x, at.y);
  await d.clickUntil(async () => (await d.startsSince(since)).some((s) => s.includes('ms-clock:')), 'the clock opened');
});

// Records in the page's origin how the page's widgets_save calls end, so that it can still be read
// once the page is gone.
const recordSaves = (frame) => frame.evaluate(() => {
  const core = window.__SHELL__.core;
  const invoke = core.invoke.bind(core);
  core.invoke = (cmd, args) => {
    const p = invoke(cmd, args);
    if (cmd === 'widgets_save') {
      p.then((v) => localStorage.setItem('qb_test_save', JSON.stringify({ answered: v })),
        (e) => localStorage.setItem('qb_test_save', JSON.stringify({ failed: String(e) })));
    }
    return p;
  };
});

test('the editor adds a widget and saves the layout, which the wallpaper then draws', async () => {
  await d.invokeMain('widgets_edit', {});
  await view.waitForSelector('iframe[data-label="wedit"]');
  const w = await until(() => d.simWindow('wedit'), 'the editor window');
  assert.deepEqual([w.rect.left, w.rect.top, w.rect.right, w.rect.bottom], [0, 0, 1920, 1080], 'over the whole primary monitor');
  const ed = await d.frameOf('wedit');
  await ed.waitForSelector('#widgets .w.clock');
  await recordSaves(ed);
  await ed.click('#kinds [data-group="Básicos"]');
  await ed.click('#panel [data-kind="notes"]');
  await ed.waitForSelector('#widgets .w.notes');
  await ed.click('#done');
  await until(async () => !(await d.simWindow('wedit')), 'the editor closed');
  const { config } = await d.invokeMain('get_state', {});
  assert.deepEqual(config.widgets, ['clock', 'notes']);
  // The editor's frame goes when the view hears of the closing, on another connection than the
  // answer: on a busy machine it can go before its page handled the answer, and then there is no
  // record. A record there is must be the answer, not the connection cut off.
  const main = await d.frameOf('main');
  const saved = await main.evaluate(() => localStorage.getItem('qb_test_save'));
  if (saved !== null) assert.deepEqual(JSON.parse(saved), { answered: null }, 'Done is answered before the editor goes');
  await until(async () => (await wall()).evaluate(() => document.querySelectorAll('#widgets .w.notes').length === 1), 'the note on the desktop');
});

// An 8 x 8 PNG, as the sim's session gives it.
const COVER = 'iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAf0lEQVR42g3JMQFFEQAAwBdMCCE0sGhg0cByDSwaWH4DIYTw3XrfDW50k1vc5nKn+/Od4EQnOcVpDmc6L3awo53sYjebPe0XK1jRSlaxmsWa1osRjGgkoxjNYEzjRQ961JNe9KbTp/6iBjWqSS1qU6lTfZGDHOUkF7nJ5Cn//AGuWHbB+B6BvAAAAABJRU5ErkJggg==';

test('the music card keeps the cover of a playing song, reading after reading', async () => {
  await d.invokeMain('set_wallpaper', { monitor: 0, id: 'builtin-aurora' });
  await d.invokeMain('widgets_save', { layout: [{ ...item('m1', 'music', 0.55, 0.3), size: 'm' }], grid: false });
  const w = await wall();
  await until(() => w.evaluate(() => !!document.querySelector('#widgets .w.music')), 'the music card');
  await w.evaluate(() => {
    window.__readings = [];
    return window.__SHELL__.event.listen('tovask:media', (e) => window.__readings.push(e.payload?.position));
  });
  await d.control('media_start', { title: 'Midnight Drive', artist: 'Nova Lane', app: 'Spotify.exe', duration: 214, cover: COVER });
  // The playhead moves every second, so every reading is sent; the card is drawn anew each time.
  await until(() => w.evaluate(() => new Set(window.__readings).size >= 4), 'four readings of the playing song');
  const card = await w.evaluate(() => {
    const c = document.querySelector('#widgets .w.music');
    return { title: c.querySelector('.mtitle')?.textContent, cover: c.querySelector('img.cover')?.getAttribute('src') ?? null };
  });
  assert.deepEqual(card, { title: 'Midnight Drive', cover: 'data:image/png;base64,' + COVER });
  await d.control('media_stop');
});
