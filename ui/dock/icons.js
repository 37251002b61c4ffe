// The items' icons: the start and search drawings, pictures of the core by item key and look
// (cached for the page's life), and a letter tile while a picture is missing.
import { h, svg } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';

const TILE = 'M50 9C82 9 91 18 91 50S82 91 50 91 9 82 9 50 18 9 50 9Z';
const GRID = ['#ff6b6b', '#ffb84d', '#ffe25e', '#5ee28a', '#4dd2ff', '#5e8bff', '#b07bff', '#ff7bd5', '#f2f2f2'];
const RETRY_MS = 4000;
const RETRIES = 8;

let gradients = 0;

function drawing(tile, ...kids) {
  const box = svg('svg', { viewBox: '0 0 100 100', class: 'draw' });
  if (tile) {
    const id = 'dg' + ++gradients;
    box.append(
      svg('defs', null, svg('linearGradient', { id, x1: 0, y1: 0, x2: 0, y2: 1 },
        svg('stop', { offset: 0, 'stop-color': tile[0] }), svg('stop', { offset: 1, 'stop-color': tile[1] }))),
      svg('path', { d: TILE, fill: `url(#${id})` }));
  }
  box.append(...kids);
  return box;
}

function startDrawing(mac) {
  const side = mac ? 15 : 22;
  const gap = mac ? 6 : 8;
  const first = (100 - 3 * side - 2 * gap) / 2;
  const squares = GRID.map((fill, i) => svg('rect', {
    x: first + (i % 3) * (side + gap), y: first + Math.floor(i / 3) * (side + gap),
    width: side, height: side, rx: side * 0.32, fill,
  }));
  return drawing(mac && ['#3a3f52', '#14161f'], ...squares);
}

function searchDrawing(mac) {
  const line = { fill: 'none', stroke: '#fff', 'stroke-width': 7, 'stroke-linecap': 'round' };
  return drawing(mac && ['#4a90f0', '#2257c9'],
    svg('circle', { cx: 46, cy: 46, r: 17, ...line }), svg('line', { x1: 59, y1: 59, x2: 73, y2: 73, ...line }));
}

// The text a letter tile is made from: the last path component of the name (else the key),
// without ".exe".
function tileText(item) {
  const t = (item.name || item.key).replace(/\.exe$/i, '');
  return t.split(/[\\/]/).filter(Boolean).pop() || t;
}

export function letterTile(item) {
  const text = tileText(item);
  let hue = 7;
  for (const ch of text) hue = (hue * 31 + ch.charCodeAt(0)) % 360;
  const first = ([...text][0] || '').toUpperCase().replace(/[<>&]/g, '?');
  return drawing(null,
    svg('rect', { x: 6, y: 6, width: 88, height: 88, rx: 22, fill: `hsl(${hue}, 45%, 42%)` }),
    svg('text', { x: 50, y: 50, 'text-anchor': 'middle', 'dominant-baseline': 'central', fill: '#fff', 'font-weight': 700, 'font-size': 52 }, document.createTextNode(first)));
}

const cache = new Map();
const picture = (url) => h('img', { src: url, alt: '', draggable: 'false' });

// Fills the icon box `box` of `item` in the given look. A missing picture shows the letter tile
// and is asked for again a few times while the box stays in the page.
export function loadIcon(box, item, mac) {
  if (item.kind === 'start') return box.replaceChildren(startDrawing(mac));
  if (item.kind === 'search') return box.replaceChildren(searchDrawing(mac));
  const id = (mac ? '1' : '0') + '|' + item.key;
  const token = {};
  box.loading = token;
  if (cache.has(id)) return box.replaceChildren(picture(cache.get(id)));
  box.replaceChildren();
  let tries = 0;
  const ask = () => {
    invoke('dock_icon', { key: item.key, mac }).then((url) => {
      if (typeof url !== 'string' || !url.startsWith('data:image/')) throw new Error('sin icono');
      cache.set(id, url);
      if (box.loading === token) box.replaceChildren(picture(url));
    }).catch((e) => {
      console.error('dock_icon', item.key, e);
      if (box.loading !== token) return;
      box.replaceChildren(letterTile(item));
      if (box.isConnected && tries++ < RETRIES) setTimeout(ask, RETRY_MS);
    });
  };
  ask();
}
