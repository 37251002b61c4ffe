// The start panel's application grid: the list from the core, the filter, the tiles with their
// icons loaded as they scroll near, and the selection. Names and keys come from outside and go in
// as text and attribute values only.
import { $, h, icon } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { tr } from '../lib/texts.js';

export const COLUMNS = 6;
const ICON_MARGIN = '120px';

export const S = {
  apps: [],        // [{ name, key }] from spot_apps
  loaded: false,
  shown: [],       // the apps that pass the filter, in list order
  sel: null,       // index into shown, or null
  icons: new Map(), // key -> image URL; '' while it loads or when there is none
};

const isEntry = (a) => a && typeof a.name === 'string' && typeof a.key === 'string';

let loading = null;

// Asks the core for the list once; a failed call leaves it empty, to be asked again next time.
export function loadApps() {
  if (S.loaded) return Promise.resolve();
  if (!loading) {
    loading = invoke('spot_apps').then((list) => {
      S.apps = Array.isArray(list) ? list.filter(isEntry) : [];
      S.loaded = true;
    }, (e) => console.error('spot_apps', e)).finally(() => { loading = null; });
  }
  return loading;
}

export const norm = (s) => String(s).trim().toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');

function paintIcon(tile, url) {
  const box = tile.querySelector('.ic');
  box.replaceChildren(url ? h('img', { src: url, alt: '', draggable: 'false' }) : icon('i-app', 'gen'));
}

const tilesOf = (key) => [...$('grid').querySelectorAll('.app')].filter((t) => t.dataset.key === key);

async function loadIcon(key) {
  if (S.icons.has(key)) {
    const url = S.icons.get(key);
    if (url) for (const t of tilesOf(key)) paintIcon(t, url);
    return;
  }
  S.icons.set(key, '');
  let url = '';
  try {
    const r = await invoke('dock_icon', { key, mac: true });
    if (typeof r === 'string') url = r;
  } catch (e) {
    // No icon: the tile keeps the generic symbol.
  }
  S.icons.set(key, url);
  if (url) for (const t of tilesOf(key)) paintIcon(t, url);
}

let observer = null;

function watchIcons(tiles) {
  if (observer) observer.disconnect();
  observer = new IntersectionObserver((entries) => {
    for (const e of entries) {
      if (!e.isIntersecting) continue;
      observer.unobserve(e.target);
      loadIcon(e.target.dataset.key);
    }
  }, { root: $('grid'), rootMargin: ICON_MARGIN });
  for (const t of tiles) observer.observe(t);
}

function tile(app, i) {
  const t = h('div', { class: 'app', 'data-i': i, 'data-key': app.key, title: app.name },
    h('div', { class: 'ic' }), h('span', { class: 'nm', text: app.name }));
  paintIcon(t, S.icons.get(app.key));
  return t;
}

// Marks the selected tile and scrolls it into view.
export function mark() {
  for (const t of $('grid').querySelectorAll('.app.on')) t.classList.remove('on');
  if (S.sel === null) return;
  const t = $('grid').querySelector(`.app[data-i="${S.sel}"]`);
  if (!t) return;
  t.classList.add('on');
  t.scrollIntoView({ block: 'nearest' });
}

export function draw() {
  const q = norm($('q').value);
  S.shown = q ? S.apps.filter((a) => norm(a.name).includes(q)) : S.apps.slice();
  $('sec').textContent = tr(q ? 'Resultados' : 'Todas las apps');
  const tiles = S.shown.map(tile);
  $('grid').replaceChildren(...(tiles.length ? tiles : [h('div', { class: 'empty', text: tr('No encontré ninguna app con ese nombre.') })]));
  S.sel = q && tiles.length ? 0 : null;
  mark();
  watchIcons(tiles);
}

// Moves the selection by `by` tiles, clamped to the shown ones; the first press only selects.
export function move(by) {
  if (!S.shown.length) return;
  S.sel = S.sel === null ? 0 : Math.min(S.shown.length - 1, Math.max(0, S.sel + by));
  mark();
}

export function open(i) {
  const app = S.shown[i];
  if (!app) return;
  invoke('start_open', { key: app.key }).catch((e) => console.error('start_open', e));
}
