// The widget layer's page state.
import { gridOf } from './grid.js';

export const S = {
  cfg: {},
  draws: false, // the primary monitor's wallpaper page, or the editor
  edit: false,
  grid: true,
  items: [],
  weather: null, // { city, name, temp, code, max, min } or { city, error }
  battery: null, // the battery_state reply
  media: null,
  data: {}, // catalogue data by item id
  timers: [],
  lastReport: null,
  sig: null,
  gen: 0, // bumped by each restart, so loads of an earlier one are dropped
  dragging: false,
};

export const layer = () => document.getElementById('widgets');
export const pageGrid = () => gridOf(window.innerWidth, window.innerHeight);
export const itemOf = (id) => S.items.find((it) => it.id === id) || null;
export const copy = (v) => (v === undefined ? undefined : JSON.parse(JSON.stringify(v)));
