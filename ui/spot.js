// The launcher: a search field over a result list. The page ranks the installed applications
// itself, adds a calculator, web-search and AI row, and the files the core finds; arrows and the
// mouse select, Enter or a click opens, Escape or a click outside hides.
import { $ } from './lib/dom.js';
import { invoke, listen } from './lib/shell.js';
import { I18N, onLanguage } from './lib/texts.js';
import { normalise } from './spot/rank.js';
import { S, loadApps } from './spot/state.js';
import { firstRows, fileRows, joinRows } from './spot/rows.js';
import { render, select } from './spot/render.js';
import { openRow, openKeySettings, hide } from './spot/open.js';
import { focusSoon } from './lib/focus.js';

const FOCUS_MS = 30;

function showRows(parts, files) {
  S.rows = joinRows(parts, files);
  render();
}

async function search() {
  const seq = ++S.seq;
  const raw = $('q').value.trim();
  const q = normalise(raw);
  if (!q) {
    S.rows = [];
    S.sel = 0;
    return render();
  }
  const prepared = S.apps || await loadApps();
  if (seq !== S.seq) return;
  const parts = firstRows(raw, q, prepared);
  S.sel = 0;
  showRows(parts);
  let files = [];
  try {
    files = fileRows(await invoke('spot_files', { q: raw }));
  } catch (e) {
    console.error('spot_files', e);
  }
  if (seq === S.seq && files.length) showRows(parts, files);
}

function onKey(e) {
  const n = S.rows.length;
  if (e.key === 'Escape') hide();
  else if (e.key === 'ArrowDown') { if (n) select((S.sel + 1) % n); }
  else if (e.key === 'ArrowUp') { if (n) select((S.sel - 1 + n) % n); }
  else if (e.key === 'Enter') openRow(S.rows[S.sel], render);
  else return;
  e.preventDefault();
}

const rowIndex = (e) => {
  const el = e.target.closest && e.target.closest('#list .row');
  return el ? Number(el.dataset.i) : -1;
};

// The latest search, for the page tests.
let latest = Promise.resolve();

function bindInput() {
  $('q').addEventListener('input', () => { latest = search(); });
  document.addEventListener('keydown', onKey);
  $('list').addEventListener('mousemove', (e) => {
    const i = rowIndex(e);
    if (i >= 0 && i !== S.sel) select(i);
  });
  $('list').addEventListener('click', (e) => {
    const i = rowIndex(e);
    if (e.target.closest('[data-go="ai-key"]')) openKeySettings();
    else if (i >= 0) openRow(S.rows[i], render);
  });
  document.addEventListener('mousedown', (e) => {
    if (!$('panel').contains(e.target)) hide();
  });
}

function showHotkey() {
  invoke('spot_hotkey').then((label) => { $('hk').textContent = typeof label === 'string' ? label : ''; },
    () => { $('hk').textContent = ''; });
}

function onOpen() {
  const body = document.body;
  body.classList.remove('open');
  void body.offsetWidth;
  body.classList.add('open');
  $('q').value = '';
  S.seq++;
  S.rows = [];
  S.sel = 0;
  render();
  focusSoon($('q'), FOCUS_MS);
  showHotkey();
  loadApps();
}

async function start() {
  I18N.apply();
  onLanguage(render);
  bindInput();
  render();
  // The window's first show comes before the page listens: the page opens itself, and does not
  // wait for its subscription to take the keyboard.
  document.body.classList.add('open');
  focusSoon($('q'), FOCUS_MS);
  showHotkey();
  loadApps();
  await listen('spot:open', onOpen);
}

// Handles for the page tests and the console; no module reads them.
window.QuillbeamSpot = { state: () => S, settled: () => latest };

start();
