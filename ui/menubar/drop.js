// The drop-down: a menu's rows, or the force-quit panel with the running applications. Names of
// applications come from outside and go in as text.
import { $, h } from '../lib/dom.js';
import { invoke, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { MENUS } from './menus.js';
import { S, frontApp } from './state.js';
import { reportHit } from './hit.js';

const drop = () => $('drop');
let panelRun = 0;  // a panel drawn after its list arrived only while still the latest

function clearDrop(panel) {
  const d = drop();
  // The panel takes the place of the menu that opened it at least: the pointer that chose it, and
  // may rest there, stays on it, also while its list is on its way.
  d.style.minWidth = panel ? d.offsetWidth + 'px' : '';
  d.style.minHeight = panel ? d.offsetHeight + 'px' : '';
  d.replaceChildren();
  d.classList.toggle('fq', panel);
  panelRun += 1;
}

export function renderRows(menu) {
  clearDrop(false);
  const n = frontApp().name;
  for (const row of MENUS[menu] || []) {
    if (row === '-') {
      drop().append(h('div', { class: 'sep' }));
      continue;
    }
    const [action, key, keys] = row;
    drop().append(h('div', { class: 'it', 'data-a': action },
      h('span', { class: 'tx', text: tr(key, { n }) }),
      keys ? h('kbd', { text: tr(keys) }) : null));
  }
}

export async function renderPanel() {
  clearDrop(true);
  const run = panelRun;
  const list = h('div', { id: 'fq-list' });
  drop().append(
    h('div', { class: 'fq-h', text: tr('Forzar salida de una app') }),
    h('p', { class: 'fq-p', text: tr('Si una app no responde, ciérrala aquí. Lo que no hayas guardado se pierde.') }),
    list);
  let apps = [];
  try {
    apps = await invoke('menubar_apps');
  } catch (e) {
    console.error('menubar_apps', e);
  }
  if (run !== panelRun) return;
  if (!Array.isArray(apps)) apps = [];
  for (const a of apps) {
    const pids = Array.isArray(a && a.pids) ? a.pids.filter((p) => Number.isInteger(p)) : [];
    list.append(h('div', { class: 'fq-row' },
      h('span', { class: 'fq-name', text: String(a && a.name) }),
      h('button', { type: 'button', class: 'fq-btn', 'data-pids': pids.join(','), text: tr('Forzar salida') })));
  }
  if (!list.childElementCount) list.append(h('div', { class: 'fq-empty', text: tr('No hay apps abiertas.') }));
  reportHit();
}

// A force-quit button: the first click asks, the second ends the application's processes.
export async function pressKill(btn) {
  if (!btn.classList.contains('sure')) {
    btn.classList.add('sure');
    btn.textContent = tr('¿Seguro?');
    return;
  }
  const pids = btn.dataset.pids.split(',').filter(Boolean).map(Number);
  try {
    await invoke('menubar_kill', { pids });
  } catch (e) {
    alert(errText(e));
  }
  if (S.openMenu) renderPanel();
}
