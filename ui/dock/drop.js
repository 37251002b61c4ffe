// Files dragged over the dock from outside, as the web view reports them (physical positions in
// the window, and the dropped paths): the dock magnifies under them, an application or the
// product item under the pointer is the drop target, and a hint says what a drop will do.
import { $ } from '../lib/dom.js';
import { invoke, listen } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S, isVertical } from './state.js';
import { itemAt, setHovering } from './drag.js';
import { animate } from './zoom.js';

const PRODUCT = '::quillbeam';

const pathsOf = (p) => (p && Array.isArray(p.paths) ? p.paths.filter((x) => typeof x === 'string') : []);

function alongOf(p) {
  const pos = p && p.position;
  if (!pos || !Number.isFinite(pos.x) || !Number.isFinite(pos.y)) return null;
  const ratio = window.devicePixelRatio || 1;
  return (isVertical(S.state) ? pos.y : pos.x) / ratio;
}

// The item a drop at `pos` goes to: an application (the start item is not one) or the product.
function targetAt(pos) {
  const hit = pos === null ? null : itemAt(pos);
  const item = hit && hit.item;
  if (!item || !(item.kind === 'app' || item.key === PRODUCT)) return null;
  return hit;
}

function mark(hit) {
  const key = hit ? hit.item.key : null;
  for (const el of $('row').querySelectorAll('.droptarget')) if (!hit || el !== hit.el) el.classList.remove('droptarget');
  if (hit) hit.el.classList.add('droptarget');
  S.dropKey = key;
}

function hint(hit) {
  const bar = $('dropbar');
  if (!hit) bar.textContent = tr('Suelta para añadir al Dock');
  else if (hit.item.key === PRODUCT) bar.textContent = tr('Convertir con Quillbeam');
  else bar.textContent = tr('Abrir con {name}', { name: hit.item.name });
  bar.classList.add('show');
}

function clear() {
  mark(null);
  $('dropbar').classList.remove('show');
}

function over(p) {
  const pos = alongOf(p);
  setHovering(true);
  if (pos !== null) S.mouseX = pos;
  const hit = targetAt(pos);
  mark(hit);
  hint(hit);
  animate();
}

function dropped(p) {
  const hit = targetAt(alongOf(p));
  clear();
  invoke('dock_drop', { paths: pathsOf(p), target: hit ? hit.item.key : null }).catch((e) => console.error('dock_drop', e));
}

export function listenForDrops() {
  return Promise.all([
    listen('shell:drag-enter', over),
    listen('shell:drag-over', over),
    listen('shell:drag-drop', dropped),
    listen('shell:drag-leave', clear),
  ]);
}
