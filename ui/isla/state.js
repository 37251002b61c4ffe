// The island page's state, the sizes of its shapes by style, and the one way it writes times.

export const S = {
  mode: 'compact', // compact, expanded, alert, or one of the converter's modes
  page: 0, // expanded panel: 0 Now, 1 Timer and ambience, 2 Shortcuts
  hover: false,
  geo: { style: 'pill', notchW: 0, notchH: 0, sides: false, left: 'clock', right: 'battery', shortcut: false },
  media: null,
  mediaAt: 0,
  power: null,
  weather: null,
  timer: null, // { end (ms since 1970), total (s), label }
  noise: null,
  flash: null, // { icon, left, right, tone }
  curW: 100,
  curH: 26,
  lastSig: '',
};

export const CONVERTER_MODES = ['drop', 'ring', 'busy', 'need'];
export const isConverterMode = (mode) => CONVERTER_MODES.includes(mode);

// Width of the expanded panel and of the converter's layer.
export const W = 330;

const SHAPES = {
  pill: { idle: [100, 26], idleSides: [158, 26], media: [168, 28], timer: [138, 28], both: [206, 28], alert: [290, 50], flash: [236, 30] },
  notch: { idle: [124, 30], idleSides: [158, 30], media: [172, 30], timer: [142, 30], both: [210, 30], alert: [296, 54], flash: [240, 32] },
};

// The sizes [width, height] of one style, with or without side items.
export function sizesFor(style, sides) {
  const t = SHAPES[style === 'notch' ? 'notch' : 'pill'];
  return { idle: sides ? t.idleSides : t.idle, media: t.media, timer: t.timer, both: t.both, alert: t.alert, flash: t.flash, W };
}

export let sizes = sizesFor('pill', false);

// Merges a style record from the core into the page's; fields of the wrong type are left as they were.
export function applyGeo(g) {
  if (!g || typeof g !== 'object') return;
  const geo = S.geo;
  if (typeof g.style === 'string') geo.style = g.style === 'notch' ? 'notch' : 'pill';
  for (const k of ['notchW', 'notchH']) if (Number.isFinite(g[k])) geo[k] = g[k];
  for (const k of ['sides', 'shortcut']) if (typeof g[k] === 'boolean') geo[k] = g[k];
  for (const k of ['left', 'right']) if (typeof g[k] === 'string') geo[k] = g[k];
  sizes = sizesFor(geo.style, geo.sides);
}

const two = (n) => String(n).padStart(2, '0');

// Seconds as m:ss, or h:mm:ss with hours; rounded to whole seconds, nothing below 0.
export function mmss(seconds) {
  const s = Number.isFinite(seconds) ? Math.max(0, Math.round(seconds)) : 0;
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h ? `${h}:${two(m)}:${two(s % 60)}` : `${m}:${two(s % 60)}`;
}

export const hasMedia = () => !!(S.media && S.media.title);

// Where the song is now: the last position plus the time since it arrived while it plays.
export function mediaPosition() {
  const m = S.media;
  if (!m) return 0;
  const pos = Number(m.position) || 0;
  const dur = Number(m.duration) || 0;
  const now = m.playing ? pos + (Date.now() - S.mediaAt) / 1000 : pos;
  return dur > 0 ? Math.min(dur, now) : now;
}

// Seconds left on the running timer.
export const timerLeft = () => (S.timer ? (S.timer.end - Date.now()) / 1000 : 0);
