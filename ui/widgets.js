// The desktop widgets: rounded cards on a grid over the primary monitor, shown on its wallpaper
// page and edited in the widget editor. `window.QuillbeamWidgets` drives them; the catalogue of
// widgets_more.js adds its kinds through `register`.
import { invoke, listen } from './lib/shell.js';
import { applyGlass } from './lib/glass_look.js';
import { S, pageGrid, itemOf, copy } from './widgets/state.js';
import { firstLayout, suggested, snapAll, newItem, sizeOf } from './widgets/grid.js';
import { NAMES, GROUPS, defs, register, defaultOpts, loadItems, startLoaders } from './widgets/catalogue.js';
import { isBase, DEFAULT_ZONE } from './widgets/cards.js';
import { loadWeather, cityOf } from './widgets/weather.js';
import { draw, redraw, redrawKind } from './widgets/draw.js';
import { enableEditing, snapItem } from './widgets/edit.js';
import { install } from './widgets_more.js';

const REDRAW_MS = 20000;
const WEATHER_MS = 30 * 60000;
const BATTERY_MS = 60000;

const has = (kind) => S.items.some((it) => it.kind === kind);
const every = (fn, ms) => S.timers.push(setInterval(fn, ms));

let batteryRead = false;
function readBattery() {
  invoke('battery_state').then((b) => { S.battery = b; batteryRead = true; redrawKind('battery'); }, () => {});
}

function readMedia() {
  invoke('media_now').then((m) => { S.media = m; redrawKind('music'); }, () => {});
}

const loadWeatherCards = () => loadWeather(() => redrawKind('weather'));

function stopTimers() {
  for (const t of S.timers) clearInterval(t);
  S.timers = [];
}

function restart() {
  stopTimers();
  S.gen++;
  applyGlass(S.cfg);
  S.grid = S.cfg.widgetsGrid !== false;
  const g = pageGrid();
  const stored = Array.isArray(S.cfg.widgetLayout) ? S.cfg.widgetLayout : [];
  S.items = stored.length ? copy(stored) : firstLayout(S.cfg.widgets, S.grid, S.cfg.widgetsSide, g);
  if (S.grid) snapAll(S.items, g);
  draw();
  if (!S.draws || S.items.length === 0) return;
  every(draw, REDRAW_MS);
  if (has('weather')) {
    loadWeatherCards();
    every(loadWeatherCards, WEATHER_MS);
  }
  if (has('battery')) {
    readBattery();
    every(readBattery, BATTERY_MS);
  }
  if (has('music')) readMedia();
  startLoaders(redraw);
}

const signature = (cfg, primary) => JSON.stringify([cfg.widgets, cfg.widgetLayout, cfg.weatherCity, cfg.glass, cfg.glassLevel, cfg.widgetsSide, primary === true]);

// A layout that started empty has no redraw running yet.
function keepDrawing() {
  if (!S.timers.length) every(draw, REDRAW_MS);
}

// Loads what a card that just came needs.
function loadFor(it) {
  if (it.kind === 'weather' && !S.weather) loadWeatherCards();
  else if (it.kind === 'battery') readBattery();
  else if (it.kind === 'music') readMedia();
  else if (defs[it.kind] && typeof defs[it.kind].load === 'function') loadItems([it], redraw);
}

let onConfigure = null;

const W = {
  config(cfg, primary) {
    if (!cfg || typeof cfg !== 'object') return;
    const sig = signature(cfg, primary);
    if (sig === S.sig) return;
    const before = S.sig ? JSON.parse(S.sig)[2] : undefined;
    if (cfg.weatherCity !== before) S.weather = null;
    S.sig = sig;
    S.cfg = cfg;
    S.draws = primary === true;
    restart();
  },
  editor(cfg) {
    S.cfg = cfg && typeof cfg === 'object' ? cfg : {};
    S.draws = true;
    S.edit = true;
    restart();
    enableEditing(() => onConfigure);
  },
  add(kind, options) {
    const def = defs[kind];
    if (!isBase(kind) && !def) return null;
    const size = (def && def.size) || (kind === 'music' ? 'm' : 's');
    const [w, ht] = sizeOf(size);
    const it = newItem(kind, size, (window.innerWidth - w) / 2 / window.innerWidth, (window.innerHeight - ht) / 2.6 / window.innerHeight);
    if (kind === 'world') it.tz = DEFAULT_ZONE;
    if (def) it.opts = defaultOpts(kind, options);
    S.items.push(it);
    if (S.grid) snapItem(it);
    keepDrawing();
    draw();
    loadFor(it);
    return copy(it);
  },
  layout: () => copy(S.items),
  grid: () => S.grid,
  setGrid(on) {
    S.grid = on === true;
    if (S.grid) snapAll(S.items, pageGrid());
    draw();
  },
  reset() {
    S.items = suggested(pageGrid());
    keepDrawing();
    draw();
    if (!S.weather) loadWeatherCards();
    if (!batteryRead) readBattery();
    readMedia();
  },
  relang() {
    draw();
    if (has('weather') && cityOf(S.cfg)) loadWeatherCards();
  },
  get: (id) => copy(itemOf(id)),
  configure(id, options) {
    const it = itemOf(id);
    if (!it) return;
    it.opts = { ...(it.opts && typeof it.opts === 'object' ? it.opts : {}), ...(options && typeof options === 'object' ? options : {}) };
    delete S.data[id];
    draw();
    loadFor(it);
  },
  defs,
  optsOf(id) {
    const it = itemOf(typeof id === 'object' && id ? id.id : id);
    return it && it.opts && typeof it.opts === 'object' ? copy(it.opts) : {};
  },
  register,
  NAMES,
  GROUPS,
  get onConfigure() { return onConfigure; },
  set onConfigure(fn) { onConfigure = typeof fn === 'function' ? fn : null; },
};

window.QuillbeamWidgets = W;
export default W;

listen('tovask:media', (m) => {
  S.media = m;
  redrawKind('music');
});

install(W);
