// The compact island: a flash, the side items or the clock when nothing plays, or now playing,
// the ambient sound and the running timer.
import { h, icon } from '../lib/dom.js';
import { tr } from '../lib/texts.js';
import { S, sizes, hasMedia, mmss, timerLeft } from './state.js';
import { cover, equaliser, ring, clockText, dateText, symbol } from './parts.js';
import { weatherItem } from './weather.js';

const NOISE_ICON = { rain: 'i-rain', calm: 'i-music' };

function sideItem(kind) {
  if (kind === 'clock') return h('span', { class: 'side', 'data-clock': '' }, clockText());
  if (kind === 'date') return h('span', { class: 'side', 'data-date': '' }, dateText());
  if (kind === 'battery' && S.power) {
    return h('span', { class: 'side' }, S.power.ac === true && icon('i-plug', 'ico'), `${Math.round(Number(S.power.pct) || 0)}%`);
  }
  if (kind === 'weather') return weatherItem();
  if (kind === 'shortcut' && S.geo.shortcut) {
    return h('button', { class: 'side shortcut', 'data-shortcut': '', title: tr('Ejecutar tu atajo') }, icon('i-bolt', 'ico'));
  }
  return null;
}

function flashView(f) {
  return h('div', { class: 'row flash ' + (f.tone || 'green') },
    h('span', { class: 'flash-icon' }, symbol(f.icon)),
    h('span', { class: 'flash-left', text: f.left }),
    h('span', { class: 'flash-right', text: f.right }));
}

function timerChip() {
  const t = S.timer;
  return h('span', { class: 'chip-timer' }, ring(5, 2, t.total > 0 ? timerLeft() / t.total : 0), h('span', { 'data-left': '' }, mmss(timerLeft())));
}

function playingView() {
  const m = hasMedia() ? S.media : null;
  const noise = !m && S.noise;
  let left = null;
  let right = null;
  if (m) {
    left = cover(m, 'small');
    right = equaliser(m.playing === true, 'green');
  } else if (noise) {
    left = h('span', { class: 'blue' }, icon(NOISE_ICON[S.noise] || 'i-wave', 'ico'));
    right = equaliser(true, 'blue');
  }
  if (S.timer) {
    if (right) right = h('span', { class: 'pair' }, timerChip(), right);
    else {
      left = h('span', { class: 'orange' }, icon('i-timer', 'ico'));
      right = timerChip();
    }
  }
  const size = S.timer && (m || noise) ? sizes.both : S.timer ? sizes.timer : sizes.media;
  return { el: h('div', { class: 'row spread' }, left, right), size };
}

// The compact content and its size.
export function renderCompact() {
  if (S.flash) return { el: flashView(S.flash), size: sizes.flash };
  if (hasMedia() || S.timer || S.noise) return playingView();
  if (S.geo.sides) {
    return { el: h('div', { class: 'row spread sides' }, h('span', { class: 'slot l' }, sideItem(S.geo.left)), h('i', { class: 'dot' }), h('span', { class: 'slot r' }, sideItem(S.geo.right))), size: sizes.idle };
  }
  return { el: h('div', { class: 'row center' }, h('span', { class: 'side', 'data-clock': '' }, clockText())), size: sizes.idle };
}
