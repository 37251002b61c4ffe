// The dock's solid rectangle, reported to the core so that the rest of the window lets clicks
// through. It is measured where the dock rests, whether it is shown or slid out of view, and
// widened by the full magnification while the cursor is on the dock, so that it need not follow
// every frame.
import { $ } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { S, maxScale } from './state.js';

const LIFT = 30;
// Above this scale an icon shows its name and widens the solid rectangle.
export const BIG = 1.05;

// The slide of the dock (its transform while hidden or moving), taken off measured boxes.
function slide() {
  const t = getComputedStyle($('dock')).transform;
  const m = t && t !== 'none' ? new DOMMatrixReadOnly(t) : null;
  return m ? [m.m41, m.m42] : [0, 0];
}

function resting(el, [dx, dy]) {
  const r = el.getBoundingClientRect();
  return { left: r.left - dx, right: r.right - dx, top: r.top - dy, bottom: r.bottom - dy };
}

// [x0, y0, x1, y1]: the row reaching the window's edge on the dock's side, with room for the
// magnified icons and their names, the open menu, and the whole window while a pin is dragged.
export function hitBox() {
  const off = slide();
  const r = resting($('row'), off);
  const W = window.innerWidth;
  const H = window.innerHeight;
  const s = S.size;
  const M = maxScale(S.state, s);
  const extra = S.hovering && M > 1 ? s * (M - 1) + LIFT : 0;
  const big = [...$('row').children]
    .filter((el, i) => !el.classList.contains('sep') && (S.scales[i] ?? 1) > BIG)
    .map((el) => resting(el, off));
  let box;
  if (S.state.position === 'left') {
    box = [0, r.top, Math.max(r.right, r.right + extra, ...big.map((b) => b.right + LIFT)), r.bottom];
  } else if (S.state.position === 'right') {
    box = [Math.min(r.left, r.left - extra, ...big.map((b) => b.left - LIFT)), r.top, W, r.bottom];
  } else {
    box = [r.left, Math.min(r.top, r.top - extra, ...big.map((b) => b.top - LIFT)), r.right, H];
  }
  if (S.menu && !$('menu').hidden) {
    const m = $('menu').getBoundingClientRect();
    // Its bottom too: beside a vertical dock it may reach below the row.
    box = [Math.min(box[0], m.left), Math.min(box[1], m.top), Math.max(box[2], m.right), Math.max(box[3], m.bottom)];
  }
  if (S.drag && S.drag.moved && S.drag.movable) box = [0, 0, W, box[3]];
  return box;
}

// Calls dock_hit, while the dock is visible, when the rectangle in whole pixels differs from the
// last one reported.
export function reportHit() {
  if (!S.visible) return;
  const [x0, y0, x1, y1] = hitBox();
  const text = [x0, y0, x1, y1].map(Math.round).join(',');
  if (text === S.lastHit) return;
  S.lastHit = text;
  invoke('dock_hit', { x: x0, y: y0, w: x1 - x0, h: y1 - y0 }).catch((e) => console.error('dock_hit', e));
}

export function forceReport() {
  S.lastHit = '';
  reportHit();
}
