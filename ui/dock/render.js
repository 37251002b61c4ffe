// Drawing the row: the body's classes for the edge, the icon size, and one element per item in
// the state's order, reused by key so that icons are not loaded again.
import { $, h } from '../lib/dom.js';
import { S, isVertical, macLook, iconSize } from './state.js';
import { loadIcon } from './icons.js';

const POSITIONS = ['bottom', 'left', 'right'];
// The look each item element's icon was loaded in.
const looks = new WeakMap();

function itemElement(item) {
  return h('div', { class: 'it', 'data-key': item.key },
    h('div', { class: 'ic' }), h('div', { class: 'tip' }), h('div', { class: 'dot' }));
}

export function render() {
  const st = S.state;
  const vert = isVertical(st);
  const body = document.body;
  body.classList.toggle('vert', vert);
  for (const p of POSITIONS) body.classList.toggle('pos-' + p, st.position === p);
  const s = iconSize(st, vert ? window.innerHeight : window.innerWidth);
  body.style.setProperty('--s', s + 'px');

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
    const el = old.get(item.key)?.shift() || itemElement(item);
    el.className = 'it' + (item.running ? ' running' : '') + (item.active ? ' active' : '');
    el.querySelector('.tip').textContent = item.name;
    if (looks.get(el) !== mac) {
      looks.set(el, mac);
      loadIcon(el.querySelector('.ic'), item, mac);
    }
    return el;
  });
  row.replaceChildren(...els);
}
