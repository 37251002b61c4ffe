// The wallpaper colour for the taskbar, taken from the primary screen's wallpaper picture.
import { invoke, assetUrl } from '../lib/shell.js';
import { S, assignments, itemById, monitorKey, repaint } from './state.js';
import { cachedScene, smallPixels } from './pictures.js';

let lastColorSrc = '';

// A saturated colour weighs most; a picture without one gives its mean colour.
function colourOf(img) {
  const d = smallPixels(img, 48, 27);
  let wr = 0, wg = 0, wb = 0, wk = 0, pr = 0, pg = 0, pb = 0;
  const n = d.length / 4;
  for (let i = 0; i < d.length; i += 4) {
    const r = d[i] / 255, gg = d[i + 1] / 255, b = d[i + 2] / 255;
    const mx = Math.max(r, gg, b), mn = Math.min(r, gg, b);
    const l = (mx + mn) / 2;
    const s = mx === mn ? 0 : (mx - mn) / (1 - Math.abs(2 * l - 1));
    const k = s * s * (1 - Math.abs(l - 0.5) * 1.4);
    wr += r * k; wg += gg * k; wb += b * k; wk += k;
    pr += r; pg += gg; pb += b;
  }
  const [r, gg, b] = wk > 0.5 ? [wr / wk, wg / wk, wb / wk] : [pr / n, pg / n, pb / n];
  const hex = (x) => Math.round(Math.max(0, Math.min(1, x)) * 255).toString(16).padStart(2, '0');
  return '#' + hex(r) + hex(gg) + hex(b);
}

// The next updateWallColor derives the colour again even from the same picture.
export function forgetWallColor() { lastColorSrc = ''; }

export function updateWallColor() {
  const m = S.monitors.find((x) => x.primary) || S.monitors[0];
  if (!m) return Promise.resolve();
  const item = itemById(assignments()[monitorKey(m.index)]);
  if (!item) return Promise.resolve();
  const src = cachedScene(item) || (item.thumb ? assetUrl(item.thumb) : '') || (item.kind === 'image' && !item.builtin ? assetUrl(item.src) : '');
  if (!src || src === lastColorSrc) return Promise.resolve();
  return new Promise((resolve) => {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.onload = () => {
      try {
        const colour = colourOf(img);
        lastColorSrc = src;
        S.config.taskbarColor = colour;
        repaint('settings');
        invoke('taskbar_color', { color: colour }).catch(() => {});
      } catch (e) { /* unreadable: everything stays */ }
      resolve();
    };
    img.onerror = () => resolve();
    img.src = src;
  });
}
