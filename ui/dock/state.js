// The dock page's state: the last dock state from the core, what the page knows of the cursor and
// of its visibility, and the sizes derived from them.

export const DEFAULT_STATE = {
  items: [], size: 52, magnify: true, mac: true, glassIcons: false, autohide: 'smart',
  position: 'bottom', magLevel: 1.8, tint: 'auto', tintColor: '',
};

export const S = {
  state: { ...DEFAULT_STATE },
  visible: false,
  hovering: false,
  // The icon size s of the last drawing, and the scales of the row's elements in display order.
  size: DEFAULT_STATE.size,
  scales: [],
  // The cursor along the dock in CSS pixels, or null.
  mouseX: null,
  // Keys of programs being started.
  bouncing: new Set(),
  // The drag in progress: { item, el, x, y, moved, movable, marks }.
  drag: null,
  // The key of the item files are dragged over, or null.
  dropKey: null,
  // The item of the open menu ({ key: '' } away from any item), or null.
  menu: null,
  lastHit: '',
};

const KINDS = new Set(['start', 'search', 'quillbeam', 'app', 'folder', 'trash', 'sep']);

function readItem(it) {
  if (!it || typeof it !== 'object' || typeof it.key !== 'string') return null;
  return {
    key: it.key,
    name: typeof it.name === 'string' ? it.name : '',
    kind: KINDS.has(it.kind) ? it.kind : 'app',
    pinned: it.pinned === true,
    fixed: it.fixed === true,
    running: it.running === true,
    active: it.active === true,
  };
}

// A dock state from the core over the page's; fields of the wrong type keep their defaults.
export function readState(p) {
  if (!p || typeof p !== 'object') return null;
  const out = { ...DEFAULT_STATE };
  for (const k of Object.keys(DEFAULT_STATE)) {
    if (k !== 'items' && typeof p[k] === typeof DEFAULT_STATE[k]) out[k] = p[k];
  }
  if (p.magLevel === null) out.magLevel = null;
  out.items = Array.isArray(p.items) ? p.items.map(readItem).filter(Boolean) : [];
  return out;
}

export const isVertical = (st) => st.position === 'left' || st.position === 'right';
// Along the dock and away from its screen edge, in CSS pixels.
export const along = (st, e) => (isVertical(st) ? e.clientY : e.clientX);
export function away(st, dx, dy) {
  if (st.position === 'left') return dx;
  if (st.position === 'right') return -dx;
  return -dy;
}

export const magLevel = (st) => (st.magLevel === 0 || st.magLevel === null || !Number.isFinite(st.magLevel) ? 1.8 : st.magLevel);

// The greatest scale an icon of size s grows to: no icon passes 160 pixels.
export const maxScale = (st, s) => (st.magnify ? Math.max(1, Math.min(magLevel(st), 160 / s)) : 1);

// A pin of the user's: the only kind of item a drag moves.
export const userPin = (item) => item.pinned && !item.fixed;

export const macLook = (st) => st.mac && !st.glassIcons;

// The icon size in CSS pixels: the set size, made smaller when the row, with room for the
// magnified icons, would not fit the window's length.
export function iconSize(st, windowLength) {
  const seps = st.items.filter((it) => it.kind === 'sep').length;
  const n = Math.max(1, st.items.length - seps);
  const room = windowLength - 48 - 13 * seps;
  const grow = st.magnify ? (Math.min(magLevel(st), 2.4) - 1) * 2.7 : 0;
  const size = Number.isFinite(st.size) ? st.size : DEFAULT_STATE.size;
  return Math.max(20, Math.min(size, Math.floor((room - 6 * n) / (n + grow))));
}
