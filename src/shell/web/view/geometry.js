// Screen geometry: rectangles, the virtual screen, which windows are shown, and the mapping
// between browser client coordinates and physical screen pixels.

export const WS_EX_TOOLWINDOW = 0x80;
export const WS_EX_APPWINDOW = 0x40000;

export const width = (r) => r.right - r.left;
export const height = (r) => r.bottom - r.top;
export const contains = (r, x, y) => x >= r.left && x < r.right && y >= r.top && y < r.bottom;

export function intersect(a, b) {
  return {
    left: Math.max(a.left, b.left), top: Math.max(a.top, b.top),
    right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom),
  };
}

export function isRect(r) {
  return r && [r.left, r.top, r.right, r.bottom].every(Number.isFinite);
}

export function virtualBounds(monitors) {
  const ms = (monitors || []).filter((m) => isRect(m.rect));
  if (!ms.length) return { left: 0, top: 0, right: 1920, bottom: 1080 };
  return ms.reduce((b, m) => ({
    left: Math.min(b.left, m.rect.left), top: Math.min(b.top, m.rect.top),
    right: Math.max(b.right, m.rect.right), bottom: Math.max(b.bottom, m.rect.bottom),
  }), { ...ms[0].rect });
}

export function primaryMonitor(monitors) {
  const ms = monitors || [];
  return ms.find((m) => m.primary) || ms[0] || null;
}

// The point moved to the nearest pixel on any monitor: the cursor never leaves the screens.
export function clampToMonitors(monitors, x, y) {
  let best = null;
  let bestD = Infinity;
  for (const m of monitors || []) {
    const r = m.rect;
    const cx = Math.min(Math.max(x, r.left), r.right - 1);
    const cy = Math.min(Math.max(y, r.top), r.bottom - 1);
    const d = (cx - x) ** 2 + (cy - y) ** 2;
    if (d < bestD) { bestD = d; best = { x: cx, y: cy }; }
  }
  return best || { x, y };
}

export function monitorOf(monitors, r) {
  const cx = (r.left + r.right) / 2;
  const cy = (r.top + r.bottom) / 2;
  return (monitors || []).find((m) => contains(m.rect, cx, cy)) || primaryMonitor(monitors);
}

// Window handles arrive as decimal strings from the sim and as numbers from the shell; the view
// keeps them as strings, with '' for none.
export function handle(v) {
  if (v === undefined || v === null) return '';
  const s = String(v);
  return s === '0' ? '' : s;
}

export function normalise(scene) {
  const sim = scene.sim || (scene.sim = {});
  sim.foreground = handle(sim.foreground);
  for (const w of sim.windows || []) {
    w.hwnd = handle(w.hwnd);
    w.parent = handle(w.parent);
    w.owner = handle(w.owner);
  }
  for (const o of scene.windows || []) o.hwnd = handle(o.hwnd);
  return scene;
}

// Per window of a scene: whether it is drawn and the part of it its ancestors leave visible.
export function layout(sim) {
  const wins = sim.windows || [];
  const byHwnd = new Map(wins.map((w) => [w.hwnd, w]));
  const info = new Map();
  const selfShown = (w) => w.visible !== false && !w.minimized && !w.cloaked && isRect(w.rect);
  const resolve = (w, depth) => {
    if (info.has(w.hwnd)) return info.get(w.hwnd);
    let shown = selfShown(w);
    let clip = isRect(w.rect) ? w.rect : null;
    const parent = w.parent ? byHwnd.get(w.parent) : null;
    if (parent && depth < 64) {
      const p = resolve(parent, depth + 1);
      shown = shown && p.shown;
      if (clip && p.clip) clip = intersect(clip, p.clip);
    }
    const r = { shown, clip };
    info.set(w.hwnd, r);
    return r;
  };
  for (const w of wins) resolve(w, 0);
  return { byHwnd, info };
}

// Windows a taskbar lists: shown top-level windows that are not tool windows, owned ones only
// when they ask for a button.
export function taskWindows(sim) {
  return (sim.windows || []).filter((w) => {
    if (w.role !== 'app' && w.role !== 'own') return false;
    if (w.parent || w.visible === false || w.cloaked) return false;
    const ex = w.exStyle || 0;
    if (ex & WS_EX_APPWINDOW) return true;
    return !(ex & WS_EX_TOOLWINDOW) && !w.owner;
  });
}

// The window a drop or a press at a screen point lands on, top first: click-through windows
// let it pass, the desktop itself takes it (null).
export function hitWindow(sim, lay, x, y) {
  const wins = sim.windows || [];
  for (let i = wins.length - 1; i >= 0; i--) {
    const w = wins[i];
    const li = lay.info.get(w.hwnd);
    if (!li || !li.shown || !li.clip || !contains(li.clip, x, y)) continue;
    if (w.clickThrough) continue;
    if (w.role === 'workerw') continue;
    if (w.role === 'progman' || w.role === 'defview' || w.role === 'folderview') return null;
    return w;
  }
  return null;
}

// The scaled drawing of the virtual screen inside the stage.
export class Viewport {
  constructor(stage, sizer, surface) {
    this.stage = stage;
    this.sizer = sizer;
    this.surface = surface;
    this.bounds = { left: 0, top: 0, right: 1920, bottom: 1080 };
    this.mode = 'fit';
    this.zoom = 1;
    this.pad = 24;
    this.listeners = [];
    new ResizeObserver(() => this.apply()).observe(stage);
  }

  onChange(cb) { this.listeners.push(cb); }

  setBounds(b) {
    const o = this.bounds;
    if (o.left === b.left && o.top === b.top && o.right === b.right && o.bottom === b.bottom) return;
    this.bounds = b;
    this.apply();
  }

  setMode(mode) {
    this.mode = mode === 'fit' ? 'fit' : Number(mode) > 0 ? Number(mode) : 'fit';
    this.apply();
  }

  apply() {
    const bw = width(this.bounds);
    const bh = height(this.bounds);
    const sw = this.stage.clientWidth - 2 * this.pad;
    const sh = this.stage.clientHeight - 2 * this.pad;
    this.zoom = this.mode === 'fit' ? Math.max(0.05, Math.min(sw / bw, sh / bh)) : this.mode;
    const w = bw * this.zoom;
    const hgt = bh * this.zoom;
    this.sizer.style.width = w + 'px';
    this.sizer.style.height = hgt + 'px';
    // Centred while it fits; scrolls from the top left when it does not.
    this.sizer.style.marginLeft = Math.max(this.pad, (this.stage.clientWidth - w) / 2) + 'px';
    this.sizer.style.marginTop = Math.max(this.pad, (this.stage.clientHeight - hgt) / 2) + 'px';
    this.surface.style.width = bw + 'px';
    this.surface.style.height = bh + 'px';
    this.surface.style.transform = `scale(${this.zoom})`;
    // Drawn chrome (title bars, icon labels) grows as the screen shrinks, so it stays readable.
    this.surface.style.setProperty('--ui', String(Math.min(2.5, Math.max(1, 0.75 / this.zoom))));
    for (const cb of this.listeners) cb(this);
  }

  // Browser client coordinates of the top document to screen pixels, and back.
  toScreen(clientX, clientY) {
    const r = this.sizer.getBoundingClientRect();
    return {
      x: Math.round((clientX - r.left) / this.zoom + this.bounds.left),
      y: Math.round((clientY - r.top) / this.zoom + this.bounds.top),
    };
  }

  fromScreen(x, y) {
    const r = this.sizer.getBoundingClientRect();
    return { x: r.left + (x - this.bounds.left) * this.zoom, y: r.top + (y - this.bounds.top) * this.zoom };
  }

  // Surface-local CSS pixels of a screen rectangle.
  local(r) {
    return { left: r.left - this.bounds.left, top: r.top - this.bounds.top, width: width(r), height: height(r) };
  }
}
