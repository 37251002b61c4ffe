// Small pieces the compact and expanded views share: cover art, the equaliser, the timer ring,
// the clock and date texts, and the icon of a flash or alert.
import { h, icon, svg } from '../lib/dom.js';
import { I18N } from '../lib/texts.js';
import { drawDevice, isDrawing } from './devices.js';

// Cover art comes as a data URL of a picture; anything else shows the note instead.
export function cover(media, cls) {
  const art = media && typeof media.art === 'string' && media.art.startsWith('data:image/') ? media.art : '';
  if (art) return h('img', { class: 'cover ' + cls, src: art, alt: '', draggable: 'false' });
  return h('span', { class: 'cover none ' + cls }, icon('i-music', 'ico'));
}

export const equaliser = (on, tone) => h('span', { class: 'eq' + (on ? ' on' : '') + (tone ? ' ' + tone : '') }, h('i'), h('i'), h('i'), h('i'));

// A progress ring of radius r whose arc shows `share` (0..1) of the time left.
export function ring(r, stroke, share) {
  const size = 2 * (r + stroke);
  const len = 2 * Math.PI * r;
  return svg('svg', { class: 'ring', width: size, height: size, viewBox: `0 0 ${size} ${size}`, 'data-ring': len },
    svg('circle', { class: 'track', cx: size / 2, cy: size / 2, r, 'stroke-width': stroke }),
    svg('circle', {
      class: 'arc', cx: size / 2, cy: size / 2, r, 'stroke-width': stroke,
      'stroke-dasharray': len, 'stroke-dashoffset': len * (1 - share), transform: `rotate(-90 ${size / 2} ${size / 2})`,
    }));
}

export function setRing(el, share) {
  const len = Number(el.getAttribute('data-ring'));
  const arc = el.querySelector('.arc');
  if (arc && len) arc.setAttribute('stroke-dashoffset', String(len * (1 - Math.min(1, Math.max(0, share)))));
}

export const clockText = () => new Date().toLocaleTimeString(I18N.locale(), { hour: '2-digit', minute: '2-digit' });
export const dateText = () => new Date().toLocaleDateString(I18N.locale(), { weekday: 'short', day: 'numeric' });
export const longDateText = () => new Date().toLocaleDateString(I18N.locale(), { weekday: 'long', day: 'numeric', month: 'long' });

const ICONS = new Set(['bell', 'check', 'file', 'timer', 'plug', 'battery', 'battery-low', 'music', 'image', 'download', 'bolt']);

// The icon of a flash or an alert: a device drawing or one of the page's own icons; a name the
// page does not draw shows the bell.
export function symbol(name) {
  if (isDrawing(name)) return drawDevice(name);
  return icon('i-' + (ICONS.has(name) ? name : 'bell'), 'ico');
}
