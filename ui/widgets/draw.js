// Drawing the layer: the grid's outlines in edit mode, one card per item of a known kind, and the
// report of the cards' zones to the core outside edit mode.
import { h } from '../lib/dom.js';
import { invoke, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S, layer, pageGrid } from './state.js';
import { CELL, PITCH, busyCells, sizeOf } from './grid.js';
import { isBase, baseClass, baseContent } from './cards.js';
import { defs, NAMES, context, fieldsOf } from './catalogue.js';

const SIZES = ['s', 'm', 'l'];
const sizeClass = (size) => (SIZES.includes(size) ? size : 's');

function catalogueCard(card, it) {
  const def = defs[it.kind];
  try {
    const html = def.render(it, S.data[it.id], context());
    card.innerHTML = typeof html === 'string' ? html : '';
  } catch (e) {
    card.replaceChildren(h('em', { text: tr(NAMES[it.kind]) }), h('div', { class: 'sm', text: errText(e) }));
  }
}

function editControls(it) {
  const out = [
    h('button', { class: 'wdel', 'data-del': it.id, title: tr('Quitar'), text: '−' }),
    h('div', { class: 'wsz' }, SIZES.map((s) => h('span', { 'data-size': s, class: s === it.size ? 'on' : null, text: s.toUpperCase() }))),
  ];
  if (fieldsOf(it.kind).length) out.push(h('button', { class: 'wcfg', 'data-cfg': it.id, title: tr('Ajustes'), text: '⚙' }));
  return out;
}

function cardOf(it, now, W, H) {
  const [w, ht] = sizeOf(it.size);
  const cls = isBase(it.kind) ? baseClass(it.kind) : String(defs[it.kind].cls || it.kind);
  const left = Math.round(Math.min(Math.max(0, (Number(it.x) || 0) * W), Math.max(0, W - w)));
  const top = Math.round(Math.min(Math.max(0, (Number(it.y) || 0) * H), Math.max(0, H - ht)));
  const card = h('div', { class: `w ${cls} ${sizeClass(it.size)}`, 'data-id': it.id, style: { left: left + 'px', top: top + 'px', width: w + 'px', height: ht + 'px' } });
  if (isBase(it.kind)) card.append(...baseContent(it, now));
  else catalogueCard(card, it);
  if (S.edit) card.append(...editControls(it));
  return { card, zone: { kind: it.kind, x: left, y: top, w, h: ht } };
}

function report(zones) {
  const text = JSON.stringify(zones);
  if (text === S.lastReport) return;
  S.lastReport = text;
  invoke('widgets_hit', { items: zones }).catch(() => {});
}

// A text field has the focus: a redraw would take it away.
const typing = () => ['TEXTAREA', 'INPUT'].includes(document.activeElement && document.activeElement.tagName);

export function draw() {
  const root = layer();
  if (!root) return;
  if (!S.draws) {
    root.replaceChildren();
    return;
  }
  if (S.edit && (S.dragging || typing())) return;
  const g = pageGrid();
  const kids = [];
  const shown = S.items.filter((it) => isBase(it.kind) || Object.hasOwn(defs, it.kind));
  if (S.edit && S.grid) {
    // The outlines of the free cells: through a card's glass they would cross it.
    const busy = busyCells(shown, g);
    for (let c = 0; c < g.cols; c++) {
      for (let r = 0; r < g.rows; r++) {
        if (busy.has(c + ',' + r)) continue;
        kids.push(h('div', { class: 'gcell', style: { left: g.ox + c * PITCH + 'px', top: g.oy + r * PITCH + 'px', width: CELL + 'px', height: CELL + 'px' } }));
      }
    }
  }
  const now = new Date();
  const zones = [];
  for (const it of shown) {
    const { card, zone } = cardOf(it, now, g.W, g.H);
    kids.push(card);
    zones.push(zone);
  }
  root.classList.toggle('edit', S.edit);
  root.replaceChildren(...kids);
  if (!S.edit) report(zones);
}
