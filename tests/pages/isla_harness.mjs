// The island's page on the test host, opened alone with its time stopped, and the ways the page
// tests drive and read it.
import assert from 'node:assert/strict';
import { startWithWindow, fakeCommands, until } from './harness.mjs';

export const T0 = Date.UTC(2025, 2, 10, 9, 41);
export const STYLE = { style: 'pill', notchW: 0, notchH: 0, hardware: false, sides: false, mac: false, left: 'clock', right: 'battery', shortcut: false };
export const SONG = { title: 'Song', artist: 'Artist', app: 'Spotify', playing: false, position: 10, duration: 200, art: null };

let host, browser;

// Starts the host with an island window and a browser; returns what stops them.
export async function startIsla() {
  let stop;
  ({ host, browser, stop } = await startWithWindow({ label: 'isla', page: 'isla.html', width: 420, height: 340, transparent: true }));
  return stop;
}

// Opens the island page in a fresh context whose clock stands still until a test moves it.
// `fakes` answers commands in the page; the others reach the host, which knows none of the
// island's commands and fails them. `init` runs in the page before its scripts.
export async function openIsla({ style = STYLE, lang = 'en', fakes = {}, viewport = { width: 420, height: 340 }, scale = 1, init } = {}) {
  const ctx = await browser.newContext({ viewport, deviceScaleFactor: scale, reducedMotion: 'reduce' });
  await fakeCommands(ctx, { get_lang: lang, isla_info: style, isla_power: { ac: true, pct: 80 }, notchx_weather: { temp: 21, kind: 'sun', city: 'Lyon' }, ...fakes });
  if (init) await ctx.addInitScript(init);
  await ctx.clock.install({ time: T0 });
  await ctx.clock.pauseAt(T0 + 1000);
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  if (process.env.QB_VERBOSE) page.on('console', (m) => console.log('console:', m.text()));
  if (process.env.QB_VERBOSE) page.on('pageerror', (e) => console.log('pageerror:', e.message));
  await page.goto(await host.windowUrl('isla'));
  // The page asks for its style once it listens to every event: a drawing alone may come before,
  // from the language's answer.
  await until(() => page.evaluate((l) => !!document.querySelector('.layer.on') && window.I18N.lang === l
    && window.calls.some(([c]) => c === 'isla_info'), lang), 'the first drawing');
  return page;
}

// An event as the core sends it; it has been handled when this returns.
export const emit = (page, event, payload) => page.evaluate(([e, p]) => window.realInvoke('emit_to', { label: 'isla', event: e, payload: p }), [event, payload]);
export const state = (page) => page.evaluate(() => window.QuillbeamIsla.state());
export const painted = (page) => page.evaluate(() => ['width', 'height'].map((k) => parseFloat(document.getElementById('clip').style[k])));
export const callsOf = (page, name) => page.evaluate((n) => window.calls.filter(([c]) => c === n).map(([, a, t]) => ({ ...a, t })), name);
export const shown = (page) => page.evaluate(() => document.querySelector('.layer.on').innerText.replace(/\s+/g, ' ').trim());
export const run = (page, ms) => page.clock.runFor(ms);
// Calls a function of one of the page's own modules, the same instance the page runs.
export const inPage = (page, module, fn, arg) => page.evaluate(async ([m, f, a]) => (await import(m))[f](a), [module, fn, arg]);
export async function done(page) {
  assert.deepEqual(page.errors, []);
  await page.context().close();
}
