// The wallpaper window of one monitor: plays the video, image or scene the core assigns, plays or
// pauses when the core says so, and hosts the desktop widgets on the primary monitor.
import { shell, invoke, listen, assetUrl, SCENE_SANDBOX } from './lib/shell.js';
import { onLanguage } from './lib/texts.js';
import { holdScene } from './scene_hold.js';
import Widgets from './widgets.js';

const stage = document.getElementById('stage');
const FADE_MS = 650;

const S = {
  label: shell ? shell.label : '',
  item: null,
  playing: false,
  cfg: { sound: false, volume: 0.5, fit: 'cover', sceneFps: 30 },
  el: null,
  primary: false,
};

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function widgets(fn) {
  try {
    if (fn === 'config') Widgets.config(S.cfg, S.primary);
    else Widgets[fn]();
  } catch (e) {
    console.error(e);
  }
}

// The address of an item's file: a built-in scene is a page beside this one; a user's file is
// read through the asset protocol.
function srcOf(item) {
  const src = String(item.src || '');
  return item.builtin === true ? src : assetUrl(src);
}

function applySettings() {
  const el = S.el;
  if (!el) return;
  if (el.tagName === 'VIDEO') {
    el.muted = S.cfg.sound !== true;
    const v = Number(S.cfg.volume);
    el.volume = Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0.5;
  }
  if (el.tagName === 'VIDEO' || el.tagName === 'IMG') el.style.objectFit = typeof S.cfg.fit === 'string' && S.cfg.fit ? S.cfg.fit : 'cover';
}

function sync() {
  const el = S.el;
  if (!el) return;
  if (el.tagName === 'VIDEO') {
    if (S.playing) {
      const p = el.play();
      if (p && p.catch) p.catch(() => {});
    } else {
      el.pause();
    }
  } else if (el.tagName === 'IFRAME') {
    try {
      el.contentWindow.postMessage({ tovask: S.playing ? 'play' : 'pause', fps: S.cfg.sceneFps }, '*');
    } catch (e) { /* the frame is not ready */ }
    // A user's scene may not listen: its frame is held still as well.
    if (S.item.builtin !== true) holdScene(el, S.playing);
  }
}

// Tells the core that the video this window shows would not play; it tells the person in the
// main window and has a playable copy made. An element that was replaced meanwhile says nothing.
function reportUnplayable(v, item) {
  if (S.el !== v || item.builtin === true) return;
  invoke('wall_video_failed', { id: String(item.id || '') }).catch(() => {});
}

function build(item) {
  const src = srcOf(item);
  if (item.kind === 'video') {
    const v = document.createElement('video');
    v.loop = true;
    v.playsInline = true;
    v.preload = 'auto';
    v.disablePictureInPicture = true;
    v.muted = true;
    v.addEventListener('loadeddata', () => v.classList.add('on'), { once: true });
    v.addEventListener('error', () => reportUnplayable(v, item), { once: true });
    v.src = src;
    return v;
  }
  if (item.kind === 'image') {
    const img = document.createElement('img');
    img.decoding = 'async';
    img.alt = '';
    img.addEventListener('load', () => img.classList.add('on'), { once: true });
    img.src = src;
    return img;
  }
  const f = document.createElement('iframe');
  f.allow = 'autoplay';
  // A user's scene runs sandboxed: the shell sends the frame on to the scene's own origin, which
  // reaches only the scene's folder, neither this page nor the shell.
  if (item.builtin !== true) f.setAttribute('sandbox', SCENE_SANDBOX);
  f.addEventListener('load', () => {
    f.classList.add('on');
    if (S.el === f) sync();
  });
  f.src = src;
  return f;
}

function render() {
  const old = S.el;
  S.el = null;
  if (!S.item) {
    stage.replaceChildren();
    return;
  }
  const el = build(S.item);
  S.el = el;
  applySettings();
  stage.append(el);
  if (old) {
    setTimeout(() => {
      if (old.tagName === 'VIDEO') {
        old.pause();
        old.removeAttribute('src');
        old.load();
      }
      old.remove();
    }, FADE_MS);
  }
  sync();
}

async function start() {
  if (!shell) return;
  const mine = (p) => isObject(p) && p.label === S.label;
  await Promise.all([
    listen('tovask:load', (load) => {
      if (!mine(load)) return;
      S.item = isObject(load.item) ? load.item : null;
      render();
    }),
    listen('tovask:state', (state) => {
      if (!mine(state)) return;
      S.playing = state.playing === true;
      sync();
    }),
    listen('tovask:config', (cfg) => {
      if (!isObject(cfg)) return;
      S.cfg = cfg;
      applySettings();
      sync();
      widgets('config');
    }),
  ]);
  let init = null;
  try {
    init = await invoke('wall_ready', { label: S.label });
  } catch (e) {
    console.error('wall_ready:', e);
  }
  if (isObject(init)) {
    S.item = isObject(init.item) ? init.item : null;
    S.playing = init.playing === true;
    if (isObject(init.config)) S.cfg = init.config;
    S.primary = init.primary === true;
  }
  render();
  widgets('config');
}

// A new language redraws the widgets only; the wallpaper goes on without a cut.
onLanguage(() => widgets('relang'));

// A handle for the page tests and the console.
window.QuillbeamWall = { state: () => ({ label: S.label, item: S.item, playing: S.playing, primary: S.primary, cfg: S.cfg }) };
start();
