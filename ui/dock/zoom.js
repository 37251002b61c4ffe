// The magnification under the cursor: each icon's target scale follows a cosine of its distance
// from the cursor, measured from the centres the icons have at rest (so the zoom does not feed
// back on itself), and the scales ease towards their targets on animation frames by elapsed
// time, alike at any refresh rate.
import { $ } from '../lib/dom.js';
import { S, isVertical, maxScale } from './state.js';
import { BIG, reportHit } from './hit.js';

const SLOT_GAP = 6;
const SEP_SLOT = 13;
const SNAP = 0.002;
const RATE = 24;

let frame = 0;
let last = 0;

const rowElements = () => [...$('row').children];
export const windowLength = () => (isVertical(S.state) ? window.innerHeight : window.innerWidth);

// The centres of the row's elements at rest, along the dock.
export function restCentres() {
  const s = S.size;
  const slots = rowElements().map((el) => (el.classList.contains('sep') ? SEP_SLOT : s + SLOT_GAP));
  const total = slots.reduce((a, b) => a + b, 0) + 16;
  let at = (windowLength() - total) / 2 + 8;
  return slots.map((w) => {
    const c = at + w / 2;
    at += w;
    return c;
  });
}

function targets() {
  const els = rowElements();
  const M = maxScale(S.state, S.size);
  if (S.mouseX === null || !S.hovering || M === 1 || (S.drag && S.drag.moved)) return els.map(() => 1);
  const range = 2.7 * S.size;
  const centres = restCentres();
  return els.map((el, i) => {
    if (el.classList.contains('sep')) return 1;
    const d = Math.abs(S.mouseX - centres[i]);
    return d >= range ? 1 : 1 + (M - 1) * (Math.cos(Math.PI * d / range) + 1) / 2;
  });
}

// Sizes every icon by its current scale.
export function applyScales() {
  const s = S.size;
  rowElements().forEach((el, i) => {
    if (el.classList.contains('sep')) return;
    const k = S.scales[i] ?? 1;
    const px = (s * k).toFixed(2) + 'px';
    el.style.width = px;
    el.style.height = px;
    el.classList.toggle('big', k > BIG);
  });
}

function step(now) {
  const dt = Math.min(0.05, Math.max(0, (now - last) / 1000));
  last = now;
  const f = 1 - Math.exp(-RATE * dt);
  let moving = false;
  S.scales = targets().map((t, i) => {
    const c = S.scales[i] ?? 1;
    const next = c + (t - c) * f;
    if (Math.abs(t - next) <= SNAP) return t;
    moving = true;
    return next;
  });
  applyScales();
  if (moving) {
    frame = requestAnimationFrame(step);
  } else {
    frame = 0;
    reportHit();
  }
}

// Starts the animation unless it runs; it stops by itself once every scale has settled.
export function animate() {
  if (frame) return;
  last = performance.now();
  frame = requestAnimationFrame(step);
  reportHit();
}
