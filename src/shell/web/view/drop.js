// Dropping files from the file browser onto the shell's windows. The iframes would swallow the
// drag events, so while a drag from the panel is on, a transparent layer covers the screen and
// finds the window under the pointer from the scene.

import { hitWindow } from './geometry.js';

export class DropOverlay {
  // view: { toScreen, scene(), layout(), frame(label), setStatus(text), dragAt(x, y), dragEnd() }
  constructor(link, el, view) {
    this.link = link;
    this.el = el;
    this.view = view;
    this.paths = null;
    this.target = null;
    el.addEventListener('dragover', (e) => {
      const s = this.view.toScreen(e.clientX, e.clientY);
      this.view.dragAt(s.x, s.y);
      const t = this.targetAt(e);
      this.highlight(t);
      if (t) { e.preventDefault(); e.dataTransfer.dropEffect = 'copy'; } else e.dataTransfer.dropEffect = 'none';
    });
    el.addEventListener('dragleave', (e) => { if (e.target === el) this.highlight(null); });
    el.addEventListener('drop', (e) => {
      e.preventDefault();
      const t = this.targetAt(e);
      let paths = this.paths;
      try {
        const raw = e.dataTransfer.getData('application/x-quillbeam-paths');
        if (raw) paths = JSON.parse(raw);
      } catch (err) { /* the panel's own list stands */ }
      this.end();
      if (!t || !Array.isArray(paths) || !paths.length) return;
      const p = this.view.toScreen(e.clientX, e.clientY);
      this.link.call('drop', { label: t.label, paths, x: p.x, y: p.y })
        .then(() => this.view.setStatus(`Dropped ${paths.length} item${paths.length > 1 ? 's' : ''} on ${t.label}`))
        .catch((err) => this.view.setStatus('Drop failed: ' + err.message));
    });
  }

  begin(paths) {
    this.paths = paths;
    this.el.hidden = false;
  }

  end() {
    this.view.dragEnd();
    this.paths = null;
    this.highlight(null);
    this.el.hidden = true;
  }

  // The shell's window under the pointer, or null when something else is on top there.
  targetAt(e) {
    const scene = this.view.scene();
    if (!scene) return null;
    const p = this.view.toScreen(e.clientX, e.clientY);
    const w = hitWindow(scene.sim, this.view.layout(), p.x, p.y);
    if (!w || w.role !== 'own') return null;
    const o = (scene.windows || []).find((x) => x.hwnd === w.hwnd);
    return o ? { label: o.label, hwnd: w.hwnd } : null;
  }

  highlight(t) {
    const label = t ? t.label : null;
    if (this.target === label) return;
    if (this.target) { const f = this.view.frame(this.target); if (f) f.classList.remove('drop-target'); }
    this.target = label;
    if (label) { const f = this.view.frame(label); if (f) f.classList.add('drop-target'); }
  }
}
