// Opening and closing the panel, moving between its sub-pages, the pill's clicks and hover, and
// the buttons that ask Windows to do something (the restart and shut-down ones ask first).
import { $ } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S, PAGES } from './state.js';
import { report, reportLater } from './hit.js';
import { renderPanel } from './panel.js';
import { refresh, refreshBrightness } from './refresh.js';
import { loadWifi, closeAsk, focusFor } from './wifi.js';
import { loadBt } from './bt.js';
import { loadSnd } from './snd.js';
import { loadBat } from './bat.js';
import { drawCal } from './cal.js';

const OPEN_AFTER_MS = 140;
const CLOSE_AFTER_MS = 380;
const OPENED_REPORT_MS = 240;
const BACK_TO_MAIN_MS = 220;
const CONFIRM_MS = 3500;
const CONFIRM_TEXT = { restart: 'Reiniciar', shutdown: 'Apagar' };

const confirmTimers = new Map();

function unconfirm(btn) {
  btn.classList.remove('sure');
}

function restoreText(btn) {
  btn.querySelector('.tx').textContent = tr(CONFIRM_TEXT[btn.dataset.a] || '');
}

function clearConfirms() {
  for (const [btn, t] of confirmTimers) {
    clearTimeout(t);
    unconfirm(btn);
    restoreText(btn);
  }
  confirmTimers.clear();
}

export function go(pg) {
  if (!PAGES.includes(pg)) return;
  // A sub-page is at least as tall as the main page it replaced, so that the panel does not
  // shrink away from under the cursor that chose it, and close.
  const panel = $('panel');
  if (pg === 'main') panel.style.minHeight = '';
  else if (S.page === 'main') panel.style.minHeight = panel.offsetHeight + 'px';
  S.page = pg;
  for (const el of document.querySelectorAll('#panel .pg')) el.classList.toggle('on', el.id === 'pg-' + pg);
  if (pg !== 'wifi') {
    closeAsk();
    focusFor(false);
  }
  if (pg === 'wifi') loadWifi(true);
  else if (pg === 'bt') loadBt();
  else if (pg === 'snd') loadSnd();
  else if (pg === 'bat') loadBat();
  else if (pg === 'cal') drawCal();
  else if (pg === 'disp') refreshBrightness();
  reportLater(60, 260);
}

export function setOpen(on) {
  if (on === S.open) return;
  S.open = on;
  document.body.classList.toggle('open', on);
  if (on) {
    renderPanel();
    refresh(false).then(() => refresh(true));
    reportLater(OPENED_REPORT_MS);
    return;
  }
  clearConfirms();
  closeAsk();
  focusFor(false);
  setTimeout(() => { if (!S.open) go('main'); }, BACK_TO_MAIN_MS);
  report();
}

function cancelTimers() {
  clearTimeout(S.openT);
  clearTimeout(S.closeT);
  S.openT = 0;
  S.closeT = 0;
}

// The core's word that the cursor is over the pill or the open panel. It opens the panel: once
// the window stops letting clicks through, the page sees no mouse event until the pointer moves
// again, and a pointer at rest on the pill would open nothing.
export function onHover(on) {
  S.hover = on === true;
  if (on === true) {
    clearTimeout(S.closeT);
    S.closeT = 0;
    openSoon();
    return;
  }
  cancelTimers();
  // Typing a password keeps the panel open when the cursor leaves.
  S.closeT = setTimeout(() => { S.closeT = 0; if (S.wifiAsk === null) setOpen(false); }, CLOSE_AFTER_MS);
}

// The core tells the visibility again every 2 s; only a change of it sends the zones again.
export function onVisible(v) {
  const changed = S.visible !== (v === true);
  S.visible = v === true;
  document.body.classList.toggle('hidden', !S.visible);
  if (!S.visible) setOpen(false);
  if (changed) S.lastHit = '';
  setTimeout(report, 320);
}

// An opening already under way keeps its time.
function openSoon() {
  if (S.open || S.openT) return;
  S.openT = setTimeout(() => { S.openT = 0; setOpen(true); }, OPEN_AFTER_MS);
}

export function onPillEnter() {
  clearTimeout(S.closeT);
  S.closeT = 0;
  openSoon();
}

export function onPanelEnter() {
  clearTimeout(S.closeT);
  S.closeT = 0;
}

export function onPillClick(e) {
  clearTimeout(S.openT);
  S.openT = 0;
  const seg = e.target.closest('.seg');
  if (!seg) {
    setOpen(!S.open);
    return;
  }
  const pg = seg.dataset.pg;
  if (S.open && S.page === pg) {
    setOpen(false);
    return;
  }
  setOpen(true);
  go(pg);
}

export function runAction(name) {
  setOpen(false);
  invoke('control_action', { name }).catch((e) => console.error('control_action', name, e));
}

// An element with `data-a`: a button that asks first turns red and reads "¿Seguro?" until it
// is clicked again or its time runs out.
export function act(el) {
  const name = el.dataset.a;
  if (el.hasAttribute('data-confirm') && !el.classList.contains('sure')) {
    for (const other of confirmTimers.keys()) if (other !== el) unconfirm(other);
    clearTimeout(confirmTimers.get(el));
    el.classList.add('sure');
    el.querySelector('.tx').textContent = tr('¿Seguro?');
    confirmTimers.set(el, setTimeout(() => {
      confirmTimers.delete(el);
      unconfirm(el);
      restoreText(el);
    }, CONFIRM_MS));
    return;
  }
  runAction(name);
}
