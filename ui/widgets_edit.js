// The widget editor: the desktop's widgets in edit mode, a gallery to add more by group, the grid
// switch, reset, done, and the settings dialog of the kinds that have options. Nothing reaches the
// settings before Done; Escape leaves without storing.
import { $, h } from './lib/dom.js';
import { invoke } from './lib/shell.js';
import { I18N, tr, onLanguage } from './lib/texts.js';
import W from './widgets.js';
import { startWallNotice, relangWallNotice } from './widgets/wall_notice.js';

let openGroup = null;
let editing = null; // the id of the item the settings dialog edits
let ready = false; // the editor has the stored layout

function labelGrid() {
  $('grid').textContent = tr('Cuadrícula: {v}', { v: tr(W.grid() ? 'sí' : 'no') });
}

function buildGallery() {
  $('kinds').replaceChildren(...Object.keys(W.GROUPS).map((g) =>
    h('button', { type: 'button', 'data-group': g, class: g === openGroup ? 'on' : null, text: tr(g) })));
  const kinds = openGroup ? W.GROUPS[openGroup] || [] : [];
  $('panel').replaceChildren(...kinds.map((k) => h('button', { type: 'button', 'data-kind': k, text: tr(W.NAMES[k] || k) })));
  $('panel').hidden = !openGroup;
}

const fieldsOf = (kind) => (W.defs[kind] && Array.isArray(W.defs[kind].fields) ? W.defs[kind].fields : []);
const pair = (o) => (Array.isArray(o) ? o : [o && (o.value ?? o.v), o && (o.name ?? o.label ?? o.n)]);

function fieldOf(f, opts) {
  const given = opts[f.k] ?? f.def ?? '';
  let input;
  if (Array.isArray(f.options)) {
    const choices = f.options.map(pair);
    const current = choices.some(([v]) => String(v) === String(opts[f.k])) ? opts[f.k] : f.def;
    input = h('select', {}, choices.map(([v, name]) =>
      h('option', { value: String(v), selected: String(v) === String(current), text: tr(String(name ?? v)) })));
  } else {
    input = h('input', { type: f.secret ? 'password' : 'text', autocomplete: 'off', spellcheck: 'false', value: String(given) });
  }
  input.dataset.k = f.k;
  return h('label', {}, h('span', { text: tr(String(f.label ?? f.k)) }), input);
}

function openSettings(id) {
  const it = W.get(id);
  const fields = it ? fieldsOf(it.kind) : [];
  if (!fields.length) return;
  editing = id;
  const opts = W.optsOf(id);
  $('cfg-t').textContent = tr(W.NAMES[it.kind] || it.kind);
  $('cfg-f').replaceChildren(...fields.map((f) => fieldOf(f, opts)));
  $('cfg').hidden = false;
  const first = $('cfg-f').querySelector('input, select');
  if (first) first.focus();
}

function closeSettings() {
  editing = null;
  $('cfg').hidden = true;
  $('cfg-f').replaceChildren();
}

function saveSettings() {
  const values = {};
  for (const el of $('cfg-f').querySelectorAll('[data-k]')) values[el.dataset.k] = el.value.trim();
  const id = editing;
  closeSettings();
  W.configure(id, values);
}

const save = (layout, grid) => invoke('widgets_save', { layout, grid }).catch((e) => console.error('widgets_save', e));

function onKinds(e) {
  const b = e.target.closest('[data-group]');
  if (!b) return;
  openGroup = openGroup === b.dataset.group ? null : b.dataset.group;
  buildGallery();
}

function onPanel(e) {
  const b = e.target.closest('[data-kind]');
  if (!b) return;
  const it = W.add(b.dataset.kind);
  openGroup = null;
  buildGallery();
  if (it && fieldsOf(it.kind).length) openSettings(it.id);
}

function onKey(e) {
  if (e.key !== 'Escape') return;
  e.preventDefault();
  if (!$('cfg').hidden) closeSettings();
  else save(null, null);
}

async function start() {
  I18N.apply();
  onLanguage(() => {
    W.relang();
    labelGrid();
    buildGallery();
    relangWallNotice();
  });
  W.onConfigure = openSettings;
  $('kinds').addEventListener('click', onKinds);
  $('panel').addEventListener('click', onPanel);
  $('grid').addEventListener('click', () => { W.setGrid(!W.grid()); labelGrid(); });
  $('reset').addEventListener('click', () => W.reset());
  // Without the stored layout, Done must not overwrite it with an empty one.
  $('done').addEventListener('click', () => (ready ? save(W.layout(), W.grid()) : save(null, null)));
  $('cfg-no').addEventListener('click', closeSettings);
  $('cfg-ok').addEventListener('click', saveSettings);
  document.addEventListener('keydown', onKey);
  let st = null;
  try {
    st = await invoke('get_state');
  } catch (e) {
    console.error('get_state', e);
  }
  const cfg = st && typeof st.config === 'object' ? st.config : null;
  ready = cfg !== null;
  W.editor(cfg || {});
  labelGrid();
  buildGallery();
  if (ready) startWallNotice(st);
}

start();
