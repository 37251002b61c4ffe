// The island's file converter. Files dragged over the window, files the core sends and the
// Convert button of the Shortcuts page all arrive here; the island then shows a wheel of target
// formats ("ring", or "need" when FFmpeg is missing), runs the chosen conversion with a progress
// ring ("busy") and ends with an alert that reveals the result; convert_view.js draws each step.
import { invoke, listen, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S, isConverterMode } from './state.js';
import { render } from './render.js';
import { alertShow, dropShownAlert } from './alerts.js';
import { conv, clearConv, count, fillBusy, str } from './convert_view.js';
import { chimeSoft } from './sound.js';

const IDLE_MS = 20000;
let idleTimer = 0;

function resetConv() {
  clearTimeout(idleTimer);
  idleTimer = 0;
  clearConv();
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
