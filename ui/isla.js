// The island at the top of the screen: a pill or notch that shows the clock, side items, now
// playing, timers, alerts and flashes, and opens into a panel of three pages while the cursor is on
// it. The core decides hover and visibility; the page animates its shape and reports its solid size.
// Every outside text (alert titles and texts, song titles, device and file names) goes in as text.
import { $ } from './lib/dom.js';
import { invoke, listen, shell } from './lib/shell.js';
import { I18N, onLanguage } from './lib/texts.js';
import { S, applyGeo, isConverterMode } from './isla/state.js';
import { bindShape, repaintShape } from './isla/shape.js';
import { render, goLive } from './isla/render.js';
import { alertClick, onAlert, onDevice, redrawAlert } from './isla/alerts.js';
import { onMedia, mediaControl } from './isla/media.js';
import { startTimer, addMinute, cancelTimer, tick, toggleNoise } from './isla/timers.js';
import { listenForFiles, pickFiles, converterClick } from './isla/convert.js';
import { listenWeather, askWeather } from './isla/weather.js';

const HOVER_OFF_MS = 250;
const WHEEL_STEP = 45;
const WHEEL_REST_MS = 420;
const DRAG_PAGE_PX = 50;
const POWER_EVERY_MS = 20000;

let hoverTimer = 0;
// The cursor came onto the island in the column of the compact quick button: it stays compact for
// the button to be pressed until the cursor moves out of that column. The column is a little wider
// than the button, reaching the island's edge, so that a hand on its way to the button does not
// open the island first.
const QUICK_REACH = 10;
let onQuick = false;

function open() {
  if (!S.hover || S.mode === 'alert' || isConverterMode(S.mode)) return;
  if (S.mode !== 'expanded') S.page = 0;
  S.mode = 'expanded';
  render();
}

const quickButton = () => (S.mode === 'compact' ? document.querySelector('#layer-compact [data-shortcut]') : null);

function inQuickColumn(x) {
  const b = quickButton();
  if (!b) return false;
  const r = b.getBoundingClientRect();
  return x >= r.left - QUICK_REACH && x <= r.right + QUICK_REACH;
}

// Where the cursor is, as a page x. The page hears no pointer before the window takes the mouse,
// so the cursor's place is asked of the shell.
async function cursorX() {
  try {
    const win = shell.window.getCurrent();
    const [c, at, scale] = await Promise.all([win.call('cursor_position'), win.call('inner_position'), win.scaleFactor()]);
    return (c.x - at.x) / scale;
  } catch (e) {
    return null;
  }
}

function setHover(on) {
  S.hover = on;
  onQuick = false;
  clearTimeout(hoverTimer);
  if (on) {
    if (!quickButton()) return open();
    cursorX().then((x) => {
      if (x !== null && S.hover && inQuickColumn(x)) onQuick = true;
      else open();
    });
    return;
  }
  hoverTimer = setTimeout(() => {
    if (S.hover || S.mode !== 'expanded') return;
    S.mode = 'compact';
    render();
  }, HOVER_OFF_MS);
}

function turnPage(by) {
  const page = Math.min(2, Math.max(0, S.page + by));
  if (page === S.page) return;
  S.page = page;
  render();
}

function applyStyle(g) {
  applyGeo(g);
  document.body.classList.toggle('notch', S.geo.style === 'notch');
  repaintShape();
  if (S.mode === 'alert') redrawAlert();
  render(true);
}

const isPower = (p) => p && typeof p === 'object' && typeof p.ac === 'boolean' && Number.isFinite(p.pct);
const sidesShown = () => S.geo.sides && S.mode === 'compact';

function setPower(p) {
  if (!isPower(p)) return;
  S.power = p;
  if (sidesShown()) render();
}

function pollPower() {
  invoke('isla_power').then(setPower, () => {});
}

// Clicks on the pill, by the element under the cursor; the first match wins.
const CLICKS = [
  ['[data-media]', (el) => mediaControl(el.dataset.media)],
  ['[data-timer]', (el) => startTimer(Number(el.dataset.timer), el.dataset.label)],
  ['[data-plus]', addMinute],
  ['[data-cancel]', cancelTimer],
  ['[data-noise]', (el) => toggleNoise(el.dataset.noise)],
  ['[data-music]', (el) => invoke('open_music', { app: el.dataset.music }).catch(() => {})],
  ['[data-wallpaper]', () => invoke('rotate_now').catch(() => {})],
  ['[data-convert]', pickFiles],
  ['[data-tab]', (el) => { S.page = Number(el.dataset.tab); render(); }],
  ['[data-conv]', converterClick],
];

function bindInput() {
  const pill = $('pill');
  let swallowClick = false;
  pill.addEventListener('click', (e) => {
    if (swallowClick) {
      swallowClick = false;
      return;
    }
    const target = e.target instanceof Element ? e.target : null;
    for (const [sel, fn] of CLICKS) {
      const el = target && target.closest(sel);
      if (el && pill.contains(el)) return fn(el);
    }
    if (S.mode === 'alert') alertClick();
  });
  document.addEventListener('click', (e) => {
    if (e.target instanceof Element && e.target.closest('[data-shortcut]')) invoke('notch_shortcut').catch(() => {});
  });
  document.addEventListener('pointermove', (e) => {
    if (!onQuick || inQuickColumn(e.clientX)) return;
    onQuick = false;
    open();
  });

  // Wheel and touchpad: the larger delta adds up; past 45 one page, then a short rest.
  let sum = 0;
  let restUntil = 0;
  pill.addEventListener('wheel', (e) => {
    if (S.mode !== 'expanded') return;
    e.preventDefault();
    if (Date.now() < restUntil) return;
    sum += Math.abs(e.deltaX) > Math.abs(e.deltaY) ? e.deltaX : e.deltaY;
    if (Math.abs(sum) <= WHEEL_STEP) return;
    turnPage(sum > 0 ? 1 : -1);
    sum = 0;
    restUntil = Date.now() + WHEEL_REST_MS;
  }, { passive: false });

  // A horizontal drag turns the page the other way, and the click it ends with is dropped.
  let downX = null;
  pill.addEventListener('pointerdown', (e) => {
    downX = S.mode === 'expanded' ? e.clientX : null;
    swallowClick = false;
  });
  pill.addEventListener('pointerup', (e) => {
    if (downX === null) return;
    const dx = e.clientX - downX;
    downX = null;
    if (Math.abs(dx) <= DRAG_PAGE_PX) return;
    swallowClick = true;
    turnPage(dx < 0 ? 1 : -1);
  });
}

function listenAll() {
  return Promise.all([
    listen('isla:style', applyStyle),
    listen('isla:hover', (v) => setHover(v === true)),
    listen('isla:visible', (v) => $('isla').classList.toggle('tucked', v === false)),
    listen('isla:media', onMedia),
    listen('isla:alert', onAlert),
    listen('isla:power', setPower),
    listenWeather(() => { if (sidesShown()) render(); }),
    listen('isla:device', onDevice),
    listenForFiles(),
  ]);
}

onLanguage(() => {
  S.lastSig = '';
  if (S.mode === 'alert') return;
  render(true);
});

async function start() {
  I18N.apply();
  bindShape($('clip'));
  bindInput();
  await listenAll();
  askWeather(render);
  pollPower();
  setInterval(pollPower, POWER_EVERY_MS);
  let style = null;
  try { style = await invoke('isla_info'); } catch (e) { /* the default style */ }
  goLive();
  applyStyle(style);
  setInterval(tick, 1000);
}

// Handles for the page tests and the console; no module reads them.
window.QuillbeamIsla = { state: () => S };

start();
