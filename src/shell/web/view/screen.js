// The simulated screen: monitors, the desktop chain, application windows and the shell's own
// windows as iframes, every window at its screen rectangle with its paint order as z-index.
// Elements are kept per window and only restyled, never reordered: moving an iframe in the
// document would reload its page.

import { h, setStyle, setText, toggleClass, setData, clear } from './dom.js';
import { icon, fileIcon, appBadge, drawRgba } from './icons.js';
import { Taskbar } from './taskbar.js';
import { primaryMonitor, width, height } from './geometry.js';

// Icon cells in screen pixels at --ui 1; the stylesheet lays them out and scales them with --ui.
const ICON_CELL_HEIGHT = 100;
// The size the shell is asked to draw a shortcut's picture at.
const SHORTCUT_PICTURE = 48;

export class ScreenLayer {
  // hooks: { onWindowButton(hwnd, action), onIframe(iframe), desktopIcon(file, size) -> picture, taskbar: {...} }
  // labels: an unscaled layer over the surface for the monitors' names
  constructor(viewport, layer, labels, hooks) {
    this.vp = viewport;
    this.layer = layer;
    this.labels = labels;
    this.hooks = hooks;
    this.monitorLayer = h('div', { class: 'monitors' });
    layer.append(this.monitorLayer);
    this.monitors = new Map(); // key -> { el, label, m }
    this.monitorList = [];
    viewport.onChange(() => this.placeLabels());
    this.elements = new Map(); // hwnd -> { el, role, update }
    this.frames = new Map();   // label -> iframe
    this.taskbars = new Map(); // hwnd -> Taskbar
  }

  render(scene, lay) {
    const sim = scene.sim || {};
    this.monitorList = sim.monitors || [];
    this.renderMonitors(sim.monitors || []);
    const own = new Map((scene.windows || []).map((w) => [w.hwnd, w]));
    const seen = new Set();
    const seenLabels = new Set();
    const wins = sim.windows || [];
    const folderView = wins.some((w) => w.role === 'folderview');
    wins.forEach((w, i) => {
      const li = lay.info.get(w.hwnd);
      if (w.role === 'own') {
        const o = own.get(w.hwnd);
        if (!o) return;
        seenLabels.add(o.label);
        this.renderFrame(w, o, li, i + 1, behindIcons(w, lay));
        return;
      }
      seen.add(w.hwnd);
      let entry = this.elements.get(w.hwnd);
      if (!entry || entry.role !== w.role) {
        if (entry) this.removeEntry(w.hwnd, entry);
        entry = this.create(w);
        this.elements.set(w.hwnd, entry);
        this.layer.append(entry.el);
      }
      this.place(entry.el, w, li, i + 1, w.role === 'app' && w.frame ? w.frame : w.rect);
      entry.update(w, scene, { folderView });
    });
    for (const [hwnd, entry] of this.elements) if (!seen.has(hwnd)) this.removeEntry(hwnd, entry);
    // A label that left the scene is a destroyed window; its page is gone with it.
    for (const [label, f] of this.frames) {
      if (!seenLabels.has(label) && !(scene.windows || []).some((o) => o.label === label)) {
        f.remove();
        this.frames.delete(label);
      } else if (!seenLabels.has(label)) {
        setStyle(f, { display: 'none' });
      }
    }
  }

  removeEntry(hwnd, entry) {
    entry.el.remove();
    this.elements.delete(hwnd);
    this.taskbars.delete(hwnd);
  }

  renderMonitors(monitors) {
    const keep = new Set();
    for (const m of monitors) {
      const key = String(m.handle ?? m.index);
      keep.add(key);
      let mon = this.monitors.get(key);
      if (!mon) {
        mon = { el: h('div', { class: 'monitor' }), label: h('div', { class: 'monitor-name' }), m };
        this.monitors.set(key, mon);
        this.monitorLayer.append(mon.el);
        this.labels.append(mon.label);
      }
      mon.m = m;
      const r = this.vp.local(m.rect);
      setStyle(mon.el, { left: r.left + 'px', top: r.top + 'px', width: r.width + 'px', height: r.height + 'px' });
      setData(mon.el, 'monitor', m.index ?? key);
      toggleClass(mon.el, 'primary', m.primary);
      setText(mon.label, `${m.name || 'Display ' + ((m.index ?? 0) + 1)}  ${r.width} × ${r.height}` +
        (m.scale && m.scale !== 1 ? `  ${Math.round(m.scale * 100)} %` : '') + (m.primary ? '  primary' : ''));
    }
    for (const [key, mon] of this.monitors) {
      if (!keep.has(key)) { mon.el.remove(); mon.label.remove(); this.monitors.delete(key); }
    }
    this.placeLabels();
  }

  placeLabels() {
    for (const [, mon] of this.monitors) {
      const r = this.vp.local(mon.m.rect);
      setStyle(mon.label, { left: r.left * this.vp.zoom + 'px', width: r.width * this.vp.zoom + 'px' });
    }
  }

  place(el, w, li, z, rect) {
    const shown = !!(li && li.shown);
    if (!shown) { setStyle(el, { display: 'none' }); return; }
    const r = this.vp.local(rect);
    const style = {
      display: '', left: r.left + 'px', top: r.top + 'px', width: r.width + 'px', height: r.height + 'px',
      zIndex: String(z), opacity: w.alpha === undefined || w.alpha === null ? '' : String(w.alpha / 255),
      clipPath: clipInset(rect, li.clip),
    };
    setStyle(el, style);
    toggleClass(el, 'click-through', w.clickThrough);
  }

  create(w) {
    switch (w.role) {
      case 'progman': return this.createProgman(w);
      case 'workerw': return simple(w, 'w-worker');
      case 'defview':
      case 'folderview': return this.createIcons(w);
      case 'taskbar': return this.createTaskbar(w);
      case 'app': return this.createApp(w);
      default: return simple(w, 'w-other');
    }
  }

  createProgman(w) {
    const el = h('div', { class: 'win w-progman', dataset: { role: 'progman' } });
    const update = (win, scene) => {
      const ms = scene.sim.monitors || [];
      while (el.children.length > ms.length) el.lastChild.remove();
      while (el.children.length < ms.length) el.append(h('div', { class: 'wallpaper' }));
      ms.forEach((m, i) => {
        const r = { left: m.rect.left - win.rect.left, top: m.rect.top - win.rect.top };
        setStyle(el.children[i], {
          left: r.left + 'px', top: r.top + 'px', width: width(m.rect) + 'px', height: height(m.rect) + 'px',
        });
      });
    };
    return { el, role: w.role, update };
  }

  // The desktop icons: a column-first grid at the left of the primary monitor's work area.
  createIcons(w) {
    const el = h('div', { class: 'win w-icons', dataset: { role: w.role } });
    let key = '';
    const update = (win, scene, ctx) => {
      // With a folder view present the icons live there; its DefView parent stays transparent.
      const draws = win.role === 'folderview' || !ctx.folderView;
      const files = draws ? desktopFiles(scene.sim) : [];
      const pm = primaryMonitor(scene.sim.monitors);
      const work = pm ? pm.work || pm.rect : win.rect;
      const next = JSON.stringify([files, work, win.rect, this.layer.parentNode.style.getPropertyValue('--ui')]);
      if (next === key) return;
      key = next;
      clear(el);
      const ui = Number(this.layer.parentNode.style.getPropertyValue('--ui')) || 1;
      const rows = Math.max(1, Math.floor(height(work) / (ICON_CELL_HEIGHT * ui)));
      el.style.setProperty('--work-left', work.left - win.rect.left + 'px');
      el.style.setProperty('--work-top', work.top - win.rect.top + 'px');
      files.forEach((f, i) => {
        const item = h('div', {
          class: 'desk-icon', title: f.name, tabindex: '-1',
          dataset: { desktopFile: f.name },
        }, f.picture ? this.shortcutPicture(f) : fileIcon(f.name, f.dir),
        h('span', { class: 'desk-label', text: displayName(f.name, scene.sim) }));
        item.style.setProperty('--col', String(Math.floor(i / rows)));
        item.style.setProperty('--row', String(i % rows));
        item.addEventListener('mousedown', () => {
          for (const o of el.querySelectorAll('.desk-icon.selected')) o.classList.remove('selected');
          item.classList.add('selected');
        });
        el.append(item);
      });
    };
    return { el, role: w.role, update };
  }

  // A shortcut shows the picture the shell draws for it, the plain file icon until it arrives.
  shortcutPicture(f) {
    const slot = h('span', { class: 'desk-picture' }, fileIcon(f.name, false));
    this.hooks.desktopIcon(f, SHORTCUT_PICTURE).then((v) => {
      const canvas = h('canvas', { class: 'icon', dataset: { picture: f.picture } });
      if (v && drawRgba(canvas, v)) slot.replaceChildren(canvas);
    }, () => {});
    return slot;
  }

  createTaskbar(w) {
    const tb = new Taskbar(w.hwnd, this.hooks.taskbar);
    this.taskbars.set(w.hwnd, tb);
    return { el: tb.el, role: w.role, update: (win, scene) => tb.update(win, scene) };
  }

  createApp(w) {
    const title = h('span', { class: 'app-title-text' });
    const badgeSlot = h('span', { class: 'app-icon' });
    const btn = (action, label) => h('button', {
      class: 'app-btn app-btn-' + action, type: 'button', 'aria-label': label, title: label,
      dataset: { action },
      onclick: (e) => { e.stopPropagation(); this.hooks.onWindowButton(el.dataset.hwnd, action, el); },
    }, icon(action === 'maximize' ? 'maximize' : action));
    const maxBtn = btn('maximize', 'Maximize');
    const bar = h('div', { class: 'app-titlebar', dataset: { dragHwnd: String(w.hwnd) } },
      badgeSlot, title, h('div', { class: 'app-buttons' }, btn('minimize', 'Minimize'), maxBtn, btn('close', 'Close')));
    const cls = h('div', { class: 'app-class' });
    const exe = h('div', { class: 'app-exe' });
    const el = h('div', { class: 'win w-app', dataset: { hwnd: String(w.hwnd), role: 'app' } },
      bar, h('div', { class: 'app-body' }, h('div', { class: 'app-meta' }, cls, exe)));
    let badgeKey = '';
    const update = (win, scene) => {
      setText(title, win.title);
      setText(cls, win.class);
      setText(exe, [win.exe, win.pid ? 'pid ' + win.pid : ''].filter(Boolean).join(' · '));
      const bk = (win.exe || win.class) + '|' + (win.title || win.exe);
      if (bk !== badgeKey) {
        badgeKey = bk;
        clear(badgeSlot).append(appBadge(win.exe || win.class, win.exe || win.title || win.class));
      }
      toggleClass(el, 'active', scene.sim.foreground === win.hwnd);
      toggleClass(el, 'maximized', win.maximized);
      el.dataset.title = win.title || '';
      const want = win.maximized ? 'restore' : 'maximize';
      if (maxBtn.dataset.shape !== want) {
        maxBtn.dataset.shape = want;
        clear(maxBtn).append(icon(want));
        maxBtn.title = win.maximized ? 'Restore' : 'Maximize';
      }
    };
    return { el, role: w.role, update };
  }

  // The shell's own window: one iframe per label for its whole life. One inside the desktop
  // chain (a wallpaper) lies behind the icons, where the mouse never reaches it.
  renderFrame(w, o, li, z, behind) {
    let f = this.frames.get(o.label);
    if (!f) {
      f = document.createElement('iframe');
      f.className = 'win w-own';
      f.dataset.label = o.label;
      f.setAttribute('allowtransparency', 'true');
      f.setAttribute('allow', 'autoplay; fullscreen; clipboard-read; clipboard-write');
      f.title = o.label;
      this.frames.set(o.label, f);
      this.hooks.onIframe(f);
      // Given its address before it enters the document, so it loads the page straight away
      // rather than a blank document first.
      this.loadFrame(f, o, w);
      this.layer.append(f);
    }
    this.loadFrame(f, o, w);
    if (!li || !li.shown) { setStyle(f, { display: 'none' }); return; }
    // The page lays out in logical pixels: a window on a scaled monitor is zoomed by its scale.
    const scale = frameScale(this.monitorList, w);
    const r = this.vp.local(w.rect);
    setStyle(f, {
      display: '', left: r.left + 'px', top: r.top + 'px',
      width: r.width / scale + 'px', height: r.height / scale + 'px',
      transform: scale === 1 ? '' : `scale(${scale})`, zIndex: String(z),
      opacity: w.alpha === undefined || w.alpha === null ? '' : String(w.alpha / 255),
      clipPath: clipInset(w.rect, li.clip, scale),
    });
    toggleClass(f, 'click-through', w.clickThrough || behind);
    f.dataset.clickThrough = w.clickThrough ? 'true' : 'false';
  }

  // Loaded once; a new address for the label (the shell started again) or a window made anew
  // under it loads the page anew.
  loadFrame(f, o, w) {
    const anew = !!f.dataset.windowHwnd && f.dataset.windowHwnd !== w.hwnd;
    if (o.url && (f.dataset.url !== o.url || anew)) {
      f.dataset.url = o.url;
      f.src = ownProcess(o.label) ? onOwnSite(o.url) : o.url;
    }
    setData(f, 'windowHwnd', w.hwnd);
  }

  frame(label) { return this.frames.get(label) || null; }
}

// On Windows every window is a web view of its own. Here the windows are frames of one page and
// share its renderer thread, so a wallpaper drawing a scene in software held up the loading and
// painting of every other window. The wallpapers load from the page server under its other local
// name: another site, which the browser runs in a process of its own. The view never reaches into
// them: they lie behind the icons and never take the mouse or the keyboard.
const ownProcess = (label) => label.startsWith('wall-');

function onOwnSite(url) {
  const u = new URL(url);
  if (u.hostname === '127.0.0.1') u.hostname = 'localhost';
  return u.href;
}

function behindIcons(w, lay) {
  for (let p = lay.byHwnd.get(w.parent), n = 0; p && n < 64; p = lay.byHwnd.get(p.parent), n++) {
    if (p.role === 'workerw' || p.role === 'progman') return true;
  }
  return false;
}

function simple(w, cls) {
  return { el: h('div', { class: 'win ' + cls, dataset: { role: w.role } }), role: w.role, update: () => {} };
}

// A clip-path that hides what lies outside the parents' rectangles.
function clipInset(rect, clip, scale = 1) {
  if (!clip) return '';
  const t = Math.max(0, clip.top - rect.top);
  const l = Math.max(0, clip.left - rect.left);
  const b = Math.max(0, rect.bottom - clip.bottom);
  const r = Math.max(0, rect.right - clip.right);
  if (!t && !l && !b && !r) return '';
  if (clip.right <= clip.left || clip.bottom <= clip.top) return 'inset(50%)';
  return `inset(${t / scale}px ${r / scale}px ${b / scale}px ${l / scale}px)`;
}

function frameScale(ms, w) {
  const cx = (w.rect.left + w.rect.right) / 2;
  const cy = (w.rect.top + w.rect.bottom) / 2;
  const m = ms.find((mm) => cx >= mm.rect.left && cx < mm.rect.right && cy >= mm.rect.top && cy < mm.rect.bottom);
  const s = m && Number(m.scale);
  return s > 0 ? s : 1;
}

// desktopFiles entries are names or {name, path, dir, public}.
export function desktopFiles(sim) {
  const list = Array.isArray(sim.desktopFiles) ? sim.desktopFiles : [];
  return list.map((f) => (typeof f === 'string' ? { name: f } : f))
    .filter((f) => f && typeof f.name === 'string')
    .map((f) => ({
      name: f.name, path: typeof f.path === 'string' ? f.path : '', dir: !!f.dir, public: !!f.public,
      picture: typeof f.picture === 'string' ? f.picture : '',
    }));
}

// Explorer hides extensions unless told not to; shortcuts never show theirs.
function displayName(name, sim) {
  const dot = name.lastIndexOf('.');
  if (dot <= 0) return name;
  const ext = name.slice(dot + 1).toLowerCase();
  return sim.hideFileExt === false && ext !== 'lnk' && ext !== 'url' ? name : name.slice(0, dot);
}
