// The widgets' grid: card sizes, the cells of a page, snapping to the nearest free cell, and the
// layouts a desktop starts with. Positions are fractions of the page's width and height.

export const PITCH = 186;
export const CELL = 170;
const GAP = PITCH - CELL;
const TOP = 64;
const BOTTOM = 120;

const SIZES = { s: [170, 170], m: [356, 170], l: [356, 356] };
const SPANS = { s: [1, 1], m: [2, 1], l: [2, 2] };

export const sizeOf = (size) => SIZES[size] || SIZES.s;
export const spanOf = (size) => SPANS[size] || SPANS.s;

export function gridOf(W, H) {
  const cols = Math.max(2, Math.floor((W - 80 + GAP) / PITCH));
  const rows = Math.max(2, Math.floor((H - TOP - BOTTOM + GAP) / PITCH));
  return { W, H, cols, rows, ox: Math.round((W - (cols * PITCH - GAP)) / 2), oy: TOP };
}

export function cellOf(item, g) {
  return [Math.round((Number(item.x) * g.W - g.ox) / PITCH), Math.round((Number(item.y) * g.H - g.oy) / PITCH)];
}

export function placeAt(item, cc, rr, g) {
  item.x = (g.ox + cc * PITCH) / g.W;
  item.y = (g.oy + rr * PITCH) / g.H;
}

// The cells the items cover, as "c,r" keys.
export function busyCells(items, g) {
  const busy = new Set();
  for (const o of items) {
    const [oc, or] = cellOf(o, g);
    const [ow, oh] = spanOf(o.size);
    for (let i = 0; i < ow; i++) for (let j = 0; j < oh; j++) busy.add((oc + i) + ',' + (or + j));
  }
  return busy;
}

// Moves `item` to the free cell nearest to (c, r) among the cells its span fits in, the others'
// cells being busy; with none free, (c, r) clamped into that range.
export function snap(item, c, r, others, g) {
  const [sw, sh] = spanOf(item.size);
  const busy = busyCells(others, g);
  const maxC = Math.max(0, g.cols - sw);
  const maxR = Math.max(0, g.rows - sh);
  let best = null;
  let bestD = Infinity;
  for (let cc = 0; cc <= maxC; cc++) {
    for (let rr = 0; rr <= maxR; rr++) {
      let free = true;
      for (let i = 0; i < sw && free; i++) for (let j = 0; j < sh && free; j++) free = !busy.has((cc + i) + ',' + (rr + j));
      if (!free) continue;
      const d = (cc - c) ** 2 + (rr - r) ** 2;
      if (d < bestD) { bestD = d; best = [cc, rr]; }
    }
  }
  const clamp = (v, hi) => Math.min(hi, Math.max(0, Number.isFinite(v) ? v : 0));
  const [cc, rr] = best || [clamp(c, maxC), clamp(r, maxR)];
  placeAt(item, cc, rr, g);
}

// Snaps each item in turn against the ones before it.
export function snapAll(items, g) {
  items.forEach((it, i) => {
    const [c, r] = cellOf(it, g);
    snap(it, c, r, items.slice(0, i), g);
  });
}

export function newId() {
  let id = '';
  for (let i = 0; i < 7; i++) id += Math.floor(Math.random() * 36).toString(36);
  return id;
}

export const newItem = (kind, size, x, y) => ({ id: newId(), kind, x, y, size, text: null, tz: null, opts: null });

const SUGGESTED = [['clock', 's', 0, 0], ['calendar', 's', 1, 0], ['weather', 's', 0, 1], ['battery', 's', 1, 1], ['music', 'm', 0, 2]];

// The five cards of a fresh desktop, in the grid's two right-hand columns.
export function suggested(g) {
  const c = g.cols - 2;
  return SUGGESTED.map(([kind, size, dc, r]) => {
    const it = newItem(kind, size, 0, 0);
    placeAt(it, c + dc, r, g);
    return it;
  });
}

// The layout for settings with kinds but no positions yet: the suggested cards of those kinds on
// the grid, or the kinds stacked in two columns at the chosen side without it.
export function firstLayout(kinds, grid, side, g) {
  if (!Array.isArray(kinds) || kinds.length === 0) return [];
  if (grid) return suggested(g).filter((it) => kinds.includes(it.kind));
  const out = [];
  let col = 0;
  let row = 0;
  for (const kind of kinds) {
    const size = kind === 'music' ? 'm' : 's';
    if (size === 'm' && col === 1) { col = 0; row++; }
    const left = side === 'left' ? 140 + col * PITCH : g.W - 40 - 356 + col * PITCH;
    out.push(newItem(String(kind), size, left / g.W, (TOP + row * PITCH) / g.H));
    if (size === 'm') { col = 0; row++; } else if (++col > 1) { col = 0; row++; }
  }
  return out;
}
