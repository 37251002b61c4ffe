// The contents of the seven base cards. Outside text (places, titles, notes) goes in as text.
import { h, svg } from '../lib/dom.js';
import { I18N, tr } from '../lib/texts.js';
import { dateText, zoneClock } from '../lib/formats.js';
import { S } from './state.js';
import { pad } from './catalogue.js';
import { iconEl } from './icons.js';
import { conditionOf, cityOf } from './weather.js';

export const ZONES = [
  ['Europe/Madrid', 'Madrid'], ['Europe/Paris', 'París'], ['Europe/London', 'Londres'],
  ['America/New_York', 'Nueva York'], ['America/Mexico_City', 'Ciudad de México'],
  ['America/Los_Angeles', 'Los Ángeles'], ['America/Bogota', 'Bogotá'], ['America/Buenos_Aires', 'Buenos Aires'],
  ['Asia/Tokyo', 'Tokio'], ['Asia/Shanghai', 'Shanghái'], ['Asia/Dubai', 'Dubái'], ['Australia/Sydney', 'Sídney'],
];
export const DEFAULT_ZONE = 'America/New_York';

const em = (text) => h('em', { text });
const small = (text, cls) => h('div', { class: 'sm' + (cls ? ' ' + cls : ''), text });
const fmt = (opts, d) => dateText(I18N.locale(), opts, d);
const caps = (t) => t.toLocaleUpperCase(I18N.locale());
const hhmm = (d) => pad(d.getHours()) + ':' + pad(d.getMinutes());

function clock(it, now) {
  return [
    h('div', { class: 'ctime', text: hhmm(now) }),
    small(fmt({ weekday: 'long' }, now), 'cday'),
    small(fmt({ day: 'numeric', month: 'long' }, now)),
  ];
}

// The month's grid, built once a day (and language) and cloned for every calendar card after:
// it is most of the card.
let gridKept = { key: null, grid: null };

function monthGrid(now) {
  const y = now.getFullYear();
  const m = now.getMonth();
  const names = tr('L M X J V S D');
  const key = `${y} ${m} ${now.getDate()} ${names}`;
  if (gridKept.key === key) return gridKept.grid.cloneNode(true);
  const grid = h('div', { class: 'cgrid' });
  for (const d of names.split(' ')) grid.append(h('span', { class: 'ch', text: d }));
  const blanks = (new Date(y, m, 1).getDay() + 6) % 7;
  for (let i = 0; i < blanks; i++) grid.append(h('span'));
  const days = new Date(y, m + 1, 0).getDate();
  for (let d = 1; d <= days; d++) grid.append(h('span', { class: d === now.getDate() ? 'today' : null, text: String(d) }));
  gridKept = { key, grid };
  return grid.cloneNode(true);
}

function calendar(it, now) {
  const grid = monthGrid(now);
  const month = h('div', { class: 'cmain' }, em(caps(fmt({ month: 'long' }, now))), grid);
  if (it.size !== 'm') return [month];
  return [h('div', { class: 'cside' }, em(caps(fmt({ weekday: 'long' }, now))), h('div', { class: 'cnum', text: String(now.getDate()) })), month];
}

function weather(it) {
  const city = cityOf(S.cfg);
  if (!city) return [em(tr('EL TIEMPO')), small(tr('Escribe tu ciudad en Quillbeam › Escritorio'))];
  const w = S.weather;
  if (!w) return [em(city), small(tr('Cargando…'))];
  if (w.error) return [em(w.city), small(tr(w.error))];
  const c = conditionOf(w.code);
  return [
    em(w.name),
    h('div', { class: 'wtemp', text: Math.round(w.temp) + '°' }),
    h('div', { class: 'wcond' }, iconEl(c.icon, it.size === 'l' ? 40 : 26), h('span', { text: tr(c.text) })),
    small(tr('Máx. {max}° · Mín. {min}°', { max: Math.round(w.max), min: Math.round(w.min) })),
  ];
}

// A ring of radius 34 and stroke 9 on a 90 x 90 box, filled clockwise from the top.
function ring(percent, colour) {
  const r = 34;
  const len = 2 * Math.PI * r;
  const p = Math.min(100, Math.max(0, percent));
  return svg('svg', { class: 'ring', viewBox: '0 0 90 90' },
    svg('circle', { cx: 45, cy: 45, r, fill: 'none', stroke: 'rgba(255,255,255,.18)', 'stroke-width': 9 }),
    svg('circle', {
      cx: 45, cy: 45, r, fill: 'none', stroke: colour, 'stroke-width': 9, 'stroke-linecap': 'round',
      'stroke-dasharray': `${(len * p) / 100} ${len}`, transform: 'rotate(-90 45 45)',
    }));
}

function battery() {
  const b = S.battery;
  if (!Array.isArray(b) || !Number.isFinite(Number(b[1]))) return [em(tr('BATERÍA')), small(tr('Este equipo no tiene batería'))];
  const mains = b[0] === true;
  const pct = Math.round(Number(b[1]));
  return [
    h('div', { class: 'bring' }, ring(pct, pct <= 20 && !mains ? '#ff5b5b' : '#5fe08a'), h('div', { class: 'bpct', text: pct + ' %' })),
    small(mains ? tr('Cargando') : tr('Batería')),
  ];
}

function music() {
  const m = S.media;
  const art = m && typeof m.art === 'string' && m.art ? h('img', { class: 'cover', src: m.art, alt: '' }) : h('div', { class: 'cover' });
  if (!m || typeof m.title !== 'string' || !m.title) {
    return [art, h('div', { class: 'minfo' }, em(tr('MÚSICA')), h('div', { class: 'mtitle', text: tr('Nada sonando') }), small(tr('Pon música y aparece aquí'), 'mhint'))];
  }
  const by = [m.artist, m.app].filter((v) => typeof v === 'string' && v).join(' · ');
  return [art, h('div', { class: 'minfo' },
    em(m.playing === true ? tr('SONANDO') : tr('EN PAUSA')), h('div', { class: 'mtitle', text: m.title }), small(by))];
}

function notes(it) {
  const text = typeof it.text === 'string' ? it.text : '';
  if (S.edit) return [em(tr('NOTAS')), h('textarea', { 'data-note': '', placeholder: tr('Escribe aquí…'), spellcheck: 'false' }, text)];
  return [em(tr('NOTAS')), h('div', { class: 'ntext', text: text || tr('Edita los widgets para escribir aquí.') })];
}

// The zone's time as hh:mm, or "--:--" for a zone this browser does not know.
function zoneTime(tz, now) {
  const t = zoneClock(tz, now);
  return t ? pad(t[0]) + ':' + pad(t[1]) : '--:--';
}

function world(it, now) {
  const tz = typeof it.tz === 'string' && it.tz ? it.tz : DEFAULT_ZONE;
  const known = ZONES.find(([id]) => id === tz);
  let name;
  if (S.edit) {
    const list = known ? ZONES : [...ZONES, [tz, tz]];
    name = h('select', { 'data-tz': '' }, list.map(([id, key]) => h('option', { value: id, selected: id === tz, text: tr(key) })));
  } else {
    name = h('div', { class: 'wzone', text: known ? tr(known[1]) : tz });
  }
  return [em(tr('HORA MUNDIAL')), name, h('div', { class: 'wtime', text: zoneTime(tz, now) })];
}

const BASE = {
  clock: ['clock', clock], calendar: ['cal', calendar], weather: ['weather', weather], battery: ['bat', battery],
  music: ['music', music], notes: ['notes', notes], world: ['world', world],
};

// What a base card's content is drawn from, besides the language and its size: equal inputs draw
// an equal card.
const INPUTS = {
  clock: (it, now) => [now.toDateString(), hhmm(now)],
  calendar: (it, now) => [now.toDateString()],
  weather: () => [cityOf(S.cfg), S.weather],
  battery: () => [S.battery],
  music: () => [S.media],
  notes: (it) => [it.text, S.edit],
  world: (it, now) => [it.tz, zoneTime(typeof it.tz === 'string' && it.tz ? it.tz : DEFAULT_ZONE, now), S.edit],
};

export const isBase = (kind) => Object.hasOwn(BASE, kind);
export const baseInputs = (it, now) => JSON.stringify([I18N.lang, I18N.locale(), it.size, ...INPUTS[it.kind](it, now)]);
export const baseClass = (kind) => BASE[kind][0];
export const baseContent = (it, now) => BASE[it.kind][1](it, now);
