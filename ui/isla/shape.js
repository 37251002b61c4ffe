// The pill's shape: width, height and corner radius follow their targets on a spring, and the core
// learns the solid size at once when it grows and after the animation when it shrinks.
import { invoke } from '../lib/shell.js';
import { S } from './state.js';

const STIFFNESS = 430;
const DAMPING = 2 * Math.sqrt(STIFFNESS) * 0.72;
const SUB_STEP = 1 / 240;
const SHRINK_MS = 470;

const values = { w: { x: 100, v: 0, to: 100 }, h: { x: 26, v: 0, to: 26 }, r: { x: 13, v: 0, to: 13 } };
let el = null;
let first = true;
let frame = 0;
let lastFrame = 0;
let shrinkTimer = 0;

const reducedMotion = () => !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);

function paint() {
  if (!el) return;
  const r = Math.max(0, values.r.x);
  el.style.width = values.w.x + 'px';
  el.style.height = Math.max(4, values.h.x) + 'px';
  el.style.borderRadius = S.geo.style === 'notch' ? `0 0 ${r}px ${r}px` : r + 'px';
}

function step(dt) {
  let moving = false;
  for (const s of Object.values(values)) {
    if (s.x === s.to && s.v === 0) continue;
    s.v += (-STIFFNESS * (s.x - s.to) - DAMPING * s.v) * dt;
    s.x += s.v * dt;
    if (Math.abs(s.x - s.to) < 0.25 && Math.abs(s.v) < 2) {
      s.x = s.to;
      s.v = 0;
    } else {
      moving = true;
    }
  }
  return moving;
}

function onFrame(t) {
  const dt = Math.min(0.05, Math.max(0, (t - lastFrame) / 1000));
  lastFrame = t;
  let moving = true;
  for (let n = Math.ceil(dt / SUB_STEP), i = 0; i < n; i++) moving = step(dt / n);
  paint();
  frame = moving ? requestAnimationFrame(onFrame) : 0;
}

function springTo(w, h, r) {
  values.w.to = w;
  values.h.to = h;
  values.r.to = r;
  if (first || reducedMotion()) {
    first = false;
    for (const s of Object.values(values)) { s.x = s.to; s.v = 0; }
    cancelAnimationFrame(frame);
    frame = 0;
    paint();
    return;
  }
  if (!frame) {
    lastFrame = performance.now();
    frame = requestAnimationFrame(onFrame);
  }
}

const report = (w, h) => invoke('isla_resize', { w, h }).catch(() => {});

export function bindShape(element) {
  el = element;
  paint();
}

// Moves the pill to (w, h); `big` panels get the larger corners.
export function setShape(w, h, big) {
  if (w !== S.curW || h !== S.curH) {
    clearTimeout(shrinkTimer);
    report(Math.max(w, S.curW), Math.max(h, S.curH));
    S.curW = w;
    S.curH = h;
    shrinkTimer = setTimeout(() => report(w, h), SHRINK_MS);
  }
  const r = S.geo.style === 'notch' ? (big ? 22 : 12) : big ? Math.min(26, h / 2) : h / 2;
  springTo(w, h, r);
}

// Repaints the corners after a change of style.
export const repaintShape = paint;
