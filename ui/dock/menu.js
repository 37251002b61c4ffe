// The context menu of an item (or of the dock away from any item): its entries by the item's
// kind and state, its place beside the row, and the commands its entries call.
import { $, h } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S, isVertical, userPin } from './state.js';
import { forceReport } from './hit.js';

const GAP = 12;
const APP_OR_FOLDER = new Set(['app', 'folder']);
const OPENS = new Set(['folder', 'trash', 'quillbeam']);
const DRIVE_PATH = /^[A-Za-z]:\\/;

// The entries for `item` (null away from any item), in order: [label, action] pairs, a title
// { title } and separators 'sep'.
export function menuEntries(item, autohide) {
  const out = [];
  if (item) {
    const k = item.kind;
    out.push({ title: item.name });
    if (k === 'app' && item.running) out.push(['Nueva ventana', 'new']);
    if (OPENS.has(k)) out.push(['Abrir', 'open']);
    if (APP_OR_FOLDER.has(k) && userPin(item)) out.push(['Quitar del Dock', 'unpin']);
    if (APP_OR_FOLDER.has(k) && !item.pinned) out.push(['Mantener en el Dock', 'pin']);
    if (APP_OR_FOLDER.has(k) && DRIVE_PATH.test(item.key)) out.push(['Mostrar en el Explorador', 'reveal']);
    if (k === 'start') out.push(['Menú Inicio de Windows', 'winstart']);
    if (item.running) out.push('sep', ['Salir', 'close']);
    out.push('sep');
  }
  out.push([autohide === 'never' ? 'Activar ocultación automática' : 'Desactivar ocultación automática', 'autohide']);
  out.push(['Ajustes del Dock…', 'settings']);
  return out;
}

function choose(key, action) {
  closeMenu();
  const call = action === 'open' ? invoke('dock_click', { key }) : invoke('dock_menu', { key, action });
  call.catch((e) => console.error('dock_menu', action, e));
}

function entryElement(e, key) {
  if (e === 'sep') return h('div', { class: 'ms' });
  if (e.title !== undefined) return h('div', { class: 'mt', text: e.title });
  const [label, action] = e;
  return h('div', { class: 'mi', 'data-action': action, text: tr(label), onclick: () => choose(key, action) });
}

const clamp = (v, lo, hi) => Math.max(lo, Math.min(v, hi));

// Beside the row towards the screen's centre on a vertical dock, above the item (or the click
// point) on the bottom one; always inside the window.
function place(menu, itemBox, point) {
  const row = $('row').getBoundingClientRect();
  const m = menu.getBoundingClientRect();
  const W = window.innerWidth;
  const H = window.innerHeight;
  let x;
  let y;
  if (isVertical(S.state)) {
    const mid = itemBox ? (itemBox.top + itemBox.bottom) / 2 : point.y;
    x = S.state.position === 'left' ? row.right + GAP : row.left - GAP - m.width;
    x = clamp(x, 4, W - 4 - m.width);
    y = clamp(mid - m.height / 2, 8, H - 8 - m.height);
  } else {
    const mid = itemBox ? (itemBox.left + itemBox.right) / 2 : point.x;
    x = clamp(mid - m.width / 2, 8, W - 8 - m.width);
    y = Math.max(4, (itemBox ? itemBox.top : row.top) - GAP - m.height);
  }
  menu.style.left = x + 'px';
  menu.style.top = y + 'px';
}

// Opens the menu of `item` (null away from any item), whose element is `el`.
export function openMenu(item, el, point) {
  const menu = $('menu');
  const key = item ? item.key : '';
  menu.replaceChildren(...menuEntries(item, S.state.autohide).map((e) => entryElement(e, key)));
  menu.hidden = false;
  S.menu = { key };
  document.body.classList.add('menu-open');
  place(menu, el ? el.getBoundingClientRect() : null, point);
  forceReport();
}

export function closeMenu() {
  if (!S.menu) return;
  S.menu = null;
  $('menu').hidden = true;
  document.body.classList.remove('menu-open');
  forceReport();
}

export const menuUnderCursor = () => !$('menu').hidden && $('menu').matches(':hover');
