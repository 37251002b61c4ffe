// The screens view: one card per monitor with what it shows, why it is paused and how much of its
// desktop is visible.
import { $, h, icon } from '../lib/dom.js';
import { tr } from '../lib/texts.js';
import { S, REASON, assignments, itemById, monitorKey, statusOf, screenLabel, dotClass, painter } from './state.js';
import { thumbBox } from './pictures.js';
import { clearWallpaper } from './wallpapers.js';

function renderScreens() {
  const box = $('screens');
  box.replaceChildren();
  for (const m of S.monitors) {
    const id = assignments()[monitorKey(m.index)];
    const item = id === undefined ? undefined : itemById(id);
    const st = statusOf(m.index);
    const art = item ? thumbBox(item, 'screen-art') : h('div', { class: 'screen-art none' }, icon('i-monitor', 'thumb-icon'));
    const head = h('div', { class: 'screen-head' }, h('b', { text: screenLabel(m) }));
    if (item) {
      head.append(h('button', { class: 'btn small', onclick: () => clearWallpaper(m.index) }, tr('Quitar')));
    }
    const body = h('div', { class: 'screen-body' }, head,
      h('span', { class: 'screen-item', text: item ? item.name || '' : tr('Elige un fondo en la Biblioteca') }),
      h('span', { class: 'status' }, h('span', { class: 'dot ' + dotClass(st) }), tr(st ? REASON[st.reason] || 'Sin fondo' : 'Sin fondo')));
    if (item) {
      const pct = st && Number.isFinite(st.visible) ? Math.max(0, Math.min(100, st.visible)) : 100;
      body.append(h('div', { class: 'meter', title: tr('Escritorio visible') }, h('i', { style: { width: pct + '%' } })));
    }
    box.append(h('div', { class: 'screen-card', 'data-monitor': String(m.index) }, art, body));
  }
}

painter('screens', renderScreens);
