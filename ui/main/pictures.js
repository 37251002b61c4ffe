// The pictures that stand for library items: the cache of built-in scene captures, thumbnail
// files, and a gradient with the kind's icon when there is neither.
import { h, icon } from '../lib/dom.js';
import { assetUrl } from '../lib/shell.js';
import { KIND } from './state.js';

const THUMBS_KEY = 'tovask-scene-thumbs-v3';
const DEFAULT_ACCENT = 'linear-gradient(135deg, #22243a, #3b2f6b 60%, #1b6b75)';

let sceneThumbs = {};

export function readSceneThumbs() {
  try {
    const v = JSON.parse(localStorage.getItem(THUMBS_KEY) || '{}');
    sceneThumbs = v && typeof v === 'object' && !Array.isArray(v) ? v : {};
  } catch (e) { sceneThumbs = {}; }
}

export function storeSceneThumb(id, dataUrl) {
  sceneThumbs[id] = dataUrl;
  try { localStorage.setItem(THUMBS_KEY, JSON.stringify(sceneThumbs)); } catch (e) { /* memory only */ }
}

export const cachedScene = (item) =>
  item.builtin && typeof sceneThumbs[item.id] === 'string' && sceneThumbs[item.id].startsWith('data:image/')
    ? sceneThumbs[item.id] : '';

// The picture that stands for an item: the cached scene capture, its thumbnail file or, for an
// image, the image itself.
export function thumbOf(item) {
  const cached = cachedScene(item);
  if (cached) return cached;
  if (item.thumb) return assetUrl(item.thumb);
  if (item.kind === 'image' && item.src && !item.builtin) return assetUrl(item.src);
  return '';
}

export function thumbBox(item, cls) {
  const src = thumbOf(item);
  const box = h('div', { class: cls });
  if (src) {
    box.append(h('img', { src, loading: 'lazy', alt: '', draggable: 'false' }));
  } else {
    box.style.background = /^[-a-z0-9#(),.%\s]+$/i.test(item.accent || '') ? item.accent : DEFAULT_ACCENT;
    box.append(icon((KIND[item.kind] || KIND.image).icon, 'thumb-icon'));
  }
  return box;
}

// The pixels of a picture drawn down to w x h.
export function smallPixels(src, w, h) {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  const g = c.getContext('2d');
  g.drawImage(src, 0, 0, w, h);
  return g.getImageData(0, 0, w, h).data;
}
