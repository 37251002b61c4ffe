// The dock's commands in the desktop view against the real core, called from the dock window's
// page: a click starts a pinned program, brings a running one forward and puts it away again,
// the menu closes it; the pins are reordered and unpinned and stay so in the settings; files
// dropped on a program start it with each path as one argument; the search item opens the
// launcher and the start item the start panel.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';

let d, desktop;
const NOTEPAD = 'shell:AppsFolder\\Microsoft.WindowsNotepad_8wekyb3d8bbwe!App';

before(async () => {
  d = await startDesktop();
  desktop = path.join(d.app.root, 'Users/alex/Desktop');
  mkdirSync(desktop, { recursive: true });
  await d.setConfig({ dock: true });
  await until(async () => (await d.frameOf('dock'))?.evaluate(() => !!window.__SHELL__), 'the dock page');
});
after(async () => { await d?.stop(); });

// A command as the dock's page calls it; a failure as { error }.
const dock = async (command, args = {}) => (await d.frameOf('dock')).evaluate(([c, a]) =>
  window.__SHELL__.core.invoke(c, a).catch((e) => ({ error: String(e?.message ?? e) })), [command, args]);
const journalSince = async (since) => (await d.control('journal', { since })).records;
const lastSeq = async () => (await d.control('journal', {})).last;
const starts = async (since) => (await journalSince(since)).filter((r) => r.op === 'shell_open' || r.op === 'spawn_detached');
const pins = async () => (await d.invokeMain('get_state', {})).config.dockPinned;
const chrome = async () => (await pins()).find((k) => k.toLowerCase().endsWith('chrome.exe'));
const sim = async () => (await d.scene()).sim;

test('a click starts a pinned program, switches a running one, and the menu closes it', async () => {
  const seq = await lastSeq();
  const program = await chrome();
  assert.equal(await dock('dock_click', { key: program }), true, 'the pinned browser is started');
  const opened = (await starts(seq)).filter((r) => r.op === 'shell_open');
  assert.deepEqual(opened.map((r) => [r.args.target, r.args.parameters, r.args.found]), [[program, '', true]]);

  const notepad = await d.appHwnd('Sin título: Bloc de notas');
  const edge = await d.appHwnd('Nueva pestaña - Microsoft Edge');
  await d.control('activate', { hwnd: notepad });
  await dock('dock_state');
  assert.equal(await dock('dock_click', { key: NOTEPAD }), false);
  await until(async () => (await sim()).windows.find((w) => w.hwnd === notepad).minimized, 'Notepad put away');
  assert.equal(await dock('dock_click', { key: NOTEPAD }), false);
  await until(async () => (await sim()).foreground === notepad, 'Notepad back in front');
  assert.equal((await sim()).windows.find((w) => w.hwnd === notepad).minimized, false);

  const edgeKey = (await dock('dock_state')).items.find((i) => i.key.toLowerCase().endsWith('msedge.exe')).key;
  assert.equal(await dock('dock_click', { key: edgeKey }), false);
  await until(async () => (await sim()).foreground === edge, 'Edge in front');

  assert.equal(await dock('dock_menu', { key: NOTEPAD, action: 'close' }), null);
  await until(async () => !(await sim()).windows.some((w) => w.hwnd === notepad), 'Notepad closed');
  await until(async () => !(await dock('dock_state')).items.some((i) => i.key === NOTEPAD), 'and gone from the dock');
});

test('the pins are reordered and unpinned, in the settings and on the dock', async () => {
  const before = await pins();
  assert.ok(before.length >= 3, 'the seeded pins');
  const reversed = [...before].reverse();
  assert.equal(await dock('dock_reorder', { keys: ['not a pin', ...reversed] }), null);
  assert.deepEqual(await pins(), reversed);
  const shown = async () => (await dock('dock_state')).items.filter((i) => i.pinned && !i.fixed).map((i) => i.key);
  assert.deepEqual(await shown(), reversed);

  assert.equal(await dock('dock_menu', { key: reversed[0], action: 'unpin' }), null);
  assert.deepEqual(await pins(), reversed.slice(1));
  assert.deepEqual(await shown(), reversed.slice(1));
  assert.equal((await dock('dock_menu', { key: reversed[0], action: 'Pin' })).error, 'acción desconocida');
  assert.equal(await dock('dock_menu', { key: reversed[0], action: 'pin' }), null);
  assert.deepEqual(await pins(), [...reversed.slice(1), reversed[0]]);
});

test('files dropped on a program start it with each path as one argument', async () => {
  const names = ['say "hi".txt', 'with space.txt'];
  for (const n of names) writeFileSync(path.join(desktop, n), 'x');
  const paths = ['D:\\', ...names.map((n) => path.join(desktop, n)), 'C:\\dir with space\\'];
  const program = await chrome();
  const seq = await lastSeq();
  assert.equal(await dock('dock_drop', { paths, target: program }), null);
  const opened = (await starts(seq)).filter((r) => r.op === 'shell_open');
  assert.equal(opened.length, 1);
  assert.equal(opened[0].args.target, program);
  assert.deepEqual(opened[0].args.args, paths, 'the program reads back the paths: ' + opened[0].args.parameters);

  // Dropped on the dock itself they are pinned instead, and nothing starts.
  const more = await lastSeq();
  assert.equal(await dock('dock_drop', { paths: paths.slice(1, 2), target: null }), null);
  assert.equal((await pins()).at(-1), paths[1]);
  assert.deepEqual(await starts(more), []);
  // A shell place no part of the program opens is refused, in the desktop's language.
  assert.equal((await dock('dock_click', { key: 'shell:Startup' })).error, 'No se pudo abrir');
  assert.deepEqual(await starts(more), []);
});

test('the search item opens the launcher and the start item the start panel', async () => {
  assert.equal(await dock('dock_click', { key: '::search' }), false);
  await until(async () => (await d.simWindow('spot'))?.visible, 'the launcher shown');
  assert.equal(await dock('dock_click', { key: '::start' }), false);
  await until(async () => (await d.simWindow('start'))?.visible, 'the start panel shown');
});
