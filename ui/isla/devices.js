// Drawings of connected devices: which drawing a device name gets, its maker's colours, and the
// drawings themselves as inline SVG.
import { icon, svg } from '../lib/dom.js';

// Maker colours: headband, cup light, cup dark, accent, and whether the cups carry an accent ring.
export const THEMES = {
  generic: { band: '#d9d9e2', light: '#5a5a66', dark: '#15151a', accent: '#30d158', ring: false },
  sony: { band: '#bfc0c8', light: '#3a3a42', dark: '#0c0c10', accent: '#c9a56b', ring: true },
  bose: { band: '#cfcfd6', light: '#44444c', dark: '#101013', accent: '#f1f1f5', ring: true },
  beats: { band: '#e9e9ee', light: '#e8333d', dark: '#6c0b12', accent: '#ffffff', ring: true },
  jbl: { band: '#c8c8d0', light: '#4a4a52', dark: '#121215', accent: '#ff6a13', ring: true },
  samsung: { band: '#d9d9e2', light: '#6f6f80', dark: '#1b1b22', accent: '#8ab4ff', ring: false },
};

const BRANDS = [
  ['sony', /sony|wh-|wf-|xm\d|mdr/],
  ['bose', /bose|quietcomfort|\bqc\d|nc ?700/],
  ['beats', /beats|powerbeats|studio buds|solo/],
  ['jbl', /jbl|tune|live pro|tour/],
  ['samsung', /galaxy|samsung|gear/],
];

// The maker of a device, from its name; the first match wins.
export function brandOf(name) {
  const n = String(name || '').toLowerCase();
  for (const [brand, re] of BRANDS) if (re.test(n)) return brand;
  return 'generic';
}

const EARBUDS = /buds|earbud|pods|wf-|tws|sport|ultra open|free|live pro|live buds|powerbeats/;

// The drawing of a device: "airpodsmax", "airpods", "earbuds:<brand>", "headphones:<brand>",
// "keyboard", "mouse", "speaker" or "device".
export function iconOf(name, kind) {
  const n = String(name || '').toLowerCase();
  if (/airpods ?max/.test(n)) return 'airpodsmax';
  if (n.includes('airpods')) return 'airpods';
  if (kind === 'headphones') return (EARBUDS.test(n) ? 'earbuds:' : 'headphones:') + brandOf(n);
  if (kind === 'keyboard' || kind === 'mouse' || kind === 'speaker') return kind;
  return 'device';
}

export const isDrawing = (name) => typeof name === 'string' && /^(airpods|airpodsmax|(earbuds|headphones):\w+|keyboard|mouse|speaker|device)$/.test(name);

const pic = (cls, ...kids) => svg('svg', { class: 'dev ' + cls, viewBox: '0 0 24 24', 'aria-hidden': 'true' }, ...kids);

function airpodsMax() {
  const t = { band: '#e4e4ea', cup: '#c9cad2', pad: '#9a9ba4' };
  return pic('max',
    svg('path', { d: 'M5 13V10a7 7 0 0 1 14 0v3', fill: 'none', stroke: t.band, 'stroke-width': 2.2, 'stroke-linecap': 'round' }),
    svg('rect', { x: 2.5, y: 11, width: 6, height: 9, rx: 3, fill: t.cup }),
    svg('rect', { x: 15.5, y: 11, width: 6, height: 9, rx: 3, fill: t.cup }),
    svg('rect', { x: 7.5, y: 12.5, width: 1.5, height: 6, rx: 0.75, fill: t.pad }),
    svg('rect', { x: 15, y: 12.5, width: 1.5, height: 6, rx: 0.75, fill: t.pad }));
}

// A case whose lid opens while the buds rise, then bob, with a pulsing green light.
function airpods() {
  const bud = (x) => svg('g', { class: 'bud' },
    svg('rect', { x: x - 0.9, y: 8.5, width: 1.8, height: 5, rx: 0.9, fill: '#fff', stroke: '#b9b9c0', 'stroke-width': 0.4 }),
    svg('circle', { cx: x, cy: 8, r: 2, fill: '#fff', stroke: '#b9b9c0', 'stroke-width': 0.4 }));
  return pic('airpods',
    bud(9.5), bud(14.5),
    svg('rect', { class: 'lid', x: 4, y: 10.2, width: 16, height: 3, rx: 1.5, fill: '#e9e9ee' }),
    svg('rect', { x: 4, y: 12.5, width: 16, height: 9, rx: 3.5, fill: '#f7f7f9' }),
    svg('path', { d: 'M4.3 14h15.4', stroke: '#c9c9d0', 'stroke-width': 0.5 }),
    svg('circle', { class: 'led', cx: 12, cy: 17.5, r: 0.9, fill: '#30d158' }));
}

function headphones(t) {
  const cup = (x) => [
    svg('rect', { x, y: 11, width: 6, height: 9.5, rx: 3, fill: t.dark }),
    svg('rect', { x: x + 1, y: 12, width: 4, height: 7.5, rx: 2, fill: t.light }),
    t.ring && svg('rect', { x: x + 0.5, y: 11.5, width: 5, height: 8.5, rx: 2.5, fill: 'none', stroke: t.accent, 'stroke-width': 0.7 }),
  ];
  return pic('over',
    svg('path', { d: 'M5 13V10a7 7 0 0 1 14 0v3', fill: 'none', stroke: t.band, 'stroke-width': 2, 'stroke-linecap': 'round' }),
    cup(2.5), cup(15.5));
}

function earbuds(brand, t) {
  if (brand === 'samsung') {
    const bean = (x, flip) => svg('path', {
      d: 'M0 -3.5c3 0 4.5 2 4.5 4s-1.7 3.5-4 3.5c-2.8 0-4.5-1.8-4.5-4s1.5-3.5 4-3.5z',
      transform: `translate(${x} 12) scale(${flip ? -1 : 1} 1)`, fill: t.light, stroke: t.accent, 'stroke-width': 0.6,
    });
    return pic('buds', bean(7.5, false), bean(16.5, true));
  }
  const bud = (x) => [
    svg('circle', { cx: x, cy: 9, r: 3.4, fill: t.dark }),
    svg('circle', { cx: x, cy: 9, r: 1.6, fill: t.light }),
    svg('rect', { x: x - 0.9, y: 11, width: 1.8, height: 8, rx: 0.9, fill: t.dark }),
    t.ring && svg('circle', { cx: x, cy: 9, r: 3, fill: 'none', stroke: t.accent, 'stroke-width': 0.6 }),
  ];
  return pic('buds', bud(7.5), bud(16.5));
}

// The drawing for a name from iconOf, as an element.
export function drawDevice(name) {
  const [kind, brand] = String(name).split(':');
  const t = THEMES[brand] || THEMES.generic;
  if (kind === 'airpodsmax') return airpodsMax();
  if (kind === 'airpods') return airpods();
  if (kind === 'headphones') return headphones(t);
  if (kind === 'earbuds') return earbuds(brand, t);
  if (kind === 'keyboard' || kind === 'mouse' || kind === 'speaker') return icon('i-' + kind, 'ico');
  return icon('i-bolt', 'ico');
}
