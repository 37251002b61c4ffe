// Application icons from the core, asked for once per key for the page's life; a row shows the
// generic symbol until its picture comes, or for good when there is none.
import { h, icon } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { S } from './state.js';

export const picture = (url) => h('img', { src: url, alt: '', draggable: 'false' });

export function symbolBox(name) {
  return h('div', { class: 'ic g' }, icon(name));
}

export function loadIcon(key) {
  S.icons.set(key, '');
  invoke('dock_icon', { key, mac: true }).then((url) => {
    if (typeof url !== 'string' || !url.startsWith('data:image/')) return;
    S.icons.set(key, url);
    for (const row of document.querySelectorAll('#list .row')) {
      if (row.dataset.key !== key) continue;
      const box = row.querySelector('.ic');
      box.className = 'ic';
      box.replaceChildren(picture(url));
    }
  }, (e) => console.error('dock_icon', key, e));
}
