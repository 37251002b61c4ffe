// The kinds the catalogue registers, the context their loaders and renderers get, and the loads
// of their data.
import { I18N, tr } from '../lib/texts.js';
import { invoke, errText } from '../lib/shell.js';
import { S } from './state.js';
import { iconMarkup } from './icons.js';

export const BASE_NAMES = {
  clock: 'Reloj', calendar: 'Calendario', weather: 'El tiempo', battery: 'Batería',
  music: 'Música', notes: 'Notas', world: 'Hora mundial',
};
export const NAMES = { ...BASE_NAMES };
export const GROUPS = { 'Básicos': Object.keys(BASE_NAMES) };
export const defs = {};

export function register(kind, def) {
  if (typeof kind !== 'string' || !kind || Object.hasOwn(BASE_NAMES, kind) || !def || typeof def !== 'object') return;
  if (!Object.hasOwn(defs, kind)) {
    const group = typeof def.group === 'string' && def.group ? def.group : 'Otros';
    (GROUPS[group] ||= []).push(kind);
  }
  defs[kind] = def;
  NAMES[kind] = typeof def.name === 'string' ? def.name : kind;
}

const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
export const esc = (v) => String(v ?? '').replace(/[&<>"']/g, (c) => ESC[c]);
export const pad = (n) => String(n).padStart(2, '0');

export const context = () => ({
  esc,
  pad,
  icon: iconMarkup,
  tr,
  locale: I18N.locale(),
  cfg: S.cfg,
  edit: S.edit,
  invoke: (cmd, args) => invoke(cmd, args),
  fetch: (url, auth, header) => invoke('widget_fetch', { url, auth: auth ?? null, header: header ?? null }),
});

export const fieldsOf = (kind) => (defs[kind] && Array.isArray(defs[kind].fields) ? defs[kind].fields : []);

// A new card's options: each field's default, then the given options over them.
export function defaultOpts(kind, options) {
  const opts = {};
  for (const f of fieldsOf(kind)) opts[f.k] = f.def ?? '';
  return Object.assign(opts, options && typeof options === 'object' ? options : {});
}

// Loads the data of `items` (of one kind) side by side; a loader that throws leaves its message
// as the data. Calls `done(items)` once all are stored, unless a restart came meanwhile.
export async function loadItems(items, done) {
  const gen = S.gen;
  const ctx = context();
  await Promise.all(items.map(async (it) => {
    const def = defs[it.kind];
    let data;
    try {
      data = await def.load(it, ctx);
    } catch (e) {
      data = errText(e);
    }
    if (gen === S.gen) S.data[it.id] = data;
  }));
  if (gen === S.gen) done(items);
}

// Starts the loads of every registered kind in the layout: on a wallpaper page again every
// `every` ms, in the editor once.
export function startLoaders(done) {
  const kinds = [...new Set(S.items.map((it) => it.kind))].filter((k) => defs[k] && typeof defs[k].load === 'function');
  for (const kind of kinds) {
    const run = () => loadItems(S.items.filter((it) => it.kind === kind), done);
    run();
    if (!S.edit) {
      const every = Number(defs[kind].every) > 0 ? Number(defs[kind].every) : 60000;
      S.timers.push(setInterval(run, every));
    }
  }
}
