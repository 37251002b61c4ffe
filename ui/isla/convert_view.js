// The island's file converter as drawn: its state, and the layer of each of its steps (the drop
// target, "need" when FFmpeg is missing, the wheel of target formats and the progress ring).
// convert.js does what the person chooses. File names go in as text.
import { h, icon } from '../lib/dom.js';
import { tr } from '../lib/texts.js';
import { ring, setRing } from './parts.js';

const HEIGHTS = { drop: 124, need: 190, busy: 190, ring: 262 };
// The wheel: buttons of 54 px on a circle of 88 px around the centre of a 236 px square.
const WHEEL = 236;
const RADIUS = 88;
const BUTTON = 54;

// The converter's state as the renderer sees it, and its state at rest.
const AT_REST = { paths: [], kind: '', step: '', opts: null, prog: null, fmtLabel: '' };
export const conv = { ...AT_REST };
export const clearConv = () => Object.assign(conv, AT_REST, { paths: [] });

// Outside values read safely: a text, or a whole count above 0.
export const str = (v) => (typeof v === 'string' ? v : '');
export const count = (v) => (Number.isInteger(v) && v > 0 ? v : 0);

// ---- the layer of each mode

const closeButton = () => h('button', { class: 'conv-close', 'data-conv': 'close', title: tr('Cerrar') }, icon('i-x', 'ico'));

function drawDrop() {
  return h('div', { class: 'conv-drop' }, icon('i-download', 'ico'),
    h('b', { text: tr('Suelta para convertir') }), h('small', { text: tr('Fotos, videos y audios') }));
}

function drawNeed() {
  return h('div', { class: 'conv conv-need' }, closeButton(), icon('i-file', 'ico conv-icon'),
    h('b', { text: tr('Para videos y audios hace falta FFmpeg') }),
    h('p', { class: 'conv-note', text: tr('Es gratis y de código abierto. Quillbeam no lo incluye para seguir pesando 1 MB.') }),
    h('button', { class: 'chip conv-install', 'data-conv': 'install', text: tr('Instalar FFmpeg') }));
}

function drawRing() {
  const formats = conv.opts.formats;
  const wheel = h('div', { class: 'conv-wheel', style: { width: WHEEL + 'px', height: WHEEL + 'px' } });
  formats.forEach((f, i) => {
    const a = ((-90 + (i * 360) / formats.length) * Math.PI) / 180;
    const x = WHEEL / 2 + RADIUS * Math.cos(a);
    const y = WHEEL / 2 + RADIUS * Math.sin(a);
    const hint = str(f.hint);
    wheel.append(h('button', {
      class: 'conv-fmt',
      'data-conv': 'format',
      'data-format': f.id,
      title: hint,
      style: { left: (x - BUTTON / 2).toFixed(2) + 'px', top: (y - BUTTON / 2).toFixed(2) + 'px', animationDelay: i * 40 + 'ms' },
    }, h('b', { text: str(f.label) }), h('small', { text: hint.split(',')[0] })));
  });
  const n = count(conv.opts.count);
  wheel.append(h('div', { class: 'conv-center' }, icon('i-file', 'ico conv-icon'),
    h('b', { class: 'conv-name', text: n > 1 ? tr('{n} archivos', { n }) : str(conv.opts.name) }),
    h('small', { text: tr('¿A qué lo convierto?') })));
  return h('div', { class: 'conv conv-ring' }, closeButton(), wheel);
}

// The run's numbers: before the first event nothing is done of all the paths.
function progress() {
  const p = conv.prog || {};
  const total = p.total === undefined ? conv.paths.length : count(p.total);
  const done = count(p.done);
  const pct = Number.isFinite(p.pct) ? Math.min(1, Math.max(0, p.pct)) : 0;
  return { total, done, file: str(p.file), share: total > 0 ? Math.min(1, (done + pct) / total) : 0 };
}

// Writes the run's numbers into a drawn progress layer.
export function fillBusy(el) {
  const { total, done, file, share } = progress();
  setRing(el.querySelector('.ring'), share);
  el.querySelector('.conv-pct').textContent = Math.round(100 * share) + '%';
  el.querySelector('.conv-file').textContent = file || tr('Convirtiendo…');
  const of = total > 1 ? tr('{a} de {b} · ', { a: Math.min(done + 1, total), b: total }) : '';
  el.querySelector('.conv-line').textContent = of + tr('a {fmt}', { fmt: conv.fmtLabel.toUpperCase() });
}

function drawBusy() {
  const el = h('div', { class: 'conv conv-busy' },
    h('div', { class: 'conv-progress' }, ring(31, 6, 0), h('span', { class: 'conv-pct' })),
    h('b', { class: 'conv-file' }), h('small', { class: 'conv-line' }),
    h('button', { class: 'chip conv-cancel', 'data-conv': 'cancel', text: tr('Cancelar') }));
  fillBusy(el);
  return el;
}

const DRAW = { drop: drawDrop, need: drawNeed, ring: drawRing, busy: drawBusy };

const HINT_PX = 9;
const HINT_MIN_PX = 7;

// Steps a hint's type down until it fits its two lines, down to the smallest size that still reads.
function fitHints(layer) {
  for (const el of layer.querySelectorAll('.conv-fmt small')) {
    for (let px = HINT_PX; px > HINT_MIN_PX && (el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight); ) {
      px -= 0.5;
      el.style.fontSize = px + 'px';
    }
  }
}

// Draws the layer of a converter mode into `layer`; returns its height, or 0 when there is none.
export function renderConverter(layer, mode) {
  if (!DRAW[mode] || (mode !== 'drop' && !conv.opts)) return 0;
  layer.replaceChildren(DRAW[mode]());
  layer.style.height = HEIGHTS[mode] + 'px';
  if (mode === 'ring') fitHints(layer);
  return HEIGHTS[mode];
}

