// The library view: the target chooser, the hero with what the target screen shows, the filter
// chips and search, and the card grid with its hover previews and renames.
import { $, h, icon } from '../lib/dom.js';
import { assetUrl } from '../lib/shell.js';
import { I18N, tr } from '../lib/texts.js';
import { sizeText } from '../lib/sizes.js';
import { call } from '../lib/toast.js';
import {
  S, KIND, REASON, assignments, favorites, itemById, monitorKey, primaryIndex, statusOf, screenLabel, dotClass,
  painter, repaint, repaintAll,
} from './state.js';
import { thumbOf, thumbBox } from './pictures.js';
import { setWallpaper, toggleFavorite, deleteItem, importFiles } from './wallpapers.js';
import { openPreview } from './preview.js';

// An item's size in decimal units; nothing when it is not known.
function itemSize(bytes) {
  const n = Number(bytes) || 0;
  return n > 0 ? sizeText(n, I18N.locale(), { step: 1000 }) : '';
}

function visibleItems() {
  const q = S.q.trim().toLowerCase();
  const favs = favorites();
  return S.library
    .map((it, i) => ({ it, i }))
    .filter(({ it }) => S.filter === 'all' || (S.filter === 'fav' ? favs.includes(it.id) : it.kind === S.filter))
    .filter(({ it }) => !q || String(it.name || '').toLowerCase().includes(q))
    .sort((a, b) => (Number(b.it.added) || 0) - (Number(a.it.added) || 0) || a.i - b.i)
    .map(({ it }) => it);
}

function placedCount(id) {
  let n = 0;
  for (const v of Object.values(assignments())) if (v === id) n++;
  return n;
}

function renderGrid() {
  const grid = $('grid');
  stopHover();
  grid.replaceChildren();
  const current = S.target === -1 ? undefined : assignments()[monitorKey(S.target)];
  const favs = favorites();
  for (const item of visibleItems()) {
    const kind = KIND[item.kind] || KIND.image;
    const isCurrent = current !== undefined && item.id === current;
    const fav = favs.includes(item.id);
    const placed = placedCount(item.id);
    const thumb = thumbBox(item, 'thumb');
    thumb.append(h('span', { class: 'kind' }, icon(kind.icon), tr(kind.label)));
    if (item.kind === 'video') thumb.append(h('span', { class: 'playhint', title: tr('Pasa el ratón para verlo en movimiento') }, icon('i-play')));
    if (placed > 0) thumb.append(h('span', { class: 'placed', text: placed === 1 ? tr('Puesto') : tr('En {n}', { n: placed }) }));
    thumb.append(h('button', {
      class: 'heart' + (fav ? ' on' : ''), title: fav ? tr('Quitar de favoritos') : tr('Añadir a favoritos'),
      onclick: (e) => { e.stopPropagation(); toggleFavorite(item.id); },
    }, icon('i-heart')));
    const main = isCurrent ? tr('Puesto') : S.target === -1 ? tr('Poner en todas') : tr('Poner fondo');
    thumb.append(h('div', { class: 'actions' },
      h('button', { class: 'btn primary set', onclick: (e) => { e.stopPropagation(); if (!isCurrent) setWallpaper(item.id); } }, main),
      h('button', { class: 'icon-btn full', title: tr('Ver a pantalla completa'), onclick: (e) => { e.stopPropagation(); openPreview(item.id); } }, icon('i-expand')),
      item.builtin ? null : h('button', { class: 'icon-btn del', title: tr('Borrar'), onclick: (e) => { e.stopPropagation(); deleteItem(item.id); } }, icon('i-trash'))));
    const name = h('span', { class: 'name', title: item.name || '', text: item.name || '' });
    if (!item.builtin) {
      name.classList.add('editable');
      name.addEventListener('click', (e) => { e.stopPropagation(); startRename(item, name); });
    }
    const card = h('div', { class: 'card' + (isCurrent ? ' current' : ''), 'data-id': item.id },
      thumb,
      h('div', { class: 'meta' }, name, h('span', { class: 'size', text: item.builtin ? tr('Incluido') : itemSize(item.size) })));
    // A click sets it, a double click previews it: the click waits a moment for a second one.
    let clickTimer = null;
    card.addEventListener('click', (e) => {
      if (e.target.closest('button, input, .name.editable') || isCurrent || e.detail > 1) return;
      clearTimeout(clickTimer);
      clickTimer = setTimeout(() => setWallpaper(item.id), 260);
    });
    card.addEventListener('dblclick', (e) => {
      clearTimeout(clickTimer);
      if (!e.target.closest('button, input, .name.editable')) openPreview(item.id);
    });
    if (item.kind === 'video') {
      card.addEventListener('mouseenter', () => startHover(card, item));
      card.addEventListener('mouseleave', () => stopHover(card));
    }
    grid.append(card);
  }
  $('empty').hidden = S.library.some((it) => !it.builtin);
}

// A muted looping preview over a video card while the pointer is on it.
let hover = null;
function startHover(card, item) {
  if (hover && hover.card === card) return;
  stopHover();
  const v = h('video', { class: 'hover-video', muted: true, loop: true, playsinline: true, preload: 'auto' });
  v.muted = true;
  v.addEventListener('playing', () => v.classList.add('in'), { once: true });
  v.src = assetUrl(item.src);
  card.querySelector('.thumb').append(v);
  hover = { card, v };
  v.play().catch(() => {});
}
function stopHover(card) {
  if (!hover || (card && hover.card !== card)) return;
  const { v } = hover;
  hover = null;
  try { v.pause(); } catch (e) { /* already gone */ }
  v.removeAttribute('src');
  v.load();
  v.remove();
}

function startRename(item, nameEl) {
  const input = h('input', { class: 'rename', type: 'text', maxlength: '60', spellcheck: 'false' });
  input.value = item.name || '';
  let done = false;
  const finish = async (save) => {
    if (done) return;
    done = true;
    const name = input.value.trim();
    if (save && name && name !== item.name) {
      try {
        await call('rename_item', { id: item.id, name });
        item.name = name.slice(0, 60);
      } catch (e) { /* toast shown */ }
    }
    repaintAll();
  };
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') finish(true);
    else if (e.key === 'Escape') { e.stopPropagation(); finish(false); }
  });
  input.addEventListener('blur', () => finish(true));
  input.addEventListener('click', (e) => e.stopPropagation());
  nameEl.replaceWith(input);
  input.focus();
  input.select();
}

function renderTarget() {
  const box = $('target');
  box.replaceChildren();
  if (S.monitors.length === 0) return;
  if (S.monitors.length < 2) {
    box.append(icon('i-monitor'), h('span', { class: 'target-one', text: screenLabel(S.monitors[0]) }));
    return;
  }
  box.append(h('span', { class: 'target-label', text: tr('Poner en') }));
  const chip = (label, value) => h('button', {
    class: 'chip' + (S.target === value ? ' active' : ''), 'data-target': String(value),
    onclick: () => { S.target = value; repaint('target', 'hero', 'grid'); },
  }, label);
  for (const m of S.monitors) box.append(chip(screenLabel(m), m.index));
  box.append(chip(tr('Todas'), -1));
}

function renderHero() {
  const hero = $('hero');
  hero.replaceChildren();
  const screen = S.target === -1 ? primaryIndex() : S.target;
  const id = assignments()[monitorKey(screen)];
  const item = id === undefined ? undefined : itemById(id);
  hero.classList.toggle('shown', !!item);
  if (!item) return;
  const bg = item.kind === 'image' && !item.builtin && item.src ? assetUrl(item.src) : thumbOf(item);
  const art = thumbBox(Object.assign({}, item, { thumb: null }), 'hero-art');
  if (bg) { art.replaceChildren(h('img', { src: bg, alt: '', draggable: 'false' })); }
  const st = statusOf(screen);
  const m = S.monitors.find((x) => x.index === screen);
  let line = tr('Ahora en tu escritorio');
  if (S.monitors.length >= 2 && m) line += ' · ' + screenLabel(m);
  hero.append(art, h('div', { class: 'hero-shade' }),
    h('div', { class: 'hero-body' },
      h('span', { class: 'hero-line', text: line }),
      h('strong', { class: 'hero-name', text: item.name || '' }),
      h('span', { class: 'status' }, h('span', { class: 'dot ' + dotClass(st) }), tr(st ? REASON[st.reason] || 'En vivo' : 'En vivo'))),
    h('div', { class: 'hero-buttons' },
      h('button', { class: 'btn', onclick: () => call('rotate_now').catch(() => {}) }, icon('i-next'), tr('Siguiente')),
      h('button', { class: 'btn', onclick: () => openPreview(item.id) }, icon('i-eye'), tr('Ver'))));
}

painter('target', renderTarget);
painter('hero', renderHero);
painter('grid', renderGrid);

export function bindLibrary() {
  for (const c of document.querySelectorAll('#chips .chip')) {
    c.addEventListener('click', () => {
      S.filter = c.dataset.filter;
      for (const o of document.querySelectorAll('#chips .chip')) o.classList.toggle('active', o === c);
      renderGrid();
    });
  }
  $('q').addEventListener('input', (e) => { S.q = e.target.value; renderGrid(); });
  $('btn-import').addEventListener('click', () => importFiles(false));
  $('btn-scene').addEventListener('click', () => importFiles(true));
}
