// The widget cards' texts as a person sees them in the desktop view, in Spanish, English and
// French: whole, inside their cards, and clear of the editor's controls; the editor's hint and
// remove button where and as large as they are drawn.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { coveredBy, cutTexts } from './text_fit.mjs';

let d;
before(async () => {
  d = await startDesktop({ clock: true });
  // A month of six weeks, and a charging battery.
  await d.view.context().clock.setSystemTime(new Date(2025, 2, 10, 20, 48));
  await d.control('power', { battery: true, charger: true, percent: 64, secondsLeft: null, saver: false });
  for (const w of (await d.scene()).sim.windows.filter((x) => x.role === 'app')) await d.control('minimize', { hwnd: w.hwnd });
  await d.invokeMain('set_wallpaper', { monitor: 0, id: 'builtin-aurora' });
  await d.view.waitForSelector('iframe[data-label="wall-0"]');
  await d.invokeMain('toggle_pause', {});
});
after(async () => { await d?.stop(); });

const KINDS = ['clock', 'calendar', 'weather', 'battery', 'music', 'notes', 'world', 'today'];
const DONE = { es: 'Listo', en: 'Done', fr: 'Terminé' };
const CARD_W = { s: 186, m: 372, l: 372 };
const CARD_H = { s: 186, m: 186, l: 372 };

// Every kind at one size, side by side in rows from the top left of the primary screen.
function layoutOf(size) {
  const perRow = Math.floor(1800 / CARD_W[size]);
  return KINDS.map((kind, i) => ({
    id: kind, kind, size, text: null, tz: null, opts: null,
    x: (40 + (i % perRow) * CARD_W[size]) / 1920, y: (64 + Math.floor(i / perRow) * CARD_H[size]) / 1080,
  }));
}

async function setLang(lang) {
  await d.invokeMain('set_lang', { lang });
  for (const label of ['wall-0', 'wedit']) {
    const f = await d.frameOf(label);
    if (f) await until(() => f.evaluate((l) => window.I18N.lang === l, lang), `${label} in ${lang}`);
  }
}

test('every card\'s texts are whole and inside it, on the desktop and clear of the editor\'s controls', async () => {
  const faults = [];
  for (const size of ['s', 'm', 'l']) {
    await setLang('es');
    await d.invokeMain('widgets_save', { layout: layoutOf(size), grid: false });
    const wall = await d.frameOf('wall-0');
    await until(() => wall.evaluate((n) => document.querySelectorAll('#widgets .w').length === n, KINDS.length), `the ${size} cards drawn`);
    await d.invokeMain('widgets_edit', {});
    await d.view.waitForSelector('iframe[data-label="wedit"]');
    const ed = await d.frameOf('wedit');
    await ed.waitForSelector('#widgets .w.today .wsz');
    for (const lang of ['es', 'en', 'fr']) {
      await setLang(lang);
      await until(() => ed.evaluate((t) => document.getElementById('done').textContent === t, DONE[lang]), 'the editor relabelled');
      for (const f of await cutTexts(wall, '#widgets .w')) faults.push(`${lang} desktop ${size} ${f}`);
      for (const f of await cutTexts(ed, '#widgets .w', { covers: ['.wsz', '.wdel', '.wcfg'] })) faults.push(`${lang} editor ${size} ${f}`);
      if (process.env.QB_SHOTS_DIR) await d.view.screenshot({ path: `${process.env.QB_SHOTS_DIR}/widgets-${size}-${lang}.png`, clip: { x: 40, y: 60, width: 1400, height: size === 'l' ? 800 : 420 } });
    }
    await ed.click('#done');
    await until(async () => !(await d.simWindow('wedit')), 'the editor closed');
  }
  assert.deepEqual(faults, []);
});

test('the editor\'s hint sits 54 px from the top, under the cards of the top row, and its edit controls keep their 11 px type', async () => {
  await d.invokeMain('widgets_save', { layout: layoutOf('s'), grid: false });
  await d.invokeMain('widgets_edit', {});
  await d.view.waitForSelector('iframe[data-label="wedit"]');
  const ed = await d.frameOf('wedit');
  await ed.waitForSelector('#widgets .w.bat .wdel');
  const measures = await ed.evaluate(() => ({
    tip: document.getElementById('tip').getBoundingClientRect().top,
    remove: getComputedStyle(document.querySelector('.wdel')).fontSize,
    size: getComputedStyle(document.querySelector('.wsz')).fontSize,
    // The top row reaches under the hint.
    meet: [...document.querySelectorAll('#widgets .w')].some((c) => c.getBoundingClientRect().top < document.getElementById('tip').getBoundingClientRect().bottom),
  }));
  assert.deepEqual(measures, { tip: 54, remove: '11px', size: '11px', meet: true });
  assert.deepEqual(await coveredBy(ed, '#tip', '#widgets .w'), [], 'the cards pass over the hint');
  await ed.click('#done');
  await until(async () => !(await d.simWindow('wedit')), 'the editor closed');
});

test('a catalogue card that could not load names its kind whole, at every size and in every language', async () => {
  // Without a Claude Code login the usage card says how to get one, under its kind's name.
  const layout = ['s', 'm', 'l'].map((size, i) => ({ id: 'claude-' + size, kind: 'claude', size, text: null, tz: null, opts: null, x: (40 + i * 400) / 1920, y: 64 / 1080 }));
  await setLang('es');
  await d.invokeMain('widgets_save', { layout, grid: false });
  const wall = await d.frameOf('wall-0');
  await until(() => wall.evaluate(() => [...document.querySelectorAll('#widgets .w')].filter((c) => c.querySelector('.wm-err')).length === 3), 'the three cards with their message');
  const faults = [];
  for (const lang of ['es', 'en', 'fr']) {
    await setLang(lang);
    await until(() => wall.evaluate((l) => window.I18N.lang === l && document.querySelectorAll('#widgets .w .wm-err').length === 3, lang), 'the cards in ' + lang);
    for (const f of await cutTexts(wall, '#widgets .w')) faults.push(`${lang} ${f}`);
    if (process.env.QB_SHOTS_DIR) await d.view.screenshot({ path: `${process.env.QB_SHOTS_DIR}/widgets-claude-${lang}.png`, clip: { x: 40, y: 60, width: 1240, height: 400 } });
  }
  await setLang('es');
  assert.deepEqual(faults, []);
});
