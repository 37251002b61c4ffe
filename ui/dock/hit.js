// The dock's solid rectangle, reported to the core so that the rest of the window lets clicks
// through. It is measured where the dock rests, whether it is shown or slid out of view.
import { $ } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { S } from './state.js';

// The row's box without the slide of the dock (its transform while hidden or moving).
function restingRow() {
  const r = $('row').getBoundingClientRect();
  const t = getComputedStyle($('dock')).transform;
  const m = t && t !== 'none' ? new DOMMatrixReadOnly(t) : null;
  const dx = m ? m.m41 : 0;
  const dy = m ? m.m42 : 0;
  return { left: r.left - dx, right: r.right - dx, top: r.top - dy, bottom: r.bottom - dy };
}

// [x0, y0, x1, y1]: the row, reaching the window's edge on the dock's side.
export function hitBox() {
  const r = restingRow();
  const W = window.innerWidth;
  const H = window.innerHeight;
  if (S.state.position === 'left') return [0, r.top, r.right, r.bottom];
  if (S.state.position === 'right') return [r.left, r.top, W, r.bottom];
  return [r.left, r.top, r.right, H];
}

// Calls dock_hit when the rectangle, in whole pixels, differs from the last one reported.
export function reportHit() {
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
