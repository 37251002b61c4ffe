// The updates row of the settings view: the version, a new one with its notes, the check and the
// install with its progress. The new-version text keeps its bold part; versions go in as text.
import { $, h } from '../lib/dom.js';
import { invoke, listen } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { toast } from '../lib/toast.js';

const DOWNLOAD_SITE = 'https://quillbeam.app/descargar';
const UPDATE_FAILED = 'No se pudo actualizar desde la app: descarga la versión nueva en ' + DOWNLOAD_SITE;

let upd = null;
let updating = false;

export function renderUpdate() {
  const text = $('update-text');
  const btn = $('btn-update');
  const notes = $('update-notes');
  if (!upd || typeof upd !== 'object') return;
  const cur = String(upd.current || '');
  notes.hidden = true;
  btn.hidden = false;
  btn.classList.remove('primary');
  if (upd.store) {
    text.textContent = tr('Versión {v} · las actualizaciones llegan solas por la Microsoft Store.', { v: cur });
    btn.hidden = true;
    return;
  }
  if (upd.available) {
    const nv = String(upd.available);
    text.replaceChildren(...markupAsNodes(tr('Tienes la {cur}. <b>Hay una versión nueva: {new}</b>. Se descarga, se instala y Quillbeam se reinicia sola.'), { cur, new: nv }));
    btn.textContent = tr('Actualizar a {v}', { v: nv });
    btn.classList.add('primary');
    if (upd.notes) { notes.textContent = String(upd.notes); notes.hidden = false; }
  } else {
    const key = !upd.checked ? 'Versión {v} · comprobando si hay una nueva…'
      : upd.error ? 'Versión {v}. No pude comprobar ahora (¿sin internet?).'
        : 'Versión {v} · estás al día. Quillbeam busca versiones nuevas sola.';
    text.textContent = tr(key, { v: cur });
    btn.textContent = tr('Buscar ahora');
  }
}

// A translated text whose only markup is <b>…</b>, as nodes, with the values put in as text.
function markupAsNodes(template, values) {
  const fill = (s) => s.replace(/\{([A-Za-z0-9_]+)\}/g, (m, k) => (Object.prototype.hasOwnProperty.call(values, k) ? String(values[k]) : m));
  const out = [];
  const re = /<b>([\s\S]*?)<\/b>/g;
  let last = 0;
  for (let m = re.exec(template); m; m = re.exec(template)) {
    if (m.index > last) out.push(document.createTextNode(fill(template.slice(last, m.index))));
    out.push(h('b', { text: fill(m[1]) }));
    last = re.lastIndex;
  }
  if (last < template.length) out.push(document.createTextNode(fill(template.slice(last))));
  return out;
}

async function onUpdateClick() {
  if (updating) return;
  updating = true;
  const btn = $('btn-update');
  btn.disabled = true;
  try {
    if (upd && upd.available) {
      btn.textContent = tr('Descargando…');
      await invoke('update_install');
    } else {
      btn.textContent = tr('Buscando…');
      const r = await invoke('update_check');
      if (r && typeof r === 'object') upd = r;
      if (r && !r.available && !r.error) toast(tr('Ya tienes la última versión'));
    }
  } catch (e) {
    toast(tr(UPDATE_FAILED), true);
  }
  btn.disabled = false;
  updating = false;
  renderUpdate();
}

const take = (r) => { if (r && typeof r === 'object') { upd = r; renderUpdate(); } };

export function bindUpdateRow() {
  $('btn-update').addEventListener('click', onUpdateClick);
}

// Follows the updater from the page's start: its last answer, then every new one.
export function startUpdateRow() {
  listen('tovask:update', take);
  listen('tovask:update-progress', (pct) => {
    const p = Math.max(0, Math.min(100, Math.round(Number(pct) || 0)));
    $('btn-update').textContent = tr('Descargando… {p} %', { p });
  });
  invoke('update_last').then(take, () => {});
}
