// Drawing the rows: a header before each group, one element per row, the result area's height,
// the selection. Names, paths, queries and answers go in as text.
import { $, h } from '../lib/dom.js';
import { tr, I18N } from '../lib/texts.js';
import { calcShown } from './calc.js';
import { S } from './state.js';
import { loadIcon, picture, symbolBox } from './icons.js';

const MAX_HEIGHT = 380;
const MAX_HEIGHT_ANSWER = 460;

const SECTION = { calc: 'Calculadora', app: 'Aplicaciones', file: 'Archivos', folder: 'Archivos', web: 'Web', ai: 'IA' };
const SYMBOL = { calc: 'i-calc', app: 'i-app', file: 'i-file', folder: 'i-folder', web: 'i-web', ai: 'i-ai' };

const parentFolder = (path) => path.replace(/[\\/]+[^\\/]*[\\/]*$/, '');
const withQuery = (text, query) => [tr(text) + ': ', h('b', null, query)];

// The missing key's message names the way to the key field; that part of it is a link there.
const KEY_PATH = 'Quillbeam ›';

function failureBody(row) {
  const at = row.noKey ? row.failure.indexOf(KEY_PATH) : -1;
  if (at < 0) return h('span', { class: 'err' }, row.failure);
  return h('span', { class: 'err' }, row.failure.slice(0, at), h('a', { class: 'go', 'data-go': 'ai-key' }, row.failure.slice(at)));
}

function aiBody(row) {
  if (row.busy) return [tr('Pensando…')];
  if (row.answer !== null) return [h('div', { class: 'ans' }, row.answer)];
  if (row.failure !== null) return [failureBody(row)];
  return withQuery('Preguntar a la IA', row.label);
}

function body(row) {
  switch (row.kind) {
    case 'calc': return [calcShown(row.value, I18N.locale())];
    case 'file': case 'folder': return [row.label, h('small', null, parentFolder(row.key))];
    case 'web': return withQuery('Buscar en la web', row.label);
    case 'ai': return aiBody(row);
    default: return [row.label];
  }
}

function iconBox(row) {
  if (row.kind !== 'app') return symbolBox(SYMBOL[row.kind]);
  if (!S.icons.has(row.key)) loadIcon(row.key);
  const url = S.icons.get(row.key);
  return url ? h('div', { class: 'ic' }, picture(url)) : symbolBox(SYMBOL.app);
}

function rowElement(row, i) {
  const answered = row.kind === 'ai' && row.answer !== null;
  const hint = row.kind === 'calc' || answered ? h('span', { class: 'hint' }, tr('Intro para copiar')) : null;
  const el = h('div', { class: 'row' + (answered ? ' big' : ''), 'data-i': i },
    iconBox(row), h('div', { class: 'tx' }, ...body(row)), hint);
  if (row.key !== undefined) el.dataset.key = row.key;
  return el;
}

// Keeps the selected row inside the result area's view. The area may still be growing towards
// the height it was given, so that height, not the one it has at this moment, is its view.
function reveal(res, el) {
  const view = parseFloat(res.style.height) || res.clientHeight;
  const top = el.offsetTop;
  const bottom = top + el.offsetHeight;
  if (top < res.scrollTop) res.scrollTop = top;
  else if (bottom > res.scrollTop + view) res.scrollTop = bottom - view;
}

// Marks row `i` selected; only the rows' classes change.
export function select(i) {
  S.sel = i;
  for (const el of $('list').querySelectorAll('.row')) el.classList.toggle('on', Number(el.dataset.i) === i);
  const on = $('list').querySelector('.row.on');
  if (on) reveal($('res'), on);
}

export function render() {
  const list = $('list');
  const res = $('res');
  const kids = [];
  let section = null;
  S.rows.forEach((row, i) => {
    if (SECTION[row.kind] !== section) {
      section = SECTION[row.kind];
      kids.push(h('div', { class: 'sec' }, tr(section)));
    }
    kids.push(rowElement(row, i));
  });
  list.replaceChildren(...kids);
  const answered = S.rows.some((r) => r.kind === 'ai' && r.answer !== null);
  const content = S.rows.length ? list.scrollHeight : 0;
  const height = Math.min(content, answered ? MAX_HEIGHT_ANSWER : MAX_HEIGHT);
  res.style.height = height + 'px';
  res.style.overflowY = content > height ? 'auto' : 'hidden';
  if (content <= height) res.scrollTop = 0;
  res.classList.toggle('has', S.rows.length > 0);
  select(S.sel);
}
