// The dock's page on the test host, opened alone with its time stopped, and the ways the page
// tests drive and read it.
import assert from 'node:assert/strict';
import { startWithWindow, fakeCommands, until } from './harness.mjs';

export const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

// A dock item; `flags` names the true ones of pinned, fixed, running and active.
export const item = (key, name, kind, ...flags) => ({
  key, name, kind, ...Object.fromEntries(['pinned', 'fixed', 'running', 'active'].map((f) => [f, flags.includes(f)])),
});

export const ITEMS = [
  item('::start', 'Start', 'start', 'pinned', 'fixed'),
  item('::search', 'Search', 'search', 'pinned', 'fixed'),
  item('::quillbeam', 'Quillbeam', 'quillbeam', 'pinned', 'fixed', 'running'),
  item('C:\\Windows\\explorer.exe', 'File Explorer', 'app', 'pinned', 'running', 'active'),
  item('C:\\Apps\\notes.exe', 'Notes', 'app', 'running'),
  item('C:\\Apps\\idle.exe', 'Idle', 'app', 'pinned'),
  item('sep', '', 'sep', 'pinned', 'fixed'),
  item('C:\\Users\\ana\\Downloads', 'Downloads', 'folder', 'pinned', 'fixed'),
  item('shell:RecycleBinFolder', 'Recycle Bin', 'trash', 'pinned', 'fixed'),
];

export const dockState = (over = {}) => ({
  items: ITEMS, size: 52, magnify: true, mac: true, glassIcons: false, autohide: 'smart',
  position: 'bottom', magLevel: 1.8, tint: 'auto', tintColor: '', ...over,
});

// The window's size by the edge the dock is on: a band 380 pixels thick.
export const bandOf = (position) => (position === 'left' || position === 'right' ? { width: 380, height: 800 } : { width: 1280, height: 380 });

let host, browser;

// Starts the host with a dock window and a browser; returns what stops them.
export async function startDock() {
  let stop;
  ({ host, browser, stop } = await startWithWindow({ label: 'dock', page: 'dock.html', width: 1280, height: 380, transparent: true }));
  return stop;
}

// Opens the dock page in a fresh context whose clock stands still until a test moves it, and
// waits for its first drawing. `fakes` answers commands in the page (dock_state with `state`,
// dock_icon with a picture, dock_hit with null unless given); the others reach the host.
export async function openDock({ state = dockState(), lang = 'en', fakes = {}, viewport = bandOf(state.position), scale = 1 } = {}) {
  const ctx = await browser.newContext({ viewport, deviceScaleFactor: scale });
  await fakeCommands(ctx, { get_lang: lang, dock_state: state, dock_icon: PNG, dock_hit: null, ...fakes });
  await ctx.clock.install({ time: Date.UTC(2025, 2, 10, 9, 41) });
  await ctx.clock.pauseAt(Date.UTC(2025, 2, 10, 9, 41, 1));
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  if (process.env.QB_VERBOSE) page.on('console', (m) => console.log('console:', m.text()));
  await page.goto(await host.windowUrl('dock'));
  // Drawn once the state came (or was held back by the test), with the rectangle reported.
  await until(() => page.evaluate((l) => window.I18N.lang === l && (window.held.length > 0 || window.calls.some(([c]) => c === 'dock_hit')), lang), 'the first drawing');
  return page;
}

// An event as the core sends it; it has been handled when this returns.
export const emit = (page, event, payload) => page.evaluate(([e, p]) => window.realInvoke('emit_to', { label: 'dock', event: e, payload: p }), [event, payload]);
export const callsOf = (page, name) => page.evaluate((n) => window.calls.filter(([c]) => c === n).map(([, a]) => a), name);
export const forget = (page) => page.evaluate(() => { window.calls.length = 0; });
export const run = (page, ms) => page.clock.runFor(ms);

// The drawn items in order: key, kind (by class), tooltip text and marks.
export const drawn = (page) => page.locator('#row > *').evaluateAll((els) => els.map((el) => (el.classList.contains('sep') ? ['sep'] : [
  el.dataset.key, el.querySelector('.tip').textContent,
  ...['running', 'active'].filter((c) => el.classList.contains(c)),
])));

// Brings the dock into view and waits until it rests there.
export async function showDock(page) {
  await emit(page, 'dock:visible', true);
  await until(() => page.locator('#dock').evaluate((el) => getComputedStyle(el).transform === 'none' || getComputedStyle(el).transform === 'matrix(1, 0, 0, 1, 0, 0)'), 'the dock at rest');
}

export const lastHit = async (page) => {
  const { x, y, w, h } = (await callsOf(page, 'dock_hit')).at(-1);
  return [x, y, w, h];
};

// An element's box and its centre.
export const boxOf = (page, selector) => page.locator(selector).first().evaluate((el) => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height, x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
});
export const itemSel = (key) => `.it[data-key="${key.replace(/\\/g, '\\\\')}"]`;

export async function done(page) {
  assert.deepEqual(page.errors, []);
  await page.context().close();
}
