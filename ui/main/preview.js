// The full-window preview of one library item.
import { $, h } from '../lib/dom.js';
import { assetUrl, SCENE_SANDBOX } from '../lib/shell.js';
import { itemById } from './state.js';
import { setWallpaper } from './wallpapers.js';

let previewId = null;

export function openPreview(id) {
  const item = itemById(id);
  if (!item) return;
  previewId = id;
  const stage = $('preview-stage');
  stage.replaceChildren();
  if (item.kind === 'video') {
    const v = h('video', { autoplay: true, loop: true, muted: true, playsinline: true });
    v.muted = true;
    v.src = assetUrl(item.src);
    stage.append(v);
    v.play().catch(() => {});
  } else if (item.kind === 'image') {
    stage.append(h('img', { src: item.builtin ? item.src : assetUrl(item.src), alt: '' }));
  } else {
    const src = item.builtin ? item.src : assetUrl(item.src);
    stage.append(h('iframe', { src, sandbox: item.builtin ? null : SCENE_SANDBOX, title: item.name || '' }));
  }
  $('preview-name').textContent = item.name || '';
  $('preview').hidden = false;
}

export function closePreview() {
  const stage = $('preview-stage');
  for (const v of stage.querySelectorAll('video')) { v.pause(); v.removeAttribute('src'); v.load(); }
  stage.replaceChildren();
  $('preview').hidden = true;
  previewId = null;
}

export function bindPreview() {
  $('preview-close').addEventListener('click', closePreview);
  $('preview-set').addEventListener('click', () => { const id = previewId; closePreview(); if (id) setWallpaper(id); });
}
