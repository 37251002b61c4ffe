// The notification-area icon of the shell's tray: drawn from the shell's RGBA pixels, with its
// tooltip and its menu. Clicks go to the shell as tray events.

import { h, clear } from './dom.js';
import { icon, drawRgba } from './icons.js';

export class Tray {
  constructor(link, overlay) {
    this.link = link;
    this.overlay = overlay;
    this.canvas = h('canvas', { class: 'tray-icon', width: 16, height: 16 });
    this.el = h('button', {
      class: 'tray-btn', type: 'button', 'aria-label': 'Tray icon', dataset: { trayIcon: '' },
    }, this.canvas);
    this.tip = h('div', { class: 'tray-tooltip', dataset: { trayTooltip: '' }, role: 'tooltip' });
    this.menu = h('div', { class: 'menu tray-menu', dataset: { trayMenu: '' }, role: 'menu' });
    this.tip.hidden = true;
    this.menu.hidden = true;
    overlay.append(this.tip, this.menu);
    this.state = { tooltip: '', items: [], hasIcon: false };
    this.trayKey = '';
    this.pixels = '';
    this.fetching = false;

    this.el.addEventListener('click', () => { this.hideTip(); this.link.send('tray', { kind: 'click' }); });
    this.el.addEventListener('dblclick', () => this.link.send('tray', { kind: 'double_click' }));
    this.el.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      this.hideTip();
      this.link.send('tray', { kind: 'right_click' });
      this.openMenu(e.clientX, e.clientY);
    });
    this.el.addEventListener('mouseenter', () => this.showTip());
    this.el.addEventListener('mouseleave', () => this.hideTip());
    // A press anywhere else closes the menu, as a native popup menu does.
    document.addEventListener('mousedown', (e) => {
      if (!this.menu.hidden && !this.menu.contains(e.target)) this.closeMenu();
    }, true);
    document.addEventListener('keydown', (e) => { if (e.key === 'Escape') this.closeMenu(); });
  }

  mount(slot) {
    if (this.el.parentNode !== slot) slot.append(this.el);
  }

  update(tray) {
    const t = tray || { tooltip: '', items: [], hasIcon: false };
    this.state = { tooltip: t.tooltip || '', items: Array.isArray(t.items) ? t.items : [], hasIcon: !!t.hasIcon };
    this.el.hidden = !this.state.hasIcon;
    const key = JSON.stringify(t);
    // The scene carries the icon's revision, so a change of pixels changes the key too.
    if (key === this.trayKey) return;
    this.trayKey = key;
    if (this.state.hasIcon) this.fetchIcon();
    if (!this.tip.hidden) this.tip.textContent = this.state.tooltip;
    if (!this.menu.hidden) this.fillMenu();
  }

  async fetchIcon() {
    if (this.fetching) return;
    this.fetching = true;
    try {
      const v = await this.link.api('tray_icon');
      const sig = v.width + 'x' + v.height + ':' + v.rgba;
      if (sig !== this.pixels) {
        this.pixels = sig;
        this.draw(v);
      }
    } catch (e) {
      console.warn('tray icon:', e.message);
    } finally {
      this.fetching = false;
    }
  }

  draw(v) {
    if (!drawRgba(this.canvas, v)) return;
    this.canvas.dataset.drawn = String((Number(this.canvas.dataset.drawn) || 0) + 1);
  }

  showTip() {
    if (!this.state.tooltip || !this.menu.hidden) return;
    this.tip.textContent = this.state.tooltip;
    this.tip.hidden = false;
    const r = this.el.getBoundingClientRect();
    const o = this.overlay.getBoundingClientRect();
    const tw = this.tip.offsetWidth;
    this.tip.style.left = Math.max(4, Math.min(r.left + r.width / 2 - tw / 2, o.width - tw - 4)) + 'px';
    this.tip.style.top = Math.max(4, r.top - o.top - this.tip.offsetHeight - 8) + 'px';
  }

  hideTip() { this.tip.hidden = true; }

  openMenu(clientX, clientY) {
    this.fillMenu();
    this.menu.hidden = false;
    const o = this.overlay.getBoundingClientRect();
    const mw = this.menu.offsetWidth;
    const mh = this.menu.offsetHeight;
    // Opens upwards from the taskbar, kept inside the view.
    this.menu.style.left = Math.max(4, Math.min(clientX - o.left - mw + 8, o.width - mw - 4)) + 'px';
    this.menu.style.top = Math.max(4, Math.min(clientY - o.top - mh, o.height - mh - 4)) + 'px';
  }

  closeMenu() { this.menu.hidden = true; }

  fillMenu() {
    clear(this.menu);
    for (const it of this.state.items) {
      if (it.separator) { this.menu.append(h('div', { class: 'menu-sep', role: 'separator' })); continue; }
      const enabled = it.enabled !== false;
      const row = h('div', {
        class: 'menu-item' + (enabled ? '' : ' disabled'),
        role: it.checkable ? 'menuitemcheckbox' : 'menuitem',
        'aria-disabled': enabled ? 'false' : 'true',
        'aria-checked': it.checkable ? String(!!it.checked) : null,
        dataset: { itemId: String(it.id) },
      }, h('span', { class: 'menu-check' }, it.checkable && it.checked ? icon('check') : null),
         h('span', { class: 'menu-text', text: it.text }));
      if (enabled) {
        row.addEventListener('click', () => {
          this.closeMenu();
          this.link.send('tray', { kind: 'menu', id: String(it.id) });
        });
      }
      this.menu.append(row);
    }
    if (!this.menu.firstChild) this.menu.append(h('div', { class: 'menu-empty', text: '(no menu)' }));
  }
}
