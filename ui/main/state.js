// The main window's page state, what it derives from it, and the repaint of the views that show it.
import { tr } from '../lib/texts.js';

export const S = {
  library: [],
  config: {},
  monitors: [],
  statuses: [],
  platform: undefined,
  filter: 'all',
  q: '',
  target: 0,
};

export const KIND = {
  video: { label: 'Video', icon: 'i-film' },
  scene: { label: 'Escena', icon: 'i-sparkles' },
  image: { label: 'Imagen', icon: 'i-picture' },
};

export const REASON = {
  visible: 'En vivo',
  covered: 'En pausa · tapado por ventanas',
  fullscreen: 'En pausa · pantalla completa',
  battery: 'En pausa · con batería',
  paused: 'En pausa (manual)',
  empty: 'Sin fondo',
};

export const monitorKey = (i) => String(i);
export const assignments = () => (S.config.assignments && typeof S.config.assignments === 'object' ? S.config.assignments : {});
export const favorites = () => (Array.isArray(S.config.favorites) ? S.config.favorites : []);
export const itemById = (id) => S.library.find((it) => it.id === id);
export const primaryIndex = () => {
  const m = S.monitors.find((x) => x.primary);
  return m ? m.index : 0;
};
export const statusOf = (index) => S.statuses[index];

export function screenLabel(m) {
  const name = m.primary ? tr('Principal') : tr('Pantalla {n}', { n: m.index + 1 });
  return name + ' · ' + m.w + '×' + m.h;
}

export function dotClass(st) {
  if (!st || st.reason === 'empty') return '';
  return st.playing ? 'on' : 'idle';
}

// Each view registers how it paints its parts; whatever changes the state asks for the parts that
// show what changed, so no view reaches into another.
const painters = new Map();
const ALL = ['target', 'hero', 'grid', 'screens', 'live', 'settings'];

export function painter(name, fn) {
  if (!painters.has(name)) painters.set(name, []);
  painters.get(name).push(fn);
}

export function repaint(...names) {
  for (const name of names) for (const fn of painters.get(name) || []) fn();
}

export const repaintAll = () => repaint(...ALL);
