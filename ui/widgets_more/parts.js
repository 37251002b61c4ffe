// Pieces the catalogue cards share: rings, sparklines, bars and dots as SVG or markup, the number,
// byte and money formats, the waiting and error cards, and the option and reply helpers.
// Every text from outside reaches the markup through the context's escaping.
import { numberText } from '../lib/formats.js';
import { sizeText } from '../lib/sizes.js';

export const DAY = 86400000;

export const GREEN = '#5fe08a';
export const RED = '#ff5b5b';
export const SKY = '#7dd3fc';

const clamp = (v, lo, hi) => (Number.isFinite(v) ? Math.min(hi, Math.max(lo, v)) : lo);
const num = (v) => Math.round(v * 100) / 100;

// The colour of a load figure in percent.
export function loadColour(pct) {
  if (pct >= 90) return RED;
  if (pct >= 70) return '#ffb84d';
  return GREEN;
}

// A ring filled to `pct` clockwise from the top, on a `size` square box.
export function ring(pct, colour, { size = 92, w = 9 } = {}) {
  const c = size / 2;
  const r = (size - w) / 2 - 1;
  const len = 2 * Math.PI * r;
  const arc = (len * clamp(pct, 0, 100)) / 100;
  // An empty arc is left out: its round cap would still draw a dot.
  const fill = arc > 0 ? `<circle cx="${c}" cy="${c}" r="${num(r)}" fill="none" stroke="${colour}" stroke-width="${w}" stroke-linecap="round"`
    + ` stroke-dasharray="${num(arc)} ${num(len)}" transform="rotate(-90 ${c} ${c})"/>` : '';
  return `<svg class="wm-ring" width="${size}" height="${size}" viewBox="0 0 ${size} ${size}">`
    + `<circle cx="${c}" cy="${c}" r="${num(r)}" fill="none" stroke="rgba(255,255,255,.18)" stroke-width="${w}"/>${fill}</svg>`;
}

// A ring with a label (already markup) in its middle.
export function ringWith(pct, colour, label, opts = {}) {
  const size = opts.size || 92;
  return `<div class="wm-ringbox" style="width:${size}px;height:${size}px">${ring(pct, colour, opts)}`
    + `<b class="wm-ringlabel">${label}</b></div>`;
}

// A line through `values` over a w × h box; nothing for fewer than two values.
export function sparkline(values, { w = 140, h = 40, colour = SKY } = {}) {
  const v = (values || []).map(Number).filter(Number.isFinite);
  if (v.length < 2) return '';
  const lo = Math.min(...v, 0);
  const hi = Math.max(...v, 1e-9);
  const step = w / (v.length - 1);
  const points = v.map((x, i) => `${num(i * step)},${num(h - 3 - ((x - lo) / (hi - lo)) * (h - 6))}`).join(' ');
  return `<svg class="wm-spark" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">`
    + `<polyline points="${points}" fill="none" stroke="${colour}" stroke-width="2" stroke-linejoin="round" stroke-linecap="round"/></svg>`;
}

// A horizontal bar filled to `pct`.
export function bar(pct, colour) {
  return `<div class="wm-bar"><i style="width:${num(clamp(pct, 0, 100))}%;background:${colour}"></i></div>`;
}

// `count` dots of which the first `lit` are lit.
export function dots(count, lit, cls = '') {
  let out = `<div class="wm-dots ${cls}">`;
  for (let i = 0; i < count; i++) out += i < lit ? '<i class="on"></i>' : '<i></i>';
  return out + '</div>';
}

export function fmt(locale, value, options) {
  return numberText(locale, options, value);
}

// A whole percentage, "42 %"; a dash for a figure that is not there.
export function percent(value, locale) {
  return Number.isFinite(value) ? `${fmt(locale, Math.round(value))} %` : '—';
}

// A byte count in the largest unit up to TB, steps of 1024; rates add "/s".
export const byteSize = (n, locale, rate = false) => sizeText(n, locale, { rate });

// An amount in its currency: whole units from 1000 on, else at most two decimals.
export function money(value, code, locale) {
  const cur = String(code || 'USD').toUpperCase();
  const v = Number(value);
  try {
    const digits = Math.abs(v) >= 1000 ? { minimumFractionDigits: 0, maximumFractionDigits: 0 } : { maximumFractionDigits: 2 };
    return fmt(locale, v, { style: 'currency', currency: cur, ...digits });
  } catch (e) {
    return `${Math.round(v)} ${cur}`;
  }
}

export const caps = (text, locale) => String(text).toLocaleUpperCase(locale);

export function waitingCard(name, ctx) {
  return `<em class="wm-name">${ctx.esc(ctx.tr(name))}</em><div class="wm-note">${ctx.esc(ctx.tr('Cargando…'))}</div>`;
}

export function errorCard(name, message, ctx) {
  return `<em class="wm-name">${ctx.esc(ctx.tr(name))}</em><div class="wm-note wm-err">${ctx.esc(ctx.tr(String(message)))}</div>`;
}

// A renderer for loaded data: the waiting card before the first load, the error card when the
// load failed (its text), else `body`. `message` turns an error text into the one shown.
export function loaded(name, body, message = (t) => t) {
  return (item, data, ctx) => {
    if (data === undefined || data === null) return waitingCard(name, ctx);
    if (typeof data === 'string') return errorCard(name, message(data), ctx);
    if (data instanceof Error) return errorCard(name, message(data.message), ctx);
    return body(item, data, ctx);
  };
}

// An item's option; one never set takes `def`, an empty one stays empty.
export function opt(item, key, def = '') {
  const v = item && item.opts && typeof item.opts === 'object' ? item.opts[key] : undefined;
  return v === undefined || v === null ? def : String(v);
}

// Awaits a core call and throws its failure as an Error carrying the failure's text.
export async function call(promise) {
  try {
    return await promise;
  } catch (e) {
    throw e instanceof Error ? e : new Error(String(e));
  }
}

export const UNEXPECTED = 'Respuesta inesperada del servicio';

// Throws the unexpected-reply error unless `ok`.
export function expect(ok) {
  if (!ok) throw new Error(UNEXPECTED);
}

export const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
