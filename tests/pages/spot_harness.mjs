// The launcher's page on the test host, opened alone with its commands faked, and the ways the
// page tests drive and read it.
import assert from 'node:assert/strict';
import { startWithWindow, fakeCommands, until } from './harness.mjs';

export const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
export const app = (name, key = 'C:\\Apps\\' + name.replace(/\W+/g, '') + '.lnk') => ({ name, key });

let host, browser;

export async function startSpot() {
  let stop;
  ({ host, browser, stop } = await startWithWindow({ label: 'spot', page: 'spot.html', width: 780, height: 640, transparent: true }));
  return stop;
}

// Opens the launcher page in a fresh context and waits until it asked for the application list.
// `fakes` answers commands in the page; every launcher command is faked so nothing reaches the host.
export async function openSpot({ lang = 'en', apps = [], files = [], fakes = {}, colorScheme = 'dark' } = {}) {
  const ctx = await browser.newContext({ viewport: { width: 780, height: 640 }, colorScheme });
  await ctx.grantPermissions(['clipboard-read', 'clipboard-write']);
  await fakeCommands(ctx, {
    get_lang: lang, spot_apps: apps, spot_files: files, spot_hotkey: 'Alt+Space', dock_icon: PNG,
    spot_open: null, spot_hide: null, ai_ask: 'answer', ...fakes,
  });
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  if (process.env.QB_VERBOSE) page.on('console', (m) => console.log('console:', m.text()));
  await page.goto(await host.windowUrl('spot'));
  await until(() => page.evaluate((l) => window.I18N.lang === l && window.calls.some(([c]) => c === 'spot_apps')
    && document.activeElement?.id === 'q', lang), 'the page started');
  return page;
}

export const callsOf = (page, name) => page.evaluate((n) => window.calls.filter(([c]) => c === n).map(([, a]) => a), name);
export const forget = (page) => page.evaluate(() => { window.calls.length = 0; });
export const emit = (page, event, payload = null) => page.evaluate(([e, p]) => window.realInvoke('emit_to', { label: 'spot', event: e, payload: p }), [event, payload]);

// Types `text` into the empty search field with the keyboard and waits for the page to settle on
// it (its file answer applied or dropped); a held file answer must be let go first.
export async function search(page, text) {
  await page.locator('#q').fill('');
  await page.keyboard.type(text);
  await settled(page);
}
export const settled = (page) => page.evaluate(() => window.QuillbeamSpot.settled());

// The list as drawn: ['#', header] for a section header, else [text, ...marks] for a row, the
// marks being "on" for the selected row and "big" for an answer.
export const drawn = (page) => page.locator('#list > *').evaluateAll((els) => els.map((el) => (el.classList.contains('sec')
  ? ['#', el.textContent]
  : [el.querySelector('.tx').textContent + (el.querySelector('.hint') ? ' | ' + el.querySelector('.hint').textContent : ''),
    ...['on', 'big'].filter((c) => el.classList.contains(c))])));
export const appNames = (page) => page.locator('#list .row[data-key]').evaluateAll((els) => els.filter((e) => !e.querySelector('small')).map((e) => e.textContent));
export const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

export async function done(page) {
  assert.deepEqual(page.errors, []);
  await page.context().close();
}

export { until };
