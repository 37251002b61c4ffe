// The start panel: a search field over a grid of every installed application, and a foot with
// places, the launcher, Settings and the power actions. The core shows and hides the window; the
// page hides it on Escape or a press outside the panel, and resets itself at each start:open.
import { $ } from './lib/dom.js';
import { invoke, listen } from './lib/shell.js';
import { I18N, tr } from './lib/texts.js';
import './lib/glass.js';
import { COLUMNS, S, loadApps, draw, move, open } from './start/grid.js';
import { focusSoon } from './lib/focus.js';

const FOCUS_MS = 30;
const CONFIRM_MS = 3500;
const LABELS = { restart: 'Reiniciar', shutdown: 'Apagar' };
const STEPS = { ArrowDown: COLUMNS, ArrowUp: -COLUMNS, ArrowRight: 1, ArrowLeft: -1 };

const hide = () => invoke('start_hide').catch((e) => console.error('start_hide', e));
const focusSearch = () => focusSoon($('q'), FOCUS_MS);
const footButtons = () => [...document.querySelectorAll('.foot .fb')];

function onKey(e) {
  if (e.key === 'Escape') {
    e.preventDefault();
    hide();
  } else if (e.key === 'Enter') {
    e.preventDefault();
    open(S.sel === null ? 0 : S.sel);
  } else if (STEPS[e.key] && S.shown.length) {
    e.preventDefault();
    move(STEPS[e.key]);
  }
}

const timers = new Map();

// A button that asks first turns red with "¿Seguro?" for 3.5 s; a click on it then acts.
function onFoot(b) {
  if (b.hasAttribute('data-confirm') && !b.classList.contains('sure')) {
    for (const o of footButtons()) if (o !== b) o.classList.remove('sure');
    b.classList.add('sure', 'asks');
    b.lastElementChild.textContent = tr('¿Seguro?');
    clearTimeout(timers.get(b));
    timers.set(b, setTimeout(() => {
      b.classList.remove('sure', 'asks');
      b.lastElementChild.textContent = tr(LABELS[b.dataset.a]);
    }, CONFIRM_MS));
    return;
  }
  invoke('start_do', { action: b.dataset.a }).catch((e) => console.error('start_do', e));
}

async function onOpen() {
  const body = document.body;
  body.classList.remove('open');
  void body.offsetWidth;  // restarts the opening animation
  body.classList.add('open');
  $('q').value = '';
  for (const b of footButtons()) b.classList.remove('sure');
  await loadApps();
  draw();
  $('grid').scrollTop = 0;
  focusSearch();
}

function bind() {
  document.addEventListener('keydown', onKey);
  $('q').addEventListener('input', draw);
  $('grid').addEventListener('click', (e) => {
    const t = e.target.closest('.app');
    if (t) open(Number(t.dataset.i));
  });
  for (const b of footButtons()) b.addEventListener('click', () => onFoot(b));
  document.addEventListener('mousedown', (e) => { if (!e.target.closest('.panel')) hide(); });
  document.addEventListener('contextmenu', (e) => e.preventDefault());
}

// The window's first show comes before the page listens: the page opens itself, and takes the
// keyboard without waiting for its subscription or the list.
async function start() {
  I18N.apply();
  bind();
  document.body.classList.add('open');
  focusSearch();
  const listening = listen('start:open', onOpen);
  await loadApps();
  draw();
  await listening;
}

// Handles for the page tests and the console; no module reads them.
window.QuillbeamStart = { state: () => S };

start();
