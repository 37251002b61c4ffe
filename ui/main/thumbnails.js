// Thumbnails the library lacks: a video's from the core or, failing that, from a frame the page
// draws itself; a built-in scene's captured from the scene page and kept in the page's cache.
import { h } from '../lib/dom.js';
import { invoke, assetUrl } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { toast } from '../lib/toast.js';
import { S, itemById, repaint } from './state.js';
import { cachedScene, smallPixels, storeSceneThumb } from './pictures.js';
import { updateWallColor } from './colour.js';

function mergeItem(updated) {
  if (!updated || typeof updated !== 'object') return;
  const own = itemById(updated.id);
  if (own) Object.assign(own, updated);
}

function loadVideo(src, cors) {
  return new Promise((resolve, reject) => {
    const v = document.createElement('video');
    v.muted = true;
    v.preload = 'auto';
    if (cors) v.crossOrigin = 'anonymous';
    const timer = setTimeout(() => { cleanup(); reject(new Error('timeout')); }, 15000);
    const cleanup = () => { clearTimeout(timer); v.onloadedmetadata = v.onseeked = v.onerror = null; };
    v.onerror = () => { cleanup(); reject(new Error('load')); release(v); };
    v.onloadedmetadata = () => {
      const d = Number.isFinite(v.duration) && v.duration > 0 ? v.duration : 2;
      v.currentTime = Math.min(1.5, d / 3);
    };
    v.onseeked = () => { cleanup(); resolve(v); };
    v.src = src;
  });
}

function release(v) {
  try { v.pause(); } catch (e) { /* nothing */ }
  v.removeAttribute('src');
  v.load();
}

function isBlack(canvas) {
  const d = smallPixels(canvas, 16, 9);
  let sum = 0;
  for (let i = 0; i < d.length; i += 4) sum += (d[i] + d[i + 1] + d[i + 2]) / 3;
  return sum / (16 * 9) < 8;
}

export async function makeThumb(item) {
  try {
    const updated = await invoke('native_thumb', { id: item.id });
    mergeItem(updated);
    repaint('grid', 'screens');
    return;
  } catch (e) { /* make one in the page */ }
  let v = null;
  try {
    try { v = await loadVideo(assetUrl(item.src), true); } catch (e) { v = await loadVideo(assetUrl(item.src), false); }
  } catch (e) {
    toast(tr('“{name}” no se puede reproducir. Usa MP4 (H.264/H.265) o WebM.', { name: item.name || '' }), true);
    return;
  }
  try {
    const w = 640;
    const ratio = v.videoWidth > 0 && v.videoHeight > 0 ? v.videoHeight / v.videoWidth : 9 / 16;
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = Math.round(w * ratio);
    canvas.getContext('2d').drawImage(v, 0, 0, canvas.width, canvas.height);
    if (!isBlack(canvas)) {
      const updated = await invoke('save_thumb', { id: item.id, data: canvas.toDataURL('image/jpeg', 0.82) });
      mergeItem(updated);
      repaint('grid', 'screens');
    }
  } catch (e) { /* kept as a gradient */ } finally {
    release(v);
  }
}

function captureScene(item) {
  return new Promise((resolve) => {
    const frame = h('iframe', { class: 'capture-frame', src: item.src + (item.src.includes('?') ? '&' : '?') + 'thumb=1', 'aria-hidden': 'true', tabindex: '-1' });
    let finished = false;
    const done = () => {
      if (finished) return;
      finished = true;
      clearTimeout(limit);
      frame.remove();
      resolve();
    };
    const limit = setTimeout(done, 6000);
    frame.addEventListener('load', () => {
      setTimeout(() => {
        try {
          const src = frame.contentDocument && frame.contentDocument.querySelector('canvas');
          if (src) {
            const c = document.createElement('canvas');
            c.width = 640;
            c.height = 360;
            c.getContext('2d').drawImage(src, 0, 0, 640, 360);
            storeSceneThumb(item.id, c.toDataURL('image/jpeg', 0.82));
            repaint('grid', 'screens', 'hero');
            updateWallColor();
          }
        } catch (e) { /* the gradient stays */ }
        done();
      }, 1600);
    }, { once: true });
    document.body.append(frame);
  });
}

export async function makeMissingThumbs() {
  for (const it of S.library.slice()) if (it.kind === 'video' && !it.thumb && !it.builtin) await makeThumb(it);
  for (const it of S.library.slice()) if (it.builtin && it.kind === 'scene' && !cachedScene(it)) await captureScene(it);
}
