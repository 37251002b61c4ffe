// The island view's side-data and notification panels of the main window.
import { $, h } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { I18N, tr, onLanguage } from '../lib/texts.js';
import { toast } from '../lib/toast.js';
import { S } from './state.js';
import { saveConfig } from './config_queue.js';
import { onView } from './nav.js';

const SIDES = [
  ['clock', 'Hora'], ['date', 'Fecha'], ['battery', 'Batería'],
  ['weather', 'Tiempo'], ['shortcut', 'Botón rápido'], ['none', 'Nada'],
];
const STATUS = {
  off: 'Apagado',
  ok: 'Funciona: las verás en la Isla',
  no_db: 'No encuentro la lista de avisos de tu PC',
};
const HELP = 'Escribe un programa, una carpeta o un enlace web (por ejemplo, https://example.com). Saldrá un rayo en la Isla que lo abre con un clic.';

let timer = null;
let statusRun = 0;

function fillList(sel, value) {
  if (document.activeElement === sel) return;
  sel.replaceChildren();
  for (const [id, label] of SIDES) sel.append(h('option', { value: id, text: tr(label) }));
  sel.value = SIDES.some(([id]) => id === value) ? value : sel.value;
}

function fillSides() {
  const c = S.config;
  $('m-sides').checked = c.islaSides !== false;
  fillList($('m-left'), c.notchLeft || 'clock');
  fillList($('m-right'), c.notchRight || 'battery');
  const city = $('m-city');
  if (document.activeElement !== city) city.value = typeof c.weatherCity === 'string' ? c.weatherCity : '';
  $('m-sc-title').textContent = tr('Botón rápido: programa o enlace');
  $('m-sc-help').textContent = tr(HELP);
  const sc = $('m-shortcut');
  sc.placeholder = 'https://…';
  if (document.activeElement !== sc) sc.value = typeof c.shortcutName === 'string' ? c.shortcutName : '';
  sc.hidden = false;
  $('m-shortcut-sel').hidden = true;
}

async function fillNotifications() {
  const c = S.config;
  $('n-mirror').checked = c.notifMirror === true;
  $('n-silence-win').checked = c.notifSilence !== false;
  $('n-perm').hidden = true;
  const run = ++statusRun;
  let status;
  try { status = await invoke('notif_status'); } catch (e) { status = 'off'; }
  status = typeof status === 'string' ? status : 'off';
  let detail = '';
  if (status === 'no_db') {
    try { const d = await invoke('notif_detail'); detail = typeof d === 'string' ? d : ''; } catch (e) { detail = ''; }
  }
  if (run !== statusRun) return;
  const box = $('n-status');
  box.replaceChildren(document.createTextNode(Object.prototype.hasOwnProperty.call(STATUS, status) ? tr(STATUS[status]) : status));
  if (detail) box.append(h('small', { class: 'status-detail', text: detail }));
}

function stopRefresh() {
  if (timer) clearInterval(timer);
  timer = null;
}

function showing(name) {
  stopRefresh();
  if (name !== 'isla') return;
  fillSides();
  fillNotifications();
  timer = setInterval(fillNotifications, 3000);
}

function bind() {
  $('m-left').addEventListener('change', async (e) => { await saveConfig({ notchLeft: e.target.value }); fillSides(); });
  $('m-right').addEventListener('change', async (e) => { await saveConfig({ notchRight: e.target.value }); fillSides(); });
  $('m-city').addEventListener('change', (e) => saveConfig({ weatherCity: e.target.value.trim() }));
  $('m-shortcut').addEventListener('change', (e) => saveConfig({ shortcutName: e.target.value.trim() }));
  $('m-testdev').addEventListener('click', () => {
    invoke('notch_test_device').catch((e) => toast(String(e), true));
  });
  $('m-sides').addEventListener('change', (e) => saveConfig({ islaSides: e.target.checked }));
  $('n-mirror').addEventListener('change', async (e) => {
    await saveConfig({ notifMirror: e.target.checked });
    setTimeout(fillNotifications, 2500);
  });
  $('n-silence-win').addEventListener('change', (e) => saveConfig({ notifSilence: e.target.checked }));
  onView(showing);
}

// Starts the panels once the page has the core's state.
export function startIslandPanels() {
  bind();
  I18N.apply($('view-isla'));
  fillSides();
  onLanguage(() => {
    fillSides();
    if (timer) fillNotifications();
  });
}
