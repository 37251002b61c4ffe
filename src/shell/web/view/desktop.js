// The desktop view: the sim's screen drawn from the scenes the web shell pushes, with the
// native UI stand-ins, a file browser and the sim controls.

import { Link } from './link.js';
import { Viewport, virtualBounds, layout, primaryMonitor, normalise } from './geometry.js';
import { ScreenLayer } from './screen.js';
import { setClockLanguage } from './taskbar.js';
import { Tray } from './tray.js';
import { Pointer } from './pointer.js';
import { DialogLayer } from './dialogs.js';
import { FileList } from './files.js';
import { DropOverlay } from './drop.js';
import { Controls } from './controls.js';
import { icon } from './icons.js';

const $ = (id) => document.getElementById(id);

const link = new Link(document.baseURI);
const vp = new Viewport($('stage'), $('sizer'), $('surface'));
let scene = null;
let lay = { byHwnd: new Map(), info: new Map() };
let renders = 0;
let resolveReady;
const ready = new Promise((r) => { resolveReady = r; });
const renderWaiters = [];

// ---- status line
let toastTimer = 0;
function setStatus(text) {
  const t = $('toast');
  t.textContent = text;
  t.hidden = !text;
  clearTimeout(toastTimer);
  if (text) toastTimer = setTimeout(() => { t.hidden = true; }, 4000);
}

// ---- pieces
const overlay = $('overlay');
const tray = new Tray(link, overlay);
const dialogs = new DialogLayer(link, $('dialogs'));
const controls = new Controls(link, $('controls-body'), $('controls-status'));

const pointer = new Pointer(link, {
  toScreen: (cx, cy) => vp.toScreen(cx, cy),
  monitors: () => (scene ? scene.sim.monitors || [] : []),
  inScreen: (t) => !!(t && t.closest && t.closest('#stage, #overlay')),
  windowOfElement: (t) => {
    const el = t && t.closest ? t.closest('[data-hwnd]') : null;
    return el ? el.dataset.hwnd : '';
  },
  frameHwnd: (f) => f.dataset.windowHwnd || '',
  isMaximized: (hwnd) => { const w = lay.byHwnd.get(hwnd); return !!(w && w.maximized); },
  windowRect: (hwnd) => { const w = lay.byHwnd.get(hwnd); return w ? w.rect : null; },
});

function control(op, args) {
  return link.control(op, args).catch((e) => setStatus(`${op}: ${e.message}`));
}

// Each desktop file's picture, fetched again only when its source changes.
const desktopPictures = new Map(); // name and public flag -> { picture, reply }

const screen = new ScreenLayer(vp, $('windows'), $('sizer'), {
  desktopIcon: (f, size) => {
    const key = JSON.stringify([f.name, f.public]);
    let known = desktopPictures.get(key);
    if (!known || known.picture !== f.picture) {
      known = { picture: f.picture, reply: link.control('desktop_icon', { name: f.name, public: f.public, size }) };
      known.reply.catch(() => { if (desktopPictures.get(key) === known) desktopPictures.delete(key); });
      desktopPictures.set(key, known);
    }
    return known.reply;
  },
  onIframe: (f) => {
    f.addEventListener('load', () => pointer.attachFrame(f));
  },
  onWindowButton: (hwnd, action) => {
    const w = lay.byHwnd.get(hwnd);
    if (action === 'minimize') control('minimize', { hwnd });
    else if (action === 'maximize') control(w && w.maximized ? 'restore' : 'maximize', { hwnd });
    else if (action === 'close') control('close', { hwnd });
  },
  taskbar: {
    onStart: () => {},
    mountTray: (slot) => tray.mount(slot),
    onTask: (w) => {
      const hwnd = w.hwnd;
      if (w.minimized) {
        control('restore', { hwnd });
        control('activate', { hwnd });
      } else if (scene && scene.sim.foreground === hwnd) {
        control('minimize', { hwnd });
      } else {
        control('activate', { hwnd });
      }
    },
  },
});

const drop = new DropOverlay(link, $('drop-overlay'), {
  toScreen: (cx, cy) => vp.toScreen(cx, cy),
  scene: () => scene,
  layout: () => lay,
  frame: (label) => screen.frame(label),
  setStatus,
  dragAt: (x, y) => pointer.dragFilesAt(x, y),
  dragEnd: () => pointer.dragFilesEnd(),
});

// A pressed application window becomes the one the sim controls act on.
document.addEventListener('mousedown', (e) => {
  const el = e.target && e.target.closest ? e.target.closest('.w-app[data-hwnd]') : null;
  if (el) controls.select(el.dataset.hwnd);
}, true);

// ---- file browser panel
const fileList = new FileList({
  link, draggable: true, multiple: true,
  onDragStart: (paths) => drop.begin(paths),
  onDragEnd: () => drop.end(),
});
$('files-body').append(fileList.el);

// ---- rail
$('btn-files').append(icon('files'));
$('btn-controls').append(icon('controls'));
function togglePanel(name) {
  const panel = document.querySelector(`[data-panel="${name}"]`);
  const btn = document.querySelector(`[data-tool="${name}"]`);
  panel.hidden = !panel.hidden;
  btn.setAttribute('aria-pressed', String(!panel.hidden));
  if (name === 'files' && !panel.hidden) fileList.reload();
}
for (const b of document.querySelectorAll('[data-tool]')) b.addEventListener('click', () => togglePanel(b.dataset.tool));
function setZoom(mode) {
  vp.setMode(mode);
  for (const b of document.querySelectorAll('[data-zoom]')) {
    b.setAttribute('aria-pressed', String(b.dataset.zoom === String(vp.mode)));
  }
}
for (const b of document.querySelectorAll('[data-zoom]')) b.addEventListener('click', () => setZoom(b.dataset.zoom));
vp.onChange(() => {
  if (scene) screen.render(scene, lay);
  $('zoom-readout').textContent = Math.round(vp.zoom * 100) + ' %';
  placeDialogs();
});

link.onState((on) => {
  const c = $('conn');
  c.dataset.connected = String(on);
  c.title = on ? 'Connected to the shell' : 'Disconnected: reconnecting…';
});

// Dialogs sit centred on the visible part of the primary monitor, at their own size whatever
// the zoom.
function placeDialogs() {
  const d = $('dialogs');
  const pm = scene && primaryMonitor(scene.sim.monitors);
  if (!pm) return;
  const a = vp.fromScreen(pm.rect.left, pm.rect.top);
  const b = vp.fromScreen(pm.rect.right, pm.rect.bottom);
  const st = $('stage').getBoundingClientRect();
  let left = Math.max(a.x, st.left);
  let top = Math.max(a.y, st.top);
  let right = Math.min(b.x, st.right);
  let bottom = Math.min(b.y, st.bottom);
  if (right - left < 200 || bottom - top < 150) ({ left, top, right, bottom } = st);
  Object.assign(d.style, { left: left + 'px', top: top + 'px', width: right - left + 'px', height: bottom - top + 'px' });
}
$('stage').addEventListener('scroll', placeDialogs);

// ---- scenes
function render(next) {
  if (!next || !next.sim) return;
  scene = normalise(next);
  const sim = scene.sim;
  lay = layout(sim);
  vp.setBounds(virtualBounds(sim.monitors));
  setClockLanguage(sim.language);
  screen.render(scene, lay);
  tray.update(scene.tray);
  dialogs.render(scene.dialogs);
  controls.update(scene);
  placeDialogs();
  renders++;
  document.body.dataset.renders = String(renders);
  if (renders === 1) {
    fileList.load(null);
    resolveReady();
  }
  for (let i = renderWaiters.length - 1; i >= 0; i--) {
    const w = renderWaiters[i];
    let ok = false;
    try { ok = w.pred(scene); } catch (e) { ok = false; }
    if (ok) { renderWaiters.splice(i, 1); w.resolve(scene); }
  }
}
link.onScene(render);
link.connect();

// For people poking at the view from the console, and for tests.
window.__VIEW__ = {
  get scene() { return scene; },
  get zoom() { return vp.zoom; },
  get renders() { return renders; },
  ready,
  toScreen: (clientX, clientY) => vp.toScreen(clientX, clientY),
  fromScreen: (x, y) => vp.fromScreen(x, y),
  setZoom,
  frame: (label) => screen.frame(label),
  // Resolves with the first drawn scene for which pred(scene) holds.
  until: (pred) => new Promise((resolve) => {
    if (scene && pred(scene)) resolve(scene);
    else renderWaiters.push({ pred, resolve });
  }),
};
