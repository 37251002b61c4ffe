// The island's file converter. Files dragged over the window, files the core sends and the
// Convert button of the Shortcuts page all arrive here; the island then shows a wheel of target
// formats ("ring", or "need" when FFmpeg is missing), runs the chosen conversion with a progress
// ring ("busy") and ends with an alert that reveals the result. File names go in as text.
import { h, icon } from '../lib/dom.js';
import { invoke, listen, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S, isConverterMode } from './state.js';
import { render } from './render.js';
import { alertShow, dropShownAlert } from './alerts.js';
import { ring, setRing } from './parts.js';
import { chimeSoft } from './sound.js';

const IDLE_MS = 20000;
const HEIGHTS = { drop: 124, need: 190, busy: 190, ring: 262 };
// The wheel: buttons of 54 px on a circle of 88 px around the centre of a 236 px square.
const WHEEL = 236;
const RADIUS = 88;
const BUTTON = 54;

// The converter's state as the renderer sees it.
export const conv = { paths: [], kind: '', step: '', opts: null, prog: null, fmtLabel: '' };
let idleTimer = 0;

const str = (v) => (typeof v === 'string' ? v : '');
const count = (v) => (Number.isInteger(v) && v > 0 ? v : 0);

function resetConv() {
  clearTimeout(idleTimer);
  idleTimer = 0;
  Object.assign(conv, { paths: [], kind: '', step: '', opts: null, prog: null, fmtLabel: '' });
}

// Leaves a converter mode for the island's resting mode; an alert that replaced it stays.
function leave(mode) {
  if (isConverterMode(S.mode)) S.mode = mode;
}

function closeConv() {
  resetConv();
  leave(S.hover ? 'expanded' : 'compact');
  render(true);
}

function armIdle() {
  clearTimeout(idleTimer);
  idleTimer = setTimeout(() => {
    idleTimer = 0;
    if ((S.mode === 'ring' || S.mode === 'need') && !S.hover) closeConv();
  }, IDLE_MS);
}

// Files to convert, from a drop, `isla:files` or the file picker.
export async function filesOffered(paths) {
  if (S.mode === 'busy' || !paths.length) return;
  let opts = null;
  try { opts = await invoke('convert_options', { paths }); } catch (e) { opts = null; }
  if (S.mode === 'busy') return;
  const formats = opts && Array.isArray(opts.formats) ? opts.formats.filter((f) => f && typeof f.id === 'string') : [];
  if (!formats.length) {
    leave('compact');
    alertShow({ icon: 'file', title: tr('No puedo convertir esto'), text: tr('Prueba con una foto, un video o un audio'), ms: 3500 });
    return;
  }
  dropShownAlert();
  Object.assign(conv, { paths, opts: { ...opts, formats }, kind: str(opts.kind), step: 'ring' });
  S.mode = opts.needsFfmpeg === true ? 'need' : 'ring';
  armIdle();
  render(true);
}

// A drag with files enters or moves over the window, or leaves it.
export function dragOver() {
  if (isConverterMode(S.mode)) return;
  dropShownAlert();
  S.mode = 'drop';
  render(true);
}

export function dragLeave() {
  if (S.mode !== 'drop') return;
  S.mode = S.hover ? 'expanded' : 'compact';
  render(true);
}

// The Convert button.
export async function pickFiles() {
  if (S.mode === 'busy') return;
  let paths = [];
  try { paths = pathsOf(await invoke('convert_pick')); } catch (e) { paths = []; }
  if (paths.length) filesOffered(paths);
}

async function startConvert(id) {
  const f = conv.opts.formats.find((x) => x.id === id);
  conv.fmtLabel = f && typeof f.label === 'string' ? f.label : id;
  conv.step = 'busy';
  conv.prog = null;
  clearTimeout(idleTimer);
  S.mode = 'busy';
  render(true);
  try {
    await invoke('convert_start', { paths: conv.paths, format: id });
  } catch (e) {
    resetConv();
    leave('compact');
    alertShow({ icon: 'file', title: tr('No se pudo convertir'), text: errText(e), ms: 4000 });
  }
}

function finished(p) {
  const out = str(p.out);
  const ok = count(p.ok);
  resetConv();
  leave('compact');
  if (ok > 0) {
    chimeSoft();
    const failed = p.error ? tr('{n} con error · ', { n: Math.max(0, count(p.total) - ok) }) : '';
    alertShow({
      icon: 'check',
      title: ok === 1 ? tr('Listo') : tr('{n} archivos listos', { n: ok }),
      text: failed + tr('Toca para ver dónde está'),
      ms: 6000,
      action: () => { if (out) invoke('reveal_file', { path: out }).catch(() => {}); },
    });
  } else {
    alertShow({ icon: 'file', title: tr('No se pudo convertir'), text: str(p.error) || tr('Error desconocido'), ms: 5000 });
  }
}

// `isla:convert`: stored, drawn while the ring shows, and the run's end.
function onProgress(p) {
  if (!p || typeof p !== 'object') return;
  if (p.finished === true) return finished(p);
  conv.prog = p;
  if (S.mode !== 'busy') return;
  const el = document.querySelector('.conv-busy');
  if (el) fillBusy(el);
  else render(true);
}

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

function fillBusy(el) {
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

// A click on one of the converter's buttons ([data-conv]).
export function converterClick(el) {
  const what = el.dataset.conv;
  if (what === 'format' && S.mode === 'ring' && conv.opts) return startConvert(el.dataset.format);
  if (what === 'close') return closeConv();
  if (what === 'install') {
    invoke('install_ffmpeg').catch(() => {});
    return closeConv();
  }
  if (what === 'cancel') invoke('convert_cancel').catch(() => {});
}

const DRAW = { drop: drawDrop, need: drawNeed, ring: drawRing, busy: drawBusy };

// Draws the layer of a converter mode into `layer`; returns its height, or 0 when there is none.
export function renderConverter(layer, mode) {
  if (!DRAW[mode] || (mode !== 'drop' && !conv.opts)) return 0;
  layer.replaceChildren(DRAW[mode]());
  layer.style.height = HEIGHTS[mode] + 'px';
  return HEIGHTS[mode];
}

const pathsOf = (v) => (Array.isArray(v) ? v.filter((p) => typeof p === 'string') : []);
const hasFiles = (e) => !!e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files');

// The ways files come: the core's `isla:files`, the shell's drops on the window and the page's
// own drag events; and the run's progress.
export function listenForFiles() {
  for (const type of ['dragenter', 'dragover']) {
    document.addEventListener(type, (e) => {
      if (!hasFiles(e)) return;
      e.preventDefault();
      dragOver();
    });
  }
  document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) dragLeave(); });
  document.addEventListener('drop', (e) => e.preventDefault());
  return Promise.all([
    listen('isla:files', (list) => { if (pathsOf(list).length) filesOffered(pathsOf(list)); }),
    listen('isla:convert', onProgress),
    listen('shell:drag-enter', dragOver),
    listen('shell:drag-over', dragOver),
    listen('shell:drag-leave', dragLeave),
    listen('shell:drag-drop', (drop) => {
      const paths = pathsOf(drop && drop.paths);
      if (paths.length) filesOffered(paths);
      else if (S.mode === 'drop') {
        S.mode = 'compact';
        render(true);
      }
    }),
  ]);
}
