// Drawing the row: the body's classes for the edge, tint and icon look, the icon size, and one
// element per item in the state's order, reused by key so that icons are not loaded again.
import { $, h } from '../lib/dom.js';
import { S, isVertical, macLook, iconSize, maxScale } from './state.js';
import { loadIcon } from './icons.js';
import { applyScales, animate, windowLength } from './zoom.js';

const POSITIONS = ['bottom', 'left', 'right'];
const TINTS = ['auto', 'dark', 'light', 'wall'];
// The look each item element's icon was loaded in, and the item it shows.
const looks = new WeakMap();
const items = new WeakMap();

function itemElement(item) {
  return h('div', { class: 'it', 'data-key': item.key },
    h('div', { class: 'ic' }), h('div', { class: 'tip' }), h('div', { class: 'dot' }));
}

// The item an element of the row shows.
export const itemOf = (el) => items.get(el) || null;

function bodyClasses(st) {
  const body = document.body;
  body.classList.toggle('vert', isVertical(st));
  body.classList.toggle('glassicons', st.glassIcons === true);
  for (const p of POSITIONS) body.classList.toggle('pos-' + p, st.position === p);
  const tint = st.tint === '' ? 'auto' : st.tint;
  for (const t of TINTS) body.classList.toggle('tint-' + t, tint === t);
  if (st.tintColor) body.style.setProperty('--tint', st.tintColor);
}

export function render() {
  const st = S.state;
  bodyClasses(st);
  S.size = iconSize(st, windowLength());
  document.body.style.setProperty('--s', S.size + 'px');
  document.body.classList.toggle('nomag', maxScale(st, S.size) === 1);

  const row = $('row');
  // A key may stand twice (a pinned Recycle Bin besides the fixed one): elements are reused in order.
  const old = new Map();
  for (const el of row.querySelectorAll(':scope > .it')) {
    if (!old.has(el.dataset.key)) old.set(el.dataset.key, []);
    old.get(el.dataset.key).push(el);
  }
  const mac = macLook(st);
  const els = st.items.map((item) => {
    if (item.kind === 'sep') return h('div', { class: 'sep' });
    if (item.running) S.bouncing.delete(item.key);
    const el = old.get(item.key)?.shift() || itemElement(item);
    el.className = 'it' + (item.running ? ' running' : '') + (item.active ? ' active' : '') + (S.bouncing.has(item.key) ? ' bounce' : '');
    if (S.drag && S.drag.el === el) el.classList.add(...S.drag.marks);
    if (S.dropKey === item.key) el.classList.add('droptarget');
    el.querySelector('.tip').textContent = item.name;
    items.set(el, item);
    if (looks.get(el) !== mac) {
      looks.set(el, mac);
      loadIcon(el.querySelector('.ic'), item, mac);
    }
    return el;
  });
  row.replaceChildren(...els);
  S.scales = els.map((_, i) => S.scales[i] ?? 1);
  applyScales();
  animate();
}
