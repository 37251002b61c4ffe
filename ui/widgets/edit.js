// Editing on the layer: dragging cards, the size switch, the remove and settings buttons, the note
// text and the world clock's zone.
import { S, layer, pageGrid, itemOf } from './state.js';
import { cellOf, snap } from './grid.js';
import { draw } from './draw.js';

// Snaps an item to the free cell nearest to its own, the other items being in place.
export function snapItem(it) {
  const g = pageGrid();
  const [c, r] = cellOf(it, g);
  snap(it, c, r, S.items.filter((o) => o !== it), g);
}

let drag = null;

function onDown(e) {
  if (e.button !== 0) return;
  const card = e.target.closest('.w');
  if (!card || e.target.closest('button, .wsz, textarea, select, input')) return;
  const it = itemOf(card.dataset.id);
  if (!it) return;
  if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
  e.preventDefault();
  drag = { it, card, dx: e.clientX - card.offsetLeft, dy: e.clientY - card.offsetTop, pointer: e.pointerId };
  S.dragging = true;
  card.classList.add('drag');
  try { card.setPointerCapture(e.pointerId); } catch (err) { /* a synthetic pointer */ }
}

function onMove(e) {
  if (!drag || e.pointerId !== drag.pointer) return;
  const { card } = drag;
  const left = Math.min(Math.max(0, e.clientX - drag.dx), Math.max(0, window.innerWidth - card.offsetWidth));
  const top = Math.min(Math.max(0, e.clientY - drag.dy), Math.max(0, window.innerHeight - card.offsetHeight));
  card.style.left = left + 'px';
  card.style.top = top + 'px';
}

function onUp(e) {
  if (!drag || e.pointerId !== drag.pointer) return;
  const { it, card } = drag;
  drag = null;
  S.dragging = false;
  it.x = card.offsetLeft / window.innerWidth;
  it.y = card.offsetTop / window.innerHeight;
  if (S.grid) snapItem(it);
  draw();
}

function onClick(e, onConfigure) {
  const del = e.target.closest('[data-del]');
  if (del) {
    S.items = S.items.filter((it) => it.id !== del.dataset.del);
    delete S.data[del.dataset.del];
    draw();
    return;
  }
  const size = e.target.closest('[data-size]');
  if (size) {
    const it = itemOf(size.closest('.w').dataset.id);
    if (!it) return;
    it.size = size.dataset.size;
    if (S.grid) snapItem(it);
    draw();
    return;
  }
  const cfg = e.target.closest('[data-cfg]');
  if (cfg) onConfigure(cfg.dataset.cfg);
}

function onField(e) {
  const card = e.target.closest('.w');
  const it = card && itemOf(card.dataset.id);
  if (!it) return;
  if (e.target.matches('textarea[data-note]')) {
    it.text = e.target.value;
  } else if (e.target.matches('select[data-tz]') && e.type === 'change') {
    it.tz = e.target.value;
    draw();
  }
}

let enabled = false;

// `onConfigure()` gives the callback of a card's settings button when it is pressed.
export function enableEditing(onConfigure) {
  if (enabled) return;
  enabled = true;
  const root = layer();
  root.addEventListener('pointerdown', onDown);
  root.addEventListener('pointermove', onMove);
  root.addEventListener('pointerup', onUp);
  root.addEventListener('pointercancel', onUp);
  root.addEventListener('click', (e) => onClick(e, (id) => { const f = onConfigure(); if (typeof f === 'function') f(id); }));
  root.addEventListener('input', onField);
  root.addEventListener('change', onField);
}
