// The editor's word that the widgets are drawn over a wallpaper of ours, shown while the primary
// screen has none (the widgets would never appear there), with the library to pick one from.
import { $, h } from '../lib/dom.js';
import { invoke, listen, errText } from '../lib/shell.js';
import { I18N, tr } from '../lib/texts.js';

I18N.extend([
  [
    'Los widgets se ven encima de un fondo de Quillbeam, y esta pantalla no tiene ninguno.',
    'Widgets show over a Quillbeam wallpaper, and this screen has none.',
    "Les widgets s'affichent par-dessus un fond Quillbeam, et cet écran n'en a aucun.",
  ],
  ['Elegir un fondo', 'Pick a wallpaper', 'Choisir un fond'],
]);

let state = { library: [], config: {}, monitors: [] };
let picking = false;
let failure = ''; // the core's text of the last refused choice
let asked = 0;
let started = false;

const primaryIndex = () => {
  const m = state.monitors.find((x) => x && x.primary);
  return m ? m.index : 0;
};

// Whether the primary screen has a wallpaper window: an assignment that names a library item.
function dressed() {
  const a = state.config.assignments;
  const id = a && typeof a === 'object' ? a[String(primaryIndex())] : undefined;
  return id !== undefined && state.library.some((it) => it.id === id);
}

function render() {
  const box = $('nowall');
  box.hidden = dressed();
  if (box.hidden) return;
  $('nowall-pick').classList.toggle('on', picking);
  $('nowall-list').hidden = !picking;
  $('nowall-list').replaceChildren(...(picking ? state.library : []).map((it) =>
    h('button', { type: 'button', 'data-id': it.id, text: it.name || it.id })));
  $('nowall-err').hidden = !failure;
  $('nowall-err').textContent = failure;
}

function take(st) {
  if (!st || typeof st !== 'object') return;
  state = {
    library: Array.isArray(st.library) ? st.library : [],
    config: st.config && typeof st.config === 'object' ? st.config : {},
    monitors: Array.isArray(st.monitors) ? st.monitors : [],
  };
}

// Asks the core again; only the latest answer counts.
async function refresh() {
  const mine = ++asked;
  try {
    const st = await invoke('get_state');
    if (mine === asked) take(st);
  } catch (e) { /* keep what we have */ }
  render();
}

async function choose(id) {
  failure = '';
  try {
    await invoke('set_wallpaper', { monitor: primaryIndex(), id });
    picking = false;
    await refresh();
  } catch (e) {
    failure = errText(e);
    render();
  }
}

// Starts from the editor's own `get_state` answer, then follows the settings and the language.
export function startWallNotice(st) {
  started = true;
  take(st);
  $('nowall-pick').addEventListener('click', () => { picking = !picking; render(); });
  $('nowall-list').addEventListener('click', (e) => {
    const b = e.target.closest('[data-id]');
    if (b) choose(b.dataset.id);
  });
  listen('tovask:config', refresh);
  render();
}

// Built-in names follow the language, and a refusal written in the old one is dropped.
export function relangWallNotice() {
  if (!started) return;
  failure = '';
  refresh();
}
