// Rendering: one layer per mode, rebuilt when what it shows changes and otherwise only its
// numbers written again.
import { $ } from '../lib/dom.js';
import { S, W, isConverterMode, mmss, timerLeft } from './state.js';
import { setShape } from './shape.js';
import { renderCompact } from './compact.js';
import { renderExpanded, updateMediaNumbers } from './expanded.js';
import { conv, renderConverter } from './convert_view.js';
import { clockText, dateText, longDateText, setRing } from './parts.js';

const LAYERS = ['compact', 'expanded', 'alert', 'drop'];
let live = false;

// Shows the layer `name` alone, with new content and size when given; returns the layer.
export function showLayer(name, content, size) {
  for (const n of LAYERS) $('layer-' + n).classList.toggle('on', n === name);
  const el = $('layer-' + name);
  if (content) el.replaceChildren(content);
  if (size) {
    el.style.width = size[0] + 'px';
    el.style.height = size[1] === null ? '' : size[1] + 'px';
  }
  return el;
}

function signature() {
  const g = S.geo;
  const m = S.media || {};
  const w = S.weather || {};
  const p = S.power || {};
  const f = S.flash || {};
  const t = S.timer;
  return JSON.stringify([S.mode, S.page, conv.kind, conv.step, g.style, g.sides, g.left, g.right, g.shortcut,
    w.temp, w.kind, w.offline, f.icon, f.left, f.right, p.pct, p.ac, S.noise,
    m.title, m.artist, m.app, m.playing, String(m.art || '').length, Number(m.duration) > 0, !!t, t && t.label]);
}

function updateNumbers() {
  for (const el of document.querySelectorAll('[data-clock]')) el.textContent = clockText();
  for (const el of document.querySelectorAll('[data-date]')) el.textContent = dateText();
  for (const el of document.querySelectorAll('[data-long-date]')) el.textContent = longDateText();
  if (S.timer) {
    const left = timerLeft();
    for (const el of document.querySelectorAll('[data-left]')) el.textContent = mmss(left);
    for (const el of document.querySelectorAll('.chip-timer .ring, .timer .ring')) setRing(el, S.timer.total > 0 ? left / S.timer.total : 0);
  }
  if (S.mode === 'expanded') updateMediaNumbers($('layer-expanded'));
}

// Draws the island for the current state; `force` rebuilds even when nothing structural changed.
// Nothing is drawn before the style is known, nor over a showing alert.
export function render(force) {
  if (!live || S.mode === 'alert') return;
  const sig = signature();
  if (!force && sig === S.lastSig) {
    updateNumbers();
    return;
  }
  S.lastSig = sig;
  if (isConverterMode(S.mode)) {
    const el = showLayer('drop', null, [W, null]);
    const height = renderConverter(el, S.mode);
    if (height) setShape(W, height, true);
  } else if (S.mode === 'expanded') {
    const open = $('layer-expanded').classList.contains('on');
    const el = showLayer('expanded', null, [W, null]);
    setShape(W, renderExpanded(el, open), true);
  } else {
    const { el, size } = renderCompact();
    showLayer('compact', el, size);
    setShape(size[0], size[1], false);
  }
}

// From now on the island draws; called once the style is applied.
export function goLive() {
  live = true;
}
