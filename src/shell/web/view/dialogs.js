// Stand-ins for the native dialogs the shell shows: message boxes, confirmations and the open
// dialog. Each pending dialog of the scene gets one box, kept while it is pending.

import { h } from './dom.js';
import { icon } from './icons.js';
import { FileList } from './files.js';

export class DialogLayer {
  constructor(link, layer) {
    this.link = link;
    this.layer = layer;
    this.boxes = new Map(); // id -> { el, answer(value) }
    document.addEventListener('keydown', (e) => this.key(e));
  }

  render(dialogs) {
    const ids = new Set();
    for (const d of dialogs || []) {
      ids.add(d.id);
      if (!this.boxes.has(d.id)) {
        const box = this.create(d);
        this.boxes.set(d.id, box);
        this.layer.append(box.el);
      }
    }
    for (const [id, box] of this.boxes) if (!ids.has(id)) { box.el.remove(); this.boxes.delete(id); }
    let i = 0;
    for (const [, box] of this.boxes) {
      box.el.style.setProperty('--stack', String(i++));
      box.el.classList.toggle('top', i === this.boxes.size);
    }
    this.layer.classList.toggle('has-dialogs', this.boxes.size > 0);
  }

  create(d) {
    const el = h('div', {
      class: 'dialog dialog-' + d.kind, role: 'dialog', 'aria-modal': 'false',
      dataset: { dialogId: String(d.id), kind: d.kind, level: d.level || 'info' },
    });
    const status = h('div', { class: 'dialog-status', role: 'alert' });
    const buttons = [];
    const answer = async (value) => {
      for (const b of buttons) b.disabled = true;
      status.textContent = '';
      try {
        await this.link.call('dialog', { id: d.id, answer: value });
        el.classList.add('answered');
      } catch (e) {
        status.textContent = e.message;
        for (const b of buttons) b.disabled = false;
      }
    };
    const button = (key, text, value, primary) => {
      const b = h('button', {
        type: 'button', class: 'dlg-btn' + (primary ? ' primary' : ''), dataset: { answer: key }, text,
      });
      b.addEventListener('click', () => answer(typeof value === 'function' ? value() : value));
      buttons.push(b);
      return b;
    };
    const head = h('div', { class: 'dialog-title' }, h('span', { text: d.title || defaultTitle(d) }));
    el.append(head);

    if (d.kind === 'open') {
      const filters = Array.isArray(d.filters) ? d.filters : [];
      let filterIndex = 0;
      const nameEl = h('div', { class: 'open-selection', dataset: { openSelection: '' } });
      const okBtn = button('ok', d.directory ? 'Select folder' : 'Open', () => this.openAnswer(d, list), true);
      const update = () => {
        const sel = list.selectedEntries().filter((x) => (d.directory ? x.dir : !x.dir));
        nameEl.textContent = sel.length ? sel.map((x) => x.name).join(', ') : d.directory ? (list.dir || '') : '';
        okBtn.disabled = d.directory ? !list.dir : sel.length === 0;
      };
      const list = new FileList({
        link: this.link, multiple: !!d.multiple, foldersOnly: !!d.directory,
        filter: () => filters[filterIndex] || null,
        onChange: update,
        onOpen: (entry) => { if (!d.directory) answer([entry.path]); },
      });
      const filterSel = filters.length ? h('select', { class: 'open-filter', 'aria-label': 'File type' }) : null;
      if (filterSel) {
        filters.forEach((f, i) => {
          const exts = (f.extensions || []).map((x) => '*.' + x).join('; ');
          filterSel.append(h('option', { value: String(i), text: exts ? `${f.name} (${exts})` : f.name }));
        });
        filterSel.addEventListener('change', () => { filterIndex = Number(filterSel.value); list.draw(); update(); });
      }
      el.append(h('div', { class: 'dialog-body open-body' }, d.text ? h('div', { class: 'dialog-text', text: d.text }) : null, list.el,
        h('div', { class: 'open-row' }, h('span', { class: 'open-label', text: d.directory ? 'Folder:' : 'File name:' }), nameEl, filterSel)));
      el.append(status, h('div', { class: 'dialog-buttons' }, okBtn, button('cancel', 'Cancel', null)));
      list.load(null);
      update();
    } else {
      const level = d.kind === 'confirm' && d.level === 'info' ? 'question' : d.level || 'info';
      el.append(h('div', { class: 'dialog-body' }, icon(['info', 'warning', 'error', 'question'].includes(level) ? level : 'info', 'dialog-icon'),
        h('div', { class: 'dialog-text', text: d.text || '' })));
      const btns = d.kind === 'confirm'
        ? [button('ok', 'OK', true, true), button('cancel', 'Cancel', false)]
        : [button('ok', 'OK', true, true)];
      el.append(status, h('div', { class: 'dialog-buttons' }, ...btns));
    }
    setTimeout(() => { const p = el.querySelector('.dlg-btn.primary'); if (p && !p.disabled) p.focus({ preventScroll: true }); }, 0);
    return { el, d, answer };
  }

  openAnswer(d, list) {
    const sel = list.selectedEntries();
    if (d.directory) {
      const dirs = sel.filter((x) => x.dir).map((x) => x.path);
      if (dirs.length) return d.multiple ? dirs : [dirs[0]];
      return list.dir ? [list.dir] : null;
    }
    const files = sel.filter((x) => !x.dir).map((x) => x.path);
    return d.multiple ? files : files.slice(0, 1);
  }

  // Enter answers the top box's default button, Escape cancels it (a message box closes).
  key(e) {
    if (e.key !== 'Escape' && e.key !== 'Enter') return;
    const boxes = [...this.boxes.values()];
    const top = boxes[boxes.length - 1];
    if (!top || top.el.classList.contains('answered')) return;
    if (e.target && e.target.closest && e.target.closest('select, input')) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      top.answer(top.d.kind === 'message' ? true : top.d.kind === 'confirm' ? false : null);
    } else if (!(e.target && e.target.closest && e.target.closest('button'))) {
      const p = top.el.querySelector('.dlg-btn.primary');
      if (p && !p.disabled) { e.preventDefault(); p.click(); }
    }
  }
}

function defaultTitle(d) {
  if (d.kind === 'open') return d.directory ? 'Select a folder' : 'Open';
  return 'Quillbeam';
}
