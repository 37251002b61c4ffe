// Drawing the layer: the grid's outlines in edit mode, one card per item of a known kind, and the
// report of the cards' zones to the core outside edit mode. New data for some cards redraws those
// cards alone; outside edit mode a card that would come out the same is kept as it is, and one
// that would not takes only what changed.
import { h } from '../lib/dom.js';
import { invoke, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S, layer, pageGrid } from './state.js';
import { CELL, PITCH, busyCells, sizeOf } from './grid.js';
import { isBase, baseClass, baseContent, baseInputs } from './cards.js';
import { defs, NAMES, context, fieldsOf } from './catalogue.js';
import { markupCard, keepOnly } from './markup_cards.js';
import { patch } from './patch.js';
import { slotsOf, refill } from './markup_slots.js';

const SIZES = ['s', 'm', 'l'];
const sizeClass = (size) => (SIZES.includes(size) ? size : 's');

// A catalogue card's markup, or { failed } with what its renderer threw.
function markup(it, ctx) {
  try {
    const html = defs[it.kind].render(it, S.data[it.id], ctx);
    return typeof html === 'string' ? html : '';
  } catch (e) {
    return { failed: e };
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

const sameZone = (a, b) => a.kind === b.kind && a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;

// The card of an item, { card, zone, cls, html, slots }: made anew, or outside edit mode the card
// of `last` (the item's card of the last draw), brought to what a new one would show. A markup
// card changed in place once gets its slots, and a markup of the same shape later only refills them;
// a base card drawn from the same inputs as the last one is kept without being built.
function cardOf(it, now, W, H, ctx, last) {
  const [w, ht] = sizeOf(it.size);
  const cls = `w ${isBase(it.kind) ? baseClass(it.kind) : String(defs[it.kind].cls || it.kind)} ${sizeClass(it.size)}`;
  const left = Math.round(Math.min(Math.max(0, (Number(it.x) || 0) * W), Math.max(0, W - w)));
  const top = Math.round(Math.min(Math.max(0, (Number(it.y) || 0) * H), Math.max(0, H - ht)));
  const zone = { kind: it.kind, x: left, y: top, w, h: ht };
  const html = isBase(it.kind) ? null : markup(it, ctx);
  const same = !S.edit && last && last.cls === cls && sameZone(last.zone, zone);
  if (same && typeof html === 'string') {
    if (html === last.html) return last;
    if (last.slots && refill(last.slots, html)) return { ...last, html };
  }
  const inputs = html === null && !S.edit ? baseInputs(it, now) : null;
  if (same && inputs !== null && inputs === last.inputs) return last;
  // The style as the browser writes it back, set in one go.
  const style = `left: ${left}px; top: ${top}px; width: ${w}px; height: ${ht}px;`;
  let card;
  if (typeof html === 'string') card = markupCard(it.id, cls, style, html);
  else {
    card = h('div', { class: cls, 'data-id': it.id, style });
    if (html === null) card.append(...baseContent(it, now));
    else card.append(h('em', { text: tr(NAMES[it.kind]) }), h('div', { class: 'sm', text: errText(html.failed) }));
  }
  if (same && html === null && last.card.isEqualNode(card)) return { ...last, inputs };
  if (S.edit) card.append(...editControls(it));
  else if (last) {
    patch(last.card, card);
    card = last.card;
    if (typeof html === 'string') return { card, zone, cls, html, slots: slotsOf(card, html) };
  }
  return { card, zone, cls, html, slots: null, inputs };
}

function report(zones) {
  const text = JSON.stringify(zones);
  if (text === S.lastReport) return;
  S.lastReport = text;
  invoke('widgets_hit', { items: zones }).catch(() => {});
}

// A text field has the focus: a redraw would take it away.
const typing = () => ['TEXTAREA', 'INPUT'].includes(document.activeElement && document.activeElement.tagName);
// Whether the layer may be drawn now: not while a card is dragged or a field is typed in.
const held = () => S.edit && (S.dragging || typing());

// The last draw: its cards and their zones by item, the page size, and whether a draw was left
// out since (held, or new data that could not be shown then).
let drawn = new Map();
let drawnSize = '';
let stale = true;

// Puts `kids` in the layer in this order, leaving in place those already there.
function place(root, kids) {
  const now = root.children;
  const kept = kids.some((k) => k.parentNode === root);
  if (!kept || now.length !== kids.length || kids.some((k, i) => k.parentNode === root && now[i] !== k)) {
    root.replaceChildren(...kids);
    return;
  }
  kids.forEach((k, i) => { if (now[i] !== k) now[i].replaceWith(k); });
}

export function draw() {
  const root = layer();
  if (!root) return;
  if (!S.draws) {
    root.replaceChildren();
    drawn = new Map();
    stale = true;
    return;
  }
  if (held()) {
    stale = true;
    return;
  }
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
  const ctx = context();
  const zones = [];
  const last = drawn;
  drawn = new Map();
  for (const it of shown) {
    const card = cardOf(it, now, g.W, g.H, ctx, last.get(it));
    kids.push(card.card);
    zones.push(card.zone);
    drawn.set(it, card);
  }
  keepOnly(shown);
  root.classList.toggle('edit', S.edit);
  place(root, kids);
  drawnSize = g.W + 'x' + g.H;
  stale = false;
  if (!S.edit) report(zones);
}

// Redraws the cards of `items` after their data came, every other card left as it is (and so is
// one the new data leaves the same). Whatever else changed since the last draw (a draw left out,
// the page's size, a card's place) draws the whole layer instead, as does an item without a card.
export function redraw(items) {
  const root = layer();
  if (!root || !S.draws || items.length === 0) return;
  if (held()) {
    stale = true;
    return;
  }
  const g = pageGrid();
  if (stale || drawnSize !== g.W + 'x' + g.H) return draw();
  const now = new Date();
  const ctx = context();
  const fresh = [];
  for (const it of items) {
    if (!S.items.includes(it)) continue;
    const old = drawn.get(it);
    const next = old && cardOf(it, now, g.W, g.H, ctx, old);
    if (!next || !sameZone(next.zone, old.zone)) return draw();
    fresh.push([it, old, next]);
  }
  for (const [it, old, next] of fresh) {
    if (next.card !== old.card) old.card.replaceWith(next.card);
    drawn.set(it, next);
  }
}

// Redraws the cards of one kind.
export const redrawKind = (kind) => redraw(S.items.filter((it) => it.kind === kind));
