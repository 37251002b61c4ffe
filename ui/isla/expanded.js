// The expanded panel: three pages (Now, Timer and ambience, Shortcuts) that slide, and their tabs.
import { h, icon } from '../lib/dom.js';
import { tr } from '../lib/texts.js';
import { S, hasMedia, mmss, mediaPosition, timerLeft } from './state.js';
import { cover, equaliser, ring, clockText, longDateText } from './parts.js';

// Timer chips: text, seconds, and the timer's label when it has its own.
const TIMERS = [['1 m', 60], ['5 m', 300], ['15 m', 900], ['Pomodoro', 1500, 'Pomodoro']];
const NOISES = [['calm', 'Calma'], ['rain', 'Lluvia'], ['sea', 'Mar'], ['white', 'Blanco'], ['brown', 'Marrón']];

const button = (attrs, ...kids) => h('button', { type: 'button', ...attrs }, ...kids);

function progress(m) {
  const dur = Number(m.duration) || 0;
  const pos = mediaPosition();
  return h('div', { class: 'progress' },
    h('span', { class: 'time', 'data-pos': '' }, mmss(pos)),
    h('span', { class: 'bar' }, h('i', { 'data-bar': '', style: { width: (100 * pos / dur) + '%' } })),
    h('span', { class: 'time', 'data-rest': '' }, '-' + mmss(dur - pos)));
}

function nowPage() {
  if (!hasMedia()) {
    return h('div', { class: 'now idle' },
      h('div', { class: 'big-clock', 'data-clock': '' }, clockText()),
      h('div', { class: 'long-date', 'data-long-date': '' }, longDateText()),
      h('div', { class: 'hint', text: tr('Pon música o un vídeo y aparece aquí') }));
  }
  const m = S.media;
  const playing = m.playing === true;
  return h('div', { class: 'now' },
    h('div', { class: 'track' },
      cover(m, 'large'),
      h('div', { class: 'meta' },
        h('b', { class: 'title', text: m.title }),
        h('span', { class: 'artist', text: m.artist || '—' }),
        h('small', { class: 'app', text: m.app || '' })),
      equaliser(playing, 'green')),
    (Number(m.duration) || 0) > 0 && progress(m),
    h('div', { class: 'controls' },
      button({ 'data-media': 'prev', title: tr('Anterior') }, icon('i-prev', 'ico')),
      button({ 'data-media': 'toggle', class: 'main', title: tr('Reproducir / pausar') }, icon(playing ? 'i-pause' : 'i-play', 'ico')),
      button({ 'data-media': 'next', title: tr('Siguiente') }, icon('i-next', 'ico'))));
}

function timerBlock() {
  const t = S.timer;
  if (t) {
    return h('div', { class: 'timer running' },
      ring(15, 3, t.total > 0 ? timerLeft() / t.total : 0),
      h('div', { class: 'meta' }, h('b', { class: 'left', 'data-left': '' }, mmss(timerLeft())), h('small', { text: tr(t.label) })),
      button({ class: 'chip', 'data-plus': '' }, '+1 min'),
      button({ class: 'close', 'data-cancel': '', title: tr('Cancelar') }, icon('i-x', 'ico')));
  }
  return h('div', { class: 'timer' },
    h('span', { class: 'label orange' }, icon('i-timer', 'ico'), tr('Temporizador')),
    h('div', { class: 'chips' }, TIMERS.map(([text, s, label]) =>
      button({ class: 'chip', 'data-timer': s, 'data-label': label, title: label ? tr('25 minutos') : null }, text))));
}

function ambiencePage() {
  return h('div', { class: 'ambience' },
    timerBlock(),
    h('hr'),
    h('div', { class: 'heading', text: tr('Relajarse y concentrarse') }),
    h('div', { class: 'chips' }, NOISES.map(([kind, label]) =>
      button({ class: 'chip' + (S.noise === kind ? ' on' : ''), 'data-noise': kind }, tr(label)))));
}

function shortcutsPage() {
  return h('div', { class: 'shortcuts' },
    h('div', { class: 'grid' },
      button({ class: 'tile', 'data-music': 'spotify' }, h('i', { class: 'app-dot green' }), 'Spotify'),
      button({ class: 'tile', 'data-music': 'apple' }, h('i', { class: 'app-dot red' }), 'Apple Music'),
      button({ class: 'tile', 'data-wallpaper': '', title: tr('Pasar al siguiente fondo') }, icon('i-image', 'ico'), tr('Fondo')),
      button({ class: 'tile', 'data-convert': '', title: tr('Convertir una foto, un video o un audio') }, icon('i-convert', 'ico'), tr('Convertir'))),
    h('div', { class: 'hint' }, tr('Pulsa'), ' ', h('b', { text: tr('Convertir') }), ' ', tr('y elige una foto, un video o un audio')));
}

const TABS = [['i-music', 'Ahora'], ['i-timer', 'Temporizador y ambiente'], ['i-squares', 'Atajos']];

// The page shown last, so a new panel can slide from it to the current one.
let shownPage = 0;

function place(pages, current) {
  pages.forEach((p, i) => { p.className = 'page ' + (i < current ? 'before' : i > current ? 'after' : 'current'); });
}

// Builds the panel into `layer`; returns its height, measured from the content. A panel that was
// already open slides from the page it showed to the current one.
export function renderExpanded(layer, open) {
  if (!open) shownPage = S.page;
  const pages = [nowPage(), ambiencePage(), shortcutsPage()].map((p) => h('div', { class: 'page' }, p));
  const busy = !!(S.timer || S.noise);
  const tabs = h('div', { class: 'tabs' }, TABS.map(([ico, title], i) =>
    button({ class: 'tab' + (i === S.page ? ' on' : ''), 'data-tab': i, title: tr(title) }, icon(ico, 'ico'), i === 1 && busy && h('i', { class: 'tab-dot' }))));
  const stack = h('div', { class: 'pages' }, pages);
  layer.replaceChildren(h('div', { class: 'panel' }, stack, tabs));
  place(pages, shownPage);
  if (shownPage !== S.page) {
    void stack.offsetWidth;
    place(pages, S.page);
    shownPage = S.page;
  }
  // The layout height, which the layer's fade-in scale does not change.
  return Math.ceil(parseFloat(getComputedStyle(layer.firstChild).height) || 0);
}

// The numbers that change every second, written in place.
export function updateMediaNumbers(root) {
  const m = S.media;
  if (!m) return;
  const dur = Number(m.duration) || 0;
  const pos = mediaPosition();
  for (const el of root.querySelectorAll('[data-pos]')) el.textContent = mmss(pos);
  for (const el of root.querySelectorAll('[data-rest]')) el.textContent = '-' + mmss(dur - pos);
  for (const el of root.querySelectorAll('[data-bar]')) el.style.width = (dur > 0 ? 100 * pos / dur : 0) + '%';
}
