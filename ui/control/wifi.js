// The Wi-Fi page: the networks in range, joining one (with a password row for a secured network
// Windows does not know yet) and leaving the current one. The password row belongs to a network
// by its SSID, so it stays with that network when a new list comes in another order; what was
// typed lives only in the field, which is emptied as soon as it was sent. Network names and
// error texts go in as text.
import { $, h, icon } from '../lib/dom.js';
import { invoke, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S } from './state.js';
import { refresh } from './refresh.js';
import { reportLater } from './hit.js';

const RELIST_AFTER_SCAN_MS = 2500;
const AFTER_LEAVE_MS = 1200;
const AFTER_JOIN_MS = 3500;
const BARS = '▂▄▆█';

const rowNet = new WeakMap();
let field = null;  // {ssid, el}: the password field of the open row

const note = (text) => h('div', { class: 'empty', text });

function readNets(list) {
  if (!Array.isArray(list)) return [];
  return list.filter((n) => n && typeof n.ssid === 'string' && n.ssid).map((n) => ({
    ssid: n.ssid,
    profile: typeof n.profile === 'string' ? n.profile : '',
    auth: Number.isInteger(n.auth) ? n.auth : 0,
    secure: n.secure === true,
    known: n.known === true,
    connected: n.connected === true,
    signal: typeof n.signal === 'number' ? n.signal : 0,
  }));
}

export const focusFor = (on) => invoke('control_focus', { on }).catch(() => {});

function statusOf(net) {
  if (S.wifiNote && S.wifiNote.ssid === net.ssid) return S.wifiNote.text;
  if (net.connected) return tr('Conectado');
  if (net.known) return tr('Guardada');
  if (net.secure) return tr('Con clave');
  return tr('Abierta');
}

const bars = (signal) => (signal > 75 ? 4 : signal > 50 ? 3 : signal > 25 ? 2 : 1);

function netRow(net) {
  const row = h('div', { class: 'row net' + (net.connected ? ' on' : '') },
    icon(net.connected ? 'ic-check' : 'ic-wifi', 'ico'),
    h('div', { class: 'nm' }, h('b', { text: net.ssid }), h('small', { text: statusOf(net) })),
    net.secure && !net.known ? icon('ic-padlock', 'lock') : null,
    h('span', { class: 'bars', title: net.signal + ' %', text: BARS.slice(0, bars(net.signal)) }));
  rowNet.set(row, net);
  return row;
}

function passwordField(ssid) {
  if (!field || field.ssid !== ssid) {
    if (field) field.el.value = '';
    const el = h('input', { type: 'password', placeholder: tr('Clave de la red'), autocomplete: 'off', spellcheck: 'false' });
    field = { ssid, el };
  }
  return field.el;
}

function passwordRow(ssid) {
  return h('div', { class: 'pw-row' }, passwordField(ssid), h('button', { type: 'button', text: tr('Conectar') }));
}

// Closes the password row, if one is open; the typed text goes with it.
export function closeAsk() {
  if (field) field.el.value = '';
  field = null;
  if (S.wifiAsk === null) return;
  S.wifiAsk = null;
  drawWifi();
}

export function drawWifi() {
  const list = $('wifi-list');
  if (S.st.wifi === false) {
    list.replaceChildren(note(tr('El Wi-Fi está apagado. Enciéndelo arriba a la derecha.')));
    return;
  }
  // A network that left the list takes its password row with it.
  if (S.wifiAsk !== null && !S.wifiNets.some((n) => n.ssid === S.wifiAsk)) {
    S.wifiAsk = null;
    if (field) field.el.value = '';
    field = null;
    focusFor(false);
  }
  if (!S.wifiNets.length) {
    list.replaceChildren(note(tr('No veo redes cerca. Si Windows tiene la ubicación apagada, usa el botón de abajo.')));
    return;
  }
  const rows = [];
  for (const net of S.wifiNets) {
    rows.push(netRow(net));
    if (net.ssid === S.wifiAsk) rows.push(passwordRow(net.ssid));
  }
  list.replaceChildren(...rows);
  if (S.wifiAsk !== null && field) field.el.focus();
  reportLater(0);
}

// Lists the networks, after a fresh scan when `scan`; one request at a time.
export async function loadWifi(scan) {
  const list = $('wifi-list');
  if (S.st.wifi === false) {
    drawWifi();
    return;
  }
  if (scan && !S.wifiNets.length) list.replaceChildren(note(tr('Buscando redes…')));
  if (S.wifiBusy) return;
  S.wifiBusy = true;
  let failed = null;
  try {
    S.wifiNets = readNets(await invoke('control_wifi_list', { scan }));
  } catch (e) {
    S.wifiNets = [];
    failed = errText(e);
  } finally {
    S.wifiBusy = false;
  }
  if (failed !== null) {
    closeAsk();
    list.replaceChildren(note(tr('No pude leer las redes: {e}', { e: failed })));
  } else {
    drawWifi();
  }
  // Windows hands out scan results in pieces.
  if (scan) {
    setTimeout(() => { if (S.page === 'wifi' && S.wifiAsk === null) loadWifi(false); }, RELIST_AFTER_SCAN_MS);
  }
}

async function join(net, password) {
  S.wifiNote = { ssid: net.ssid, text: tr('Conectando…') };
  drawWifi();
  try {
    await invoke('control_wifi_connect', { ssid: net.ssid, profile: net.profile, password, auth: net.auth, secure: net.secure });
  } catch (e) {
    S.wifiNote = { ssid: net.ssid, text: errText(e) };
    drawWifi();
    return;
  }
  S.wifiNote = null;
  if (S.wifiAsk === net.ssid) {
    closeAsk();
    focusFor(false);
  } else {
    drawWifi();
  }
  setTimeout(() => { refresh(false); loadWifi(false); }, AFTER_JOIN_MS);
}

// Sends what was typed for the open row, and empties the field.
export function joinAsked() {
  const net = S.wifiNets.find((n) => n.ssid === S.wifiAsk);
  if (!net || !field || field.ssid !== net.ssid) return;
  const password = field.el.value;
  field.el.value = '';
  join(net, password);
}

export async function onWifiClick(e) {
  if (e.target.closest('.pw-row')) {
    if (e.target.closest('button')) joinAsked();
    return;
  }
  const row = e.target.closest('.net');
  const net = row && rowNet.get(row);
  if (!net) return;
  if (net.connected) {
    try { await invoke('control_wifi_disconnect'); } catch (err) { console.error('control_wifi_disconnect', err); }
    setTimeout(() => { refresh(false); loadWifi(false); }, AFTER_LEAVE_MS);
    return;
  }
  if (net.secure && !net.known) {
    const opening = S.wifiAsk !== net.ssid;
    if (!opening) closeAsk();
    else {
      S.wifiAsk = net.ssid;
      if (S.wifiNote && S.wifiNote.ssid !== net.ssid) S.wifiNote = null;
      drawWifi();
    }
    focusFor(opening);
    return;
  }
  join(net, '');
}

export function onWifiKey(e) {
  if (e.key === 'Enter' && S.wifiAsk !== null) {
    e.preventDefault();
    joinAsked();
  }
}
