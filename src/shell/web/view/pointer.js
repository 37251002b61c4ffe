// The real mouse, reported to the sim's cursor from the view and from inside every iframe:
// moves at most once per animation frame, presses and releases at once. A press on a window
// activates it first. Application windows are dragged by their title bar.

import { clampToMonitors } from './geometry.js';

export class Pointer {
  // view: { toScreen(cx, cy), monitors(), windowOfElement(el), frameHwnd(iframe), isMaximized(hwnd),
  //         windowRect(hwnd), inScreen(target) }
  constructor(link, view) {
    this.link = link;
    this.view = view;
    this.pending = null;
    this.raf = 0;
    this.left = false;
    this.drag = null;
    this.dragRaf = 0;
    this.dragPending = null;
    this.attachTop();
  }

  point(x, y) { return clampToMonitors(this.view.monitors(), x, y); }

  sendNow(p, left) {
    this.left = left;
    this.last = p;
    this.cancelMove();
    this.link.send('cursor', { x: p.x, y: p.y, left });
  }

  queueMove(p, left) {
    this.last = p;
    this.pending = { x: p.x, y: p.y, left };
    if (!this.raf) this.raf = requestAnimationFrame(() => {
      this.raf = 0;
      const m = this.pending;
      this.pending = null;
      if (m) { this.left = m.left; this.link.send('cursor', m); }
    });
  }

  cancelMove() {
    this.pending = null;
    if (this.raf) { cancelAnimationFrame(this.raf); this.raf = 0; }
  }

  activate(hwnd) {
    if (hwnd) this.link.send('control', { op: 'activate', args: { hwnd } });
  }

  attachTop() {
    const toP = (e) => { const s = this.view.toScreen(e.clientX, e.clientY); return this.point(s.x, s.y); };
    window.addEventListener('mousemove', (e) => {
      if (this.drag) this.moveDrag(e);
      if (!this.view.inScreen(e.target) && !(e.buttons & 1) && !this.left) return;
      this.queueMove(toP(e), !!(e.buttons & 1));
    }, true);
    window.addEventListener('mousedown', (e) => {
      if (!this.view.inScreen(e.target)) return;
      const hwnd = this.view.windowOfElement(e.target);
      if (hwnd) this.activate(hwnd);
      if (e.button === 0) {
        this.sendNow(toP(e), true);
        this.maybeStartDrag(e, hwnd);
      }
    }, true);
    window.addEventListener('mouseup', (e) => {
      if (e.button !== 0) return;
      this.endDrag();
      if (!this.left && !this.view.inScreen(e.target)) return;
      this.sendNow(toP(e), false);
    }, true);
    window.addEventListener('blur', () => this.endDrag());
  }

  // Listens inside a same-origin iframe; called after each load of its page.
  attachFrame(iframe) {
    let doc;
    try { doc = iframe.contentDocument; } catch (e) { return; }
    if (!doc || doc.__qbPointer) return;
    doc.__qbPointer = true;
    const toP = (e) => {
      const r = iframe.getBoundingClientRect();
      const sx = iframe.clientWidth ? r.width / iframe.clientWidth : 1;
      const sy = iframe.clientHeight ? r.height / iframe.clientHeight : 1;
      const s = this.view.toScreen(r.left + e.clientX * sx, r.top + e.clientY * sy);
      return this.point(s.x, s.y);
    };
    doc.addEventListener('mousemove', (e) => this.queueMove(toP(e), !!(e.buttons & 1)), true);
    doc.addEventListener('mousedown', (e) => {
      this.activate(this.view.frameHwnd(iframe));
      if (e.button === 0) this.sendNow(toP(e), true);
    }, true);
    doc.addEventListener('mouseup', (e) => { if (e.button === 0) this.sendNow(toP(e), false); }, true);
  }

  // ---- files dragged from the file browser: the page sees no mouse events meanwhile, so the
  // drag reports the cursor itself, with the left button held, and lets it go at the end.
  dragFilesAt(x, y) { this.queueMove(this.point(x, y), true); }

  dragFilesEnd() {
    if ((this.left || this.pending) && this.last) this.sendNow(this.last, false);
  }

  // ---- title-bar drag of application windows
  maybeStartDrag(e, hwnd) {
    const bar = e.target.closest && e.target.closest('[data-drag-hwnd]');
    if (!bar || e.target.closest('button')) return;
    const h = bar.dataset.dragHwnd;
    if (e.detail === 2) {
      this.link.send('control', { op: this.view.isMaximized(h) ? 'restore' : 'maximize', args: { hwnd: h } });
      return;
    }
    if (this.view.isMaximized(h)) return;
    const rect = this.view.windowRect(h);
    if (!rect || h !== hwnd) return;
    const s = this.view.toScreen(e.clientX, e.clientY);
    this.drag = { hwnd: h, start: s, rect };
    e.preventDefault();
  }

  moveDrag(e) {
    if (!(e.buttons & 1)) { this.endDrag(); return; }
    const d = this.drag;
    const s = this.view.toScreen(e.clientX, e.clientY);
    const w = d.rect.right - d.rect.left;
    const hgt = d.rect.bottom - d.rect.top;
    this.dragPending = { hwnd: d.hwnd, x: d.rect.left + s.x - d.start.x, y: d.rect.top + s.y - d.start.y, width: w, height: hgt };
    if (!this.dragRaf) this.dragRaf = requestAnimationFrame(() => this.flushDrag());
  }

  flushDrag() {
    this.dragRaf = 0;
    const m = this.dragPending;
    this.dragPending = null;
    if (m) this.link.send('control', { op: 'move', args: m });
  }

  endDrag() {
    if (!this.drag) return;
    if (this.dragRaf) { cancelAnimationFrame(this.dragRaf); this.flushDrag(); }
    this.drag = null;
  }
}
