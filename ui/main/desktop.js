// The desktop view: the dock's size, zoom and glass rows, the AI question box's key, the hidden
// Windows taskbar, the widgets, the apps pinned to the dock and the desktop icons.
import { $, h } from '../lib/dom.js';
import { invoke, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { toast, call } from '../lib/toast.js';
import { S, painter, primaryIndex, statusOf } from './state.js';
import { saveConfig, shownConfig } from './config_queue.js';
import { num, rangeOf } from './settings.js';

let startApps = null;
let dockIcons = new Map();
let pinsKey = null;

function renderDesktop() {
  const c = shownConfig();
  const size = rangeOf('dockSize');
  const sz = num(c.dockSize, 0) || 52;
  if (document.activeElement !== size) { size.value = String(sz); $('dockSize-val').textContent = String(sz); }
  const mag = rangeOf('dockMag');
  const mg = num(c.dockMag, 0) || 1.8;
  if (document.activeElement !== mag) { mag.value = String(mg); $('dockMag-val').textContent = mg.toFixed(1) + '×'; }
  mag.disabled = c.dockMagnify !== true;
  const glass = rangeOf('glassLevel');
  glass.value = String(num(c.glassLevel, 0.5));
  glass.disabled = c.glass !== true;
  $('ai-preset').value = c.aiPreset || 'gemini';
  $('hide-taskbar').checked = c.hideTaskbar === true;
  $('desktop-icons').checked = c.desktopMacIcons === true;
  renderWidgetCount();
  renderPins();
}

// The widgets are drawn by the primary screen's wallpaper page: without a wallpaper there, none
// shows, and the count says so.
function renderWidgetCount() {
  const c = shownConfig();
  const layout = Array.isArray(c.widgetLayout) ? c.widgetLayout.length : 0;
  const count = layout || (Array.isArray(c.widgets) ? c.widgets.length : 0);
  $('widget-count').textContent = count ? tr('{n} en el escritorio', { n: count }) : tr('Ninguno todavía.');
  const st = statusOf(primaryIndex());
  $('widget-hint').hidden = !(count && st && st.reason === 'empty');
}

painter('settings', renderDesktop);
painter('live', renderWidgetCount);

// The pins are drawn again after a language change even when they did not change.
export function forgetPins() { pinsKey = null; }

async function renderPins() {
  if (S.platform !== 'windows') return;
  const c = shownConfig();
  const pinned = Array.isArray(c.dockPinned) ? c.dockPinned : [];
  const key = pinned.join('|') + String(c.dockMacIcons) + String(c.dock);
  if (key === pinsKey) return;
  pinsKey = key;
  dockIcons = new Map();
  const box = $('pins');
  if (pinned.length === 0) {
    box.replaceChildren(h('p', { class: 'hint', text: tr('Todavía no hay apps ancladas.') }));
    return;
  }
  let names = [];
  try {
    const st = await invoke('dock_state');
    names = Array.isArray(st) ? st : st && Array.isArray(st.items) ? st.items : [];
  } catch (e) { names = []; }
  if (key !== pinsKey) return;
  box.replaceChildren();
  for (const k of pinned) {
    const found = names.find((n) => n && n.key === k);
    const name = found && found.name ? found.name : String(k).split(/[\\/]/).pop().replace(/\.(lnk|exe)$/i, '');
    const img = h('img', { class: 'app-icon', alt: '' });
    iconFor(k, c.dockMacIcons === true).then((url) => { if (url) img.src = url; });
    box.append(h('span', { class: 'pin' }, img, h('span', { text: name }),
      h('button', { class: 'pin-x', title: tr('Quitar del Dock'), onclick: () => invoke('dock_menu', { key: k, action: 'unpin' }).catch((e) => toast(errText(e), true)) }, '×')));
  }
}

function iconFor(key, mac) {
  if (!dockIcons.has(key)) {
    dockIcons.set(key, invoke('dock_icon', { key, mac }).then((u) => (typeof u === 'string' && u.startsWith('data:image/') ? u : ''), () => ''));
  }
  return dockIcons.get(key);
}

async function searchApps(text) {
  const q = text.trim().toLowerCase();
  const box = $('app-results');
  if (!q) { box.replaceChildren(); return; }
  if (!startApps) {
    try {
      const list = await invoke('dock_apps');
      startApps = Array.isArray(list) ? list : null;
    } catch (e) { startApps = null; }
    if (!startApps) { box.replaceChildren(); return; }
  }
  if ($('app-search').value.trim().toLowerCase() !== q) return;
  const hits = startApps.filter((a) => a && String(a.name || '').toLowerCase().includes(q)).slice(0, 24);
  box.replaceChildren();
  if (!hits.length) { box.append(h('p', { class: 'hint', text: tr('No encontré esa app en el menú Inicio.') })); return; }
  for (const a of hits) {
    const img = h('img', { class: 'app-icon', alt: '' });
    iconFor(a.key, shownConfig().dockMacIcons === true).then((url) => { if (url) img.src = url; });
    box.append(h('button', { class: 'app-hit', onclick: () => pinApp(a) }, img, h('span', { text: a.name || '' })));
  }
}

async function pinApp(a) {
  if (shownConfig().dock !== true) await saveConfig({ dock: true });
  try { await call('dock_menu', { key: a.key, action: 'pin' }); } catch (e) { return; }
  toast(tr('{name} añadida al Dock', { name: a.name || '' }));
}

async function onDesktopIcons(input) {
  const on = input.checked;
  input.disabled = true;
  try {
    const n = await call('desktop_icons', { on });
    toast(tr(on ? '{n} iconos del escritorio con estilo Mac' : '{n} iconos devueltos a como estaban', { n: Number(n) || 0 }));
  } catch (e) {
    input.checked = !on;
  }
  input.disabled = false;
}

export function bindDesktop() {
  rangeOf('dockSize').addEventListener('input', (e) => { $('dockSize-val').textContent = e.target.value; });
  rangeOf('dockMag').addEventListener('input', (e) => { $('dockMag-val').textContent = Number(e.target.value).toFixed(1) + '×'; });
  $('ai-preset').addEventListener('change', (e) => saveConfig({ aiPreset: e.target.value }));
  $('hide-taskbar').addEventListener('change', (e) => {
    if (e.target.checked) {
      if (shownConfig().dock !== true) toast(tr('Se desactiva en cuanto enciendas el Dock'));
      saveConfig({ hideTaskbar: true, controlCenter: true, dockAutohide: 'smart' });
    } else {
      saveConfig({ hideTaskbar: false });
    }
  });
  $('desktop-icons').addEventListener('change', (e) => onDesktopIcons(e.target));
  $('btn-aikey').addEventListener('click', () => call('ai_key_page', { preset: shownConfig().aiPreset || 'gemini' }).catch(() => {}));
  $('btn-widgets').addEventListener('click', () => call('widgets_edit').catch(() => {}));
  $('app-search').addEventListener('input', (e) => searchApps(e.target.value));
}
