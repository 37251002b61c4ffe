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

// The ways the desktop tests drive and read the launcher of a desktop session
// (desktop_session.mjs): what its page shows, the sim's journal, and typing into it.
export function launcherOf(s) {
  const spot = () => s.simWindow('spot');
  const rows = async () => drawn(await s.frameOf('spot'));
  const shown = () => until(async () => (await spot())?.visible === true, 'the launcher shown');
  const hidden = () => until(async () => (await spot())?.visible === false, 'the launcher hidden');
  const journalSince = async (since) => (await s.control('journal', { since })).records;
  const lastSeq = async () => (await s.control('journal', {})).last;
  // Opens the launcher with its chord over the primary monitor and types `text` into it.
  const ask = async (text) => {
    if ((await spot())?.visible) {
      await s.view.keyboard.press('Escape');
      await hidden();
    }
    // The view's own controls let go of the keyboard first, as Windows would take it from them.
    await s.view.evaluate(() => document.activeElement?.blur());
    await s.control('cursor', { x: 900, y: 500 });
    await s.view.keyboard.press('Alt+Space');
    await shown();
    await until(async () => (await s.frameOf('spot'))?.evaluate(() => document.activeElement?.id === 'q' && document.hasFocus()), 'the field focused');
    await s.view.keyboard.type(text);
    await (await s.frameOf('spot')).evaluate(() => window.QuillbeamSpot.settled());
  };
  // Enter on the selected row; gives what the sim's shell was asked to open.
  const enter = async () => {
    const since = await lastSeq();
    await s.view.keyboard.press('Enter');
    await hidden();
    const opened = await until(async () => { const o = (await journalSince(since)).filter((r) => r.op === 'shell_open'); return o.length && o; }, 'the opening');
    return opened.map((r) => [r.args.target, r.args.found]);
  };
  return { spot, rows, shown, hidden, journalSince, lastSeq, ask, enter };
}

export { until };
