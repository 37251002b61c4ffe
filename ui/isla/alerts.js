// Alerts and flashes. Alerts wait in line (the newest few of them) and each is shown for its whole
// time; a charger change with side items in the compact island, or a connected device, shows as a
// short side flash.
import { h } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S, sizes } from './state.js';
import { setShape } from './shape.js';
import { render, showLayer } from './render.js';
import { symbol } from './parts.js';
import { iconOf } from './devices.js';

const TONE = { check: 'green', file: 'red', timer: 'orange', bell: 'orange', plug: 'green', 'battery-low': 'red', music: 'green' };
const WIGGLE = new Set(['bell', 'timer']);
const CHARGER = new Set(['plug', 'battery', 'battery-low']);
const DEFAULT_MS = 3500;
const FLASH_MS = 4500;
// Alerts waiting behind the one shown; beyond it the oldest waiting ones are dropped.
export const MAX_WAITING = 5;

const queue = [];
let shown = null;
let endTimer = 0;
let flashTimer = 0;

const str = (v) => (typeof v === 'string' ? v : '');
const msOf = (a) => (Number.isFinite(a.ms) && a.ms > 0 ? Math.round(a.ms) : DEFAULT_MS);
const peek = (ms, important) => invoke('isla_peek', { ms, important: important === true }).catch(() => {});

// A text too long for its line takes a second one, and the pill grows by that line.
const SECOND_LINE = 16;

function draw(a) {
  const name = a.icon || 'bell';
  const circle = h('span', { class: 'alert-icon ' + (TONE[name] || 'neutral') + (WIGGLE.has(name) ? ' wiggle' : '') }, symbol(name));
  const text = h('span', { text: a.text });
  const content = h('div', { class: 'row alert' }, circle, h('span', { class: 'alert-text' }, h('b', { text: a.title }), text));
  const [w, ht] = sizes.alert;
  showLayer('alert', content, sizes.alert);
  const two = text.scrollWidth > text.clientWidth;
  content.classList.toggle('two', two);
  const size = two ? [w, ht + SECOND_LINE] : sizes.alert;
  showLayer('alert', null, size);
  setShape(size[0], size[1], true);
}

function showNext() {
  const a = queue.shift();
  shown = a;
  clearTimeout(endTimer);
  S.mode = 'alert';
  draw(a);
  const ms = msOf(a);
  peek(ms + 500, a.important);
  endTimer = setTimeout(finish, ms);
}

function finish() {
  shown = null;
  if (queue.length) return showNext();
  S.mode = S.hover ? 'expanded' : 'compact';
  render(true);
}

// Shows an alert {icon, title, text, ms, important, action}, or lines it up behind the one showing.
export function alertShow(a) {
  queue.push(a);
  if (!shown) showNext();
  else if (queue.length > MAX_WAITING) queue.splice(0, queue.length - MAX_WAITING);
}

// The converter takes the island over: the showing alert ends now, without drawing anything.
export function dropShownAlert() {
  clearTimeout(endTimer);
  shown = null;
}

// Draws the showing alert again, in a new style or language.
export function redrawAlert() {
  if (shown) draw(shown);
}

// A click on the showing alert: with an action, it runs and the island goes compact; without one,
// the island opens. An alert waiting in line comes next either way.
export function alertClick() {
  const a = shown;
  if (!a) return;
  clearTimeout(endTimer);
  shown = null;
  if (a.action) a.action();
  if (queue.length) return showNext();
  S.mode = a.action ? 'compact' : 'expanded';
  render(true);
}

// A side flash {icon, left, right, tone} for `ms`; drawn while the island is compact.
export function showFlash(f, ms = FLASH_MS) {
  S.flash = f;
  clearTimeout(flashTimer);
  flashTimer = setTimeout(() => {
    S.flash = null;
    render();
  }, ms);
  if (S.mode === 'compact') render();
}

// `isla:alert` from the core.
export function onAlert(p) {
  if (!p || typeof p !== 'object') return;
  const a = { icon: str(p.icon), title: str(p.title), text: str(p.text), ms: p.ms, important: p.important === true };
  if (a.icon === 'download') a.action = () => invoke('update_show').catch(() => {});
  if (S.geo.sides && CHARGER.has(a.icon) && S.mode === 'compact') {
    const pct = a.text.match(/\d+ ?%/);
    showFlash({ icon: a.icon, left: a.title, right: pct ? pct[0] : '', tone: a.icon === 'battery-low' ? 'red' : 'green' }, Math.min(msOf(a), 5000));
    peek(4000, a.important);
    return;
  }
  alertShow(a);
}

// `isla:device`: a newly connected device.
export function onDevice(d) {
  if (!d || typeof d !== 'object') return;
  const name = str(d.name);
  const drawing = iconOf(name, d.kind);
  const battery = Number.isInteger(d.battery) ? d.battery : null;
  if (S.geo.sides) showFlash({ icon: drawing, left: name, right: battery === null ? tr('Conectado') : `${battery}%`, tone: 'green' }, 5200);
  else alertShow({ icon: drawing, title: name, text: str(d.detail) || tr('Conectado'), ms: 4000 });
}
