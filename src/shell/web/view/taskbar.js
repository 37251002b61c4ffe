// A Windows 11 style taskbar: start button, centred task buttons, the tray on the primary one,
// and a clock.

import { h, clear, toggleClass } from './dom.js';
import { icon, appBadge } from './icons.js';
import { taskWindows } from './geometry.js';

const clocks = new Set();
let lang = undefined;
let clockTimer = 0;
const firstSeen = new Map(); // hwnd -> order of first appearance

function tick() {
  const now = new Date();
  const time = now.toLocaleTimeString(lang, { hour: '2-digit', minute: '2-digit' });
  const date = now.toLocaleDateString(lang, { day: '2-digit', month: '2-digit', year: 'numeric' });
  for (const c of clocks) {
    if (!c.isConnected) {
      if (c.dataset.shown) clocks.delete(c);
      continue;
    }
    c.dataset.shown = 'true';
    if (c.firstChild.textContent !== time) c.firstChild.textContent = time;
    if (c.lastChild.textContent !== date) c.lastChild.textContent = date;
  }
}

export function setClockLanguage(l) {
  if (l === lang) return;
  try { new Date().toLocaleTimeString(l); lang = l; } catch (e) { lang = undefined; }
  tick();
}

export class Taskbar {
  // hooks: { onStart(hwnd), onTask(window, scene), mountTray(slot) }
  constructor(hwnd, hooks) {
    this.hooks = hooks;
    this.tasks = h('div', { class: 'tb-tasks' });
    this.start = h('button', {
      class: 'tb-start', type: 'button', title: 'Start', 'aria-label': 'Start', dataset: { taskbarStart: '' },
      onclick: () => hooks.onStart(hwnd),
    }, icon('start'));
    this.traySlot = h('div', { class: 'tb-tray' });
    this.clock = h('div', { class: 'tb-clock' }, h('div', { class: 'tb-time' }), h('div', { class: 'tb-date' }));
    this.el = h('div', { class: 'win w-taskbar', dataset: { role: 'taskbar', taskbar: String(hwnd) } },
      h('div', { class: 'tb-center' }, this.start, this.tasks),
      h('div', { class: 'tb-right' }, this.traySlot, this.clock));
    clocks.add(this.clock);
    if (!clockTimer) clockTimer = setInterval(tick, 5000);
    if (!this.clock.dataset.shown) tick();
    this.key = '';
  }

  update(win, scene) {
    const primary = win.class === 'Shell_TrayWnd';
    this.el.dataset.primary = primary ? 'true' : 'false';
    if (!this.clock.dataset.shown) tick();
    if (primary) this.hooks.mountTray(this.traySlot);
    // Painted as the personalisation values say: light or dark, or in the accent colour.
    const look = scene.sim.taskbarLook || {};
    const accent = typeof look.accent === 'string' && /^#[0-9a-f]{6}$/i.test(look.accent) ? look.accent : '';
    toggleClass(this.el, 'tb-light', look.light === true && !accent);
    toggleClass(this.el, 'tb-accent', !!accent);
    if (accent) this.el.style.setProperty('--tb-accent', accent);
    this.el.dataset.look = accent || (look.light === true ? 'light' : 'dark');
    const fg = scene.sim.foreground;
    const labels = new Map((scene.windows || []).map((o) => [o.hwnd, o.label]));
    // Buttons keep the order in which their windows first appeared, as the real taskbar does.
    const list = taskWindows(scene.sim);
    for (const w of list) if (!firstSeen.has(w.hwnd)) firstSeen.set(w.hwnd, firstSeen.size);
    list.sort((a, b) => firstSeen.get(a.hwnd) - firstSeen.get(b.hwnd));
    const key = JSON.stringify(list.map((w) => [w.hwnd, w.title, w.exe, w.minimized, w.hwnd === fg]));
    if (key === this.key) return;
    this.key = key;
    clear(this.tasks);
    for (const w of list) {
      const label = labels.get(w.hwnd);
      const b = h('button', {
        class: 'tb-task', type: 'button', title: w.title || w.exe || w.class,
        dataset: { taskHwnd: String(w.hwnd), taskLabel: label },
        onclick: () => this.hooks.onTask(w),
      }, label ? ownBadge() : appBadge(w.exe || w.class, w.exe || w.title || w.class), h('span', { class: 'tb-ind' }));
      toggleClass(b, 'active', w.hwnd === fg && !w.minimized);
      toggleClass(b, 'minimized', w.minimized);
      this.tasks.append(b);
    }
  }
}

function ownBadge() {
  const b = h('span', { class: 'badge badge-own', text: 'Q' });
  return b;
}
