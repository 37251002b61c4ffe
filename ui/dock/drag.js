// The mouse on the dock: hover and the cursor along it, a press that becomes a click or a drag,
// dragging a pin of the user's to a new place or off the dock to unpin it, and the bounce of a
// program being started.
import { $ } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { S, along, away, userPin, isVertical } from './state.js';
import { itemOf } from './render.js';
import { animate, restCentres } from './zoom.js';
import { reportHit } from './hit.js';
import { closeMenu } from './menu.js';

const DRAG_FROM = 7;
const POOF_AT = 80;
const BOUNCE_MS = 1900;
const WIDEN = 3;

export function setHovering(on) {
  S.hovering = on;
  document.body.classList.toggle('hovering', on);
}

// The first item of the row whose extent along the dock, widened by 3 pixels each side,
// holds `pos`; its element and item, or null.
export function itemAt(pos) {
  const vert = isVertical(S.state);
  for (const el of $('row').children) {
    if (el.classList.contains('sep')) continue;
    const r = el.getBoundingClientRect();
    const [a, b] = vert ? [r.top, r.bottom] : [r.left, r.right];
    if (pos >= a - WIDEN && pos <= b + WIDEN) return { el, item: itemOf(el) };
  }
  return null;
}

function bounce(item, el) {
  S.bouncing.add(item.key);
  el.classList.remove('bounce');
  void el.offsetWidth;  // restarts the animation
  el.classList.add('bounce');
  setTimeout(() => {
    S.bouncing.delete(item.key);
    el.classList.remove('bounce');
  }, BOUNCE_MS);
}

async function click(item, el) {
  try {
    const started = await invoke('dock_click', { key: item.key });
    if (started === true && item.kind === 'app') bounce(item, el);
  } catch (e) {
    console.error('dock_click', e);
  }
}

// The user's pins ordered by their centres along the dock, the dragged one at `pos`.
function pinsInOrder(dragged, pos) {
  const centres = restCentres();
  return [...$('row').children]
    .map((el, i) => ({ item: itemOf(el), at: el === dragged ? pos : centres[i] }))
    .filter((p) => p.item && userPin(p.item))
    .sort((a, b) => a.at - b.at)
    .map((p) => p.item.key);
}

function follow(e) {
  const d = S.drag;
  const dx = e.clientX - d.x;
  const dy = e.clientY - d.y;
  if (!d.moved && Math.hypot(dx, dy) <= DRAG_FROM) return;
  d.moved = true;
  if (!d.movable) return;
  const out = Math.max(0, away(S.state, dx, dy));
  d.out = out;
  d.marks = out > POOF_AT ? ['dragging', 'poof'] : ['dragging'];
  d.el.classList.add('dragging');
  d.el.classList.toggle('poof', out > POOF_AT);
  const vert = isVertical(S.state);
  const outward = S.state.position === 'left' ? out : -out;
  d.el.style.transform = vert ? `translate(${outward}px, ${dy}px)` : `translate(${dx}px, ${-out}px)`;
  reportHit();
}

async function release(e) {
  const d = S.drag;
  S.drag = null;
  if (!d.moved) return click(d.item, d.el);
  if (!d.movable) return;
  d.el.classList.remove('dragging', 'poof');
  d.el.style.transform = '';
  try {
    if (d.out > POOF_AT) await invoke('dock_menu', { key: d.item.key, action: 'unpin' });
    else await invoke('dock_reorder', { keys: pinsInOrder(d.el, along(S.state, e)) });
  } catch (err) {
    console.error('dock drag', err);
  }
  animate();
  reportHit();
}

export function bindMouse() {
  document.addEventListener('mousemove', (e) => {
    S.mouseX = along(S.state, e);
    setHovering(true);
    if (S.drag) follow(e);
    animate();
  });
  document.documentElement.addEventListener('mouseleave', () => {
    if (S.drag) return;
    S.mouseX = null;
    setHovering(false);
    animate();
  });
  $('row').addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    const hit = e.target.closest('.it') ? { el: e.target.closest('.it') } : itemAt(along(S.state, e));
    const item = hit && itemOf(hit.el);
    if (!item) return;
    closeMenu();
    S.drag = { item, el: hit.el, x: e.clientX, y: e.clientY, moved: false, movable: userPin(item), out: 0, marks: [] };
  });
  window.addEventListener('mouseup', (e) => {
    if (e.button === 0 && S.drag) release(e);
  });
}
