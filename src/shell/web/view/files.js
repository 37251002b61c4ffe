// Browsing the simulated drive through the shell's `files` API: a list widget shared by the
// file-browser panel and the open dialog.

import { h, clear } from './dom.js';
import { icon, fileIcon, extensionOf } from './icons.js';

export function formatSize(n) {
  if (!Number.isFinite(n)) return '';
  if (n < 1024) return n + ' B';
  if (n < 1024 * 1024) return (n / 1024).toFixed(n < 10240 ? 1 : 0) + ' KB';
  if (n < 1024 ** 3) return (n / 1024 / 1024).toFixed(1) + ' MB';
  return (n / 1024 ** 3).toFixed(1) + ' GB';
}

// Extensions allowed by a filter ([] or "*" allow everything).
export function matchesFilter(name, filter) {
  if (!filter || !Array.isArray(filter.extensions) || !filter.extensions.length) return true;
  const exts = filter.extensions.map((e) => String(e).replace(/^\*?\./, '').toLowerCase());
  return exts.includes('*') || exts.includes(extensionOf(name));
}

export class FileList {
  // opts: { link, draggable, multiple, foldersOnly, filter(), onOpen(entry), onChange(), onDragStart(paths), onDragEnd() }
  constructor(opts) {
    this.opts = opts;
    this.dir = null;
    this.parent = null;
    this.entries = [];
    this.selected = new Set();
    this.anchor = -1;
    this.upBtn = h('button', { class: 'fl-up', type: 'button', title: 'Up one folder', 'aria-label': 'Up', onclick: () => this.up() }, icon('up'));
    this.pathEl = h('div', { class: 'fl-path', dataset: { filesDir: '' } });
    this.listEl = h('div', { class: 'fl-list', role: 'listbox', 'aria-multiselectable': opts.multiple ? 'true' : 'false' });
    this.errorEl = h('div', { class: 'fl-error', role: 'alert' });
    this.el = h('div', { class: 'filelist' }, h('div', { class: 'fl-bar' }, this.upBtn, this.pathEl), this.listEl, this.errorEl);
  }

  async load(dir) {
    try {
      const v = await this.opts.link.api('files', dir ? { dir } : {});
      this.dir = v.dir;
      this.parent = v.parent;
      this.entries = (v.entries || []).slice().sort((a, b) => (b.dir - a.dir) || a.name.localeCompare(b.name));
      this.selected.clear();
      this.anchor = -1;
      this.errorEl.textContent = '';
      this.draw();
    } catch (e) {
      this.errorEl.textContent = e.message;
    }
    this.opts.onChange && this.opts.onChange();
  }

  reload() { return this.load(this.dir); }
  up() { if (this.parent) this.load(this.parent); }

  visible() {
    const filter = this.opts.filter ? this.opts.filter() : null;
    return this.entries.filter((e) => (this.opts.foldersOnly ? e.dir : e.dir || matchesFilter(e.name, filter)));
  }

  draw() {
    // Marks keep the path's own direction inside the right-aligned box that cuts it at the left.
    this.pathEl.textContent = this.dir ? '\u200E' + this.dir + '\u200E' : '';
    this.pathEl.title = this.dir || '';
    this.pathEl.dataset.filesDir = this.dir || '';
    this.upBtn.disabled = !this.parent;
    clear(this.listEl);
    const list = this.visible();
    list.forEach((e, i) => {
      const row = h('div', {
        class: 'fl-row' + (this.selected.has(e.path) ? ' selected' : ''), role: 'option',
        draggable: this.opts.draggable ? 'true' : null, title: e.path,
        dataset: { path: e.path, name: e.name, dir: e.dir ? 'true' : 'false' },
      }, fileIcon(e.name, e.dir), h('span', { class: 'fl-name', text: e.name }),
         h('span', { class: 'fl-size', text: e.dir ? '' : formatSize(e.size) }));
      row.addEventListener('click', (ev) => this.select(list, i, ev));
      row.addEventListener('dblclick', () => {
        if (e.dir) this.load(e.path);
        else if (this.opts.onOpen) this.opts.onOpen(e);
      });
      if (this.opts.draggable) {
        row.addEventListener('dragstart', (ev) => {
          if (!this.selected.has(e.path)) { this.selected = new Set([e.path]); this.markSelection(); }
          const paths = list.filter((x) => this.selected.has(x.path)).map((x) => x.path);
          ev.dataTransfer.setData('application/x-quillbeam-paths', JSON.stringify(paths));
          ev.dataTransfer.setData('text/plain', paths.join('\n'));
          ev.dataTransfer.effectAllowed = 'copy';
          this.opts.onDragStart && this.opts.onDragStart(paths);
        });
        row.addEventListener('dragend', () => this.opts.onDragEnd && this.opts.onDragEnd());
      }
      this.listEl.append(row);
    });
    if (!list.length) this.listEl.append(h('div', { class: 'fl-empty', text: 'This folder is empty.' }));
  }

  select(list, i, ev) {
    const e = list[i];
    if (this.opts.multiple && ev.shiftKey && this.anchor >= 0) {
      const [a, b] = [Math.min(this.anchor, i), Math.max(this.anchor, i)];
      this.selected = new Set(list.slice(a, b + 1).map((x) => x.path));
    } else if (this.opts.multiple && (ev.ctrlKey || ev.metaKey)) {
      if (this.selected.has(e.path)) this.selected.delete(e.path);
      else this.selected.add(e.path);
      this.anchor = i;
    } else {
      this.selected = new Set([e.path]);
      this.anchor = i;
    }
    this.markSelection();
    this.opts.onChange && this.opts.onChange();
  }

  markSelection() {
    for (const row of this.listEl.children) row.classList.toggle('selected', this.selected.has(row.dataset.path));
  }

  selectedEntries() { return this.entries.filter((e) => this.selected.has(e.path)); }
}
