// The Bluetooth page: the paired devices and whether each is connected. Rows open Windows'
// Bluetooth settings, where devices are connected and removed. Names go in as text.
import { $, h, icon } from '../lib/dom.js';
import { invoke, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S } from './state.js';
import { reportLater } from './hit.js';

let run = 0;  // only the latest request draws

const note = (text) => h('div', { class: 'empty', text });

export async function loadBt() {
  const list = $('bt-list');
  const mine = ++run;
  if (S.st.bluetooth === false) {
    list.replaceChildren(note(tr('El Bluetooth está apagado.')));
    return;
  }
  if (S.st.bluetooth !== true) {
    list.replaceChildren(note(tr('Este equipo no tiene Bluetooth.')));
    return;
  }
  list.replaceChildren(note(tr('Buscando dispositivos…')));
  let devices;
  try {
    devices = await invoke('control_bt_list');
  } catch (e) {
    if (mine === run) list.replaceChildren(note(tr('No pude leer los dispositivos: {e}', { e: errText(e) })));
    return;
  }
  if (mine !== run) return;
  const rows = (Array.isArray(devices) ? devices : [])
    .filter((d) => d && typeof d.name === 'string' && d.name)
    .map((d) => h('div', { class: 'row dev' + (d.connected === true ? ' on' : ''), 'data-a': 'bluetooth' },
      icon('ic-headset', 'ico'),
      h('div', { class: 'nm' }, h('b', { text: d.name }), h('small', { text: tr(d.connected === true ? 'Conectado' : 'Emparejado') }))));
  list.replaceChildren(...(rows.length ? rows : [note(tr('No hay dispositivos emparejados.'))]));
  reportLater(0);
}
