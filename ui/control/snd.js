// The sound page: the active outputs, the default one ticked; a click makes another the default.
// Device names go in as text.
import { $, h, icon } from '../lib/dom.js';
import { invoke, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { reportLater } from './hit.js';

const HEADSET = /head|auric|casque/i;
const rowOut = new WeakMap();
let run = 0;

const note = (text) => h('div', { class: 'empty', text });

export async function loadSnd() {
  const list = $('snd-list');
  const mine = ++run;
  let outs;
  try {
    outs = await invoke('control_audio_list');
  } catch (e) {
    if (mine === run) list.replaceChildren(note(errText(e)));
    return;
  }
  if (mine !== run) return;
  const rows = [];
  for (const o of Array.isArray(outs) ? outs : []) {
    if (!o || typeof o.id !== 'string') continue;
    const name = typeof o.name === 'string' ? o.name : '';
    const row = h('div', { class: 'row out' + (o.default === true ? ' on' : '') },
      icon(HEADSET.test(name) ? 'ic-headset' : 'ic-speaker', 'ico'),
      h('div', { class: 'nm' }, h('b', { text: name })),
      o.default === true ? icon('ic-check', 'tick') : null);
    rowOut.set(row, { id: o.id, default: o.default === true });
    rows.push(row);
  }
  list.replaceChildren(...(rows.length ? rows : [note(tr('No hay salidas de sonido.'))]));
  reportLater(0);
}

export async function onSndClick(e) {
  const row = e.target.closest('.out');
  const out = row && rowOut.get(row);
  if (!out || out.default) return;
  try {
    await invoke('control_audio_default', { id: out.id });
  } catch (err) {
    alert(errText(err));
  }
  loadSnd();
}
