// The clock, date and progress cards: drawn from the computer's clock at every redraw, with
// nothing to load.
import { dateText, zoneClock } from '../lib/formats.js';
import { caps, dots, fmt, opt, ringWith, SKY } from './parts.js';

const ORANGE = '#ff9f0a';

// A dial's markup by its size, time and ticks: the same few are drawn at every redraw.
const dials = new Map();

function dial(size, hours, minutes, ticks) {
  const key = `${size} ${hours} ${minutes} ${ticks}`;
  let out = dials.get(key);
  if (out === undefined) {
    if (dials.size >= 64) dials.clear();
    out = dialMarkup(size, hours, minutes, ticks);
    dials.set(key, out);
  }
  return out;
}

function dialMarkup(size, hours, minutes, ticks) {
  const c = size / 2;
  const hand = (angle, len, width, colour) => `<line x1="${c}" y1="${c}" x2="${c}" y2="${c - len}" stroke="${colour}"`
    + ` stroke-width="${width}" stroke-linecap="round" transform="rotate(${angle} ${c} ${c})"/>`;
  let marks = '';
  if (ticks) {
    for (let i = 0; i < 12; i++) {
      const major = i % 3 === 0;
      marks += `<line x1="${c}" y1="${size * 0.06}" x2="${c}" y2="${size * (major ? 0.16 : 0.11)}" stroke="rgba(255,255,255,${major ? 0.9 : 0.5})"`
        + ` stroke-width="${size * (major ? 0.025 : 0.012)}" stroke-linecap="round" transform="rotate(${i * 30} ${c} ${c})"/>`;
    }
  }
  return `<svg class="wm-dial" width="${size}" height="${size}" viewBox="0 0 ${size} ${size}">`
    + `<circle cx="${c}" cy="${c}" r="${c - 1}" fill="rgba(255,255,255,.08)" stroke="rgba(255,255,255,.25)"/>${marks}`
    + hand(((hours % 12) + minutes / 60) * 30, size * 0.26, size * 0.045, '#fff')
    + hand(minutes * 6, size * 0.38, size * 0.03, '#fff')
    + `<circle cx="${c}" cy="${c}" r="${size * 0.04}" fill="${ORANGE}"/></svg>`;
}

// Segments a to g of each digit, clockwise from the top, g the middle.
const SEGMENTS = ['abcdef', 'bc', 'abdeg', 'abcdg', 'bcfg', 'acdfg', 'acdefg', 'abc', 'abcdefg', 'abcdfg'];
const SEGMENT_SHAPES = {
  a: [4, 0, 24, 6], b: [26, 4, 6, 22], c: [26, 30, 6, 22], d: [4, 50, 24, 6],
  e: [0, 30, 6, 22], f: [0, 4, 6, 22], g: [4, 25, 24, 6],
};

function segmentMarkup(lit) {
  let out = '<svg class="wm-seg" width="32" height="56" viewBox="0 0 32 56">';
  for (const [name, [x, y, w, h]] of Object.entries(SEGMENT_SHAPES)) {
    out += `<rect x="${x}" y="${y}" width="${w}" height="${h}" rx="3" fill="${lit.includes(name) ? ORANGE : 'rgba(255,255,255,.1)'}"/>`;
  }
  return out + '</svg>';
}

const DIGITS = SEGMENTS.map(segmentMarkup);
const UNLIT = segmentMarkup('');
const segmentDigit = (digit) => DIGITS[digit] || UNLIT;

// Hours and minutes in the zone, or of the local clock when the zone is not one.
const zoneTime = (zone, now) => zoneClock(zone, now) || [now.getHours(), now.getMinutes()];

const longDate = (now, locale) => dateText(locale, { weekday: 'long', day: 'numeric', month: 'long' }, now);

export function dayFraction(now) {
  return (now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000) / 86400;
}

export function monthFraction(now) {
  const days = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate();
  return (now.getDate() - 1 + dayFraction(now)) / days;
}

export function yearFraction(now) {
  const start = new Date(now.getFullYear(), 0, 1).getTime();
  const next = new Date(now.getFullYear() + 1, 0, 1).getTime();
  return (now.getTime() - start) / (next - start);
}

const floorPct = (fraction) => Math.min(100, Math.max(0, Math.floor(fraction * 100)));

function progressRing(name, fraction) {
  return (item, data, ctx) => {
    const p = floorPct(fraction(new Date()));
    return `<em>${ctx.esc(caps(ctx.tr(name), ctx.locale))}</em>${ringWith(p, SKY, `${ctx.esc(fmt(ctx.locale, p))} %`, { size: 90 })}`;
  };
}

export function clockKinds() {
  const group = 'Relojes';
  const zones = [['a', 'Europe/Paris'], ['b', 'America/New_York'], ['c', 'Asia/Tokyo']];
  return [
    ['flip', {
      name: 'Reloj de hojas', group, size: 'm', cls: 'flip',
      render: (item, data, ctx) => {
        const now = new Date();
        const [h, m] = [ctx.pad(now.getHours()), ctx.pad(now.getMinutes())];
        const leaf = (d) => `<b class="wm-leaf">${d}</b>`;
        return `<div class="wm-flip">${leaf(h[0])}${leaf(h[1])}<i>:</i>${leaf(m[0])}${leaf(m[1])}</div>`;
      },
    }],
    ['analog', {
      name: 'Reloj analógico', group, size: 's', cls: 'analog',
      render: (item) => {
        const now = new Date();
        return dial(item.size === 'l' ? 260 : 128, now.getHours(), now.getMinutes(), true);
      },
    }],
    ['segment', {
      name: 'Reloj digital', group, size: 'm', cls: 'segc',
      render: (item, data, ctx) => {
        const now = new Date();
        const digits = (ctx.pad(now.getHours()) + ctx.pad(now.getMinutes())).split('').map(Number);
        return `<div class="wm-segs">${segmentDigit(digits[0])}${segmentDigit(digits[1])}<i class="wm-colon"><b></b><b></b></i>`
          + `${segmentDigit(digits[2])}${segmentDigit(digits[3])}</div><div class="wm-sub">${ctx.esc(longDate(now, ctx.locale))}</div>`;
      },
    }],
    ['date', {
      name: 'Fecha', group, size: 's', cls: 'clock',
      render: (item, data, ctx) => {
        const now = new Date();
        return `<em>${ctx.esc(caps(dateText(ctx.locale, { weekday: 'long' }, now), ctx.locale))}</em>`
          + `<div class="wm-big">${ctx.esc(dateText(ctx.locale, { day: 'numeric', month: 'short' }, now))}</div>`
          + `<div class="wm-sub">${ctx.esc(dateText(ctx.locale, { year: 'numeric' }, now))}</div>`;
      },
    }],
    ['daynum', {
      name: 'Día del mes', group, size: 's', cls: 'daynum',
      render: (item, data, ctx) => {
        const now = new Date();
        return `<em>${ctx.esc(caps(dateText(ctx.locale, { month: 'long' }, now), ctx.locale))}</em>`
          + `<div class="wm-daynum">${ctx.esc(fmt(ctx.locale, now.getDate()))}</div>`
          + `<div class="wm-sub">${ctx.esc(dateText(ctx.locale, { weekday: 'long' }, now))}</div>`;
      },
    }],
    ['today', {
      name: 'Hoy', group, size: 'm', cls: 'today',
      render: (item, data, ctx) => {
        const now = new Date();
        const date = longDate(now, ctx.locale);
        return `<div class="wm-time">${ctx.pad(now.getHours())}:${ctx.pad(now.getMinutes())}</div>`
          + `<div class="wm-sub">${ctx.esc(caps(date.charAt(0), ctx.locale) + date.slice(1))}</div>`;
      },
    }],
    ['world3', {
      name: 'Tres ciudades', group, size: 'm', cls: 'world3',
      fields: zones.map(([k, def]) => ({ k, label: 'Ciudad', def })),
      render: (item, data, ctx) => {
        const now = new Date();
        const cells = zones.map(([k, def]) => {
          const zone = opt(item, k, def).trim() || 'UTC';
          const [h, m] = zoneTime(zone, now);
          const label = zone.split('/').pop().replace(/_/g, ' ');
          return `<div class="wm-zone">${dial(84, h, m, false)}<small>${ctx.esc(label)}</small></div>`;
        });
        return `<div class="wm-zones">${cells.join('')}</div>`;
      },
    }],
  ];
}

export function progressKinds() {
  const group = 'Progreso';
  return [
    ['prog_day', { name: 'Día', group, size: 's', cls: 'prog', render: progressRing('Día', dayFraction) }],
    ['prog_month', { name: 'Mes', group, size: 's', cls: 'prog', render: progressRing('Mes', monthFraction) }],
    ['prog_year', {
      name: 'Año', group, size: 's', cls: 'prog',
      render: (item, data, ctx) => {
        const now = new Date();
        const p = floorPct(yearFraction(now));
        return `<em>${ctx.esc(String(now.getFullYear()))}</em><div class="wm-big">${ctx.esc(fmt(ctx.locale, p))} %</div>${dots(100, p, 'wm-dots100')}`;
      },
    }],
  ];
}
