// The system cards: processor, memory, network, disk, temperature, the top processes and two
// battery looks. All statistics cards share one `sys_stats` reply per 1.5 s.
import {
  bar, byteSize, call, caps, dots, fmt, GREEN, loaded, loadColour, percent, RED, ringWith, sparkline,
} from './parts.js';

const SHARE_MS = 1500;
// A process card that loaded this recently still counts as shown.
const PROCS_SHOWN_MS = 10000;

// One statistics request serves every card for a short while; processes are asked for while a
// process card is shown.
function statsSource() {
  let last = null;
  let procsAt = -Infinity;
  return (ctx, procs) => {
    const now = Date.now();
    if (procs) procsAt = now;
    const need = now - procsAt < PROCS_SHOWN_MS;
    if (last && now - last.at < SHARE_MS && (last.procs || !need)) return last.reply;
    const reply = call(ctx.invoke('sys_stats', { procs: need }));
    last = { at: now, procs: need, reply };
    return reply;
  };
}

// The last `max` values of one statistic per item.
function histories() {
  const byId = new Map();
  return (id, value, max) => {
    const list = byId.get(id) || [];
    if (Number.isFinite(value)) list.push(value);
    while (list.length > max) list.shift();
    byId.set(id, list);
    return list.slice();
  };
}

async function battery(ctx) {
  try {
    const r = await ctx.invoke('battery_state', {});
    if (!Array.isArray(r) || !Number.isFinite(Number(r[1]))) return { bat: null };
    return { bat: { mains: r[0] === true, pct: Number(r[1]) } };
  } catch (e) {
    return { bat: null };
  }
}

function noBattery(ctx) {
  return `<em>${ctx.esc(ctx.tr('BATERÍA'))}</em><div class="wm-note">${ctx.esc(ctx.tr('Este equipo no tiene batería'))}</div>`;
}

function gauge(pct) {
  const p = Math.min(100, Math.max(0, pct));
  const len = Math.PI * 48;
  const arc = 'M 12 62 A 48 48 0 0 1 108 62';
  return '<svg class="wm-gauge" width="120" height="70" viewBox="0 0 120 70">'
    + `<path d="${arc}" fill="none" stroke="rgba(255,255,255,.18)" stroke-width="8" stroke-linecap="round"/>`
    + (p > 0 ? `<path d="${arc}" fill="none" stroke="${p <= 20 ? RED : GREEN}" stroke-width="8" stroke-linecap="round"`
      + ` stroke-dasharray="${(len * p) / 100} ${len}"/>` : '')
    + `<line x1="60" y1="62" x2="60" y2="22" stroke="#fff" stroke-width="3" stroke-linecap="round" transform="rotate(${-90 + p * 1.8} 60 62)"/>`
    + '<circle cx="60" cy="62" r="5" fill="#fff"/></svg>';
}

function processRows(list, value, ctx) {
  if (!Array.isArray(list) || list.length === 0) return `<div class="wm-note">${ctx.esc(ctx.tr('sin dato'))}</div>`;
  return '<div class="wm-rows">' + list.slice(0, 3).map((p) => `<div class="wm-row"><span>${ctx.esc(String((p && p.name) ?? ''))}</span>`
    + `<b>${ctx.esc(value(p || {}))}</b></div>`).join('') + '</div>';
}

export function systemKinds() {
  const stats = statsSource();
  const history = histories();
  const group = 'Sistema';
  const withHistory = (key, max) => async (item, ctx) => {
    const s = await stats(ctx, false);
    return { s, hist: history(item.id, s[key], max) };
  };
  const plain = (procs) => async (item, ctx) => ({ s: await stats(ctx, procs) });

  return [
    ['cpu', {
      name: 'Procesador', group, size: 's', every: 2000, load: withHistory('cpu', 24),
      render: loaded('Procesador', (item, { s, hist }, ctx) => {
        const size = item.size === 'l' ? 150 : 90;
        return `<em>CPU</em>${ringWith(s.cpu, loadColour(s.cpu), ctx.esc(percent(s.cpu, ctx.locale)), { size })}`
          + (item.size === 's' ? '' : sparkline(hist, { w: 280, h: 40 }));
      }),
    }],
    ['ram', {
      name: 'Memoria', group, size: 's', every: 2000, load: plain(false),
      render: loaded('Memoria', (item, { s }, ctx) => `<em>RAM</em>${ringWith(s.ram, loadColour(s.ram), ctx.esc(percent(s.ram, ctx.locale)), { size: 90 })}`
        + `<div class="wm-sub">${ctx.esc(byteSize(s.ramUsed, ctx.locale))} / ${ctx.esc(byteSize(s.ramTotal, ctx.locale))}</div>`),
    }],
    ['network', {
      name: 'Red', group, size: 'm', every: 2000, load: withHistory('down', 30),
      render: loaded('Red', (item, { s, hist }, ctx) => `<em>${ctx.esc(caps(ctx.tr('Red'), ctx.locale))}</em><div class="wm-cols">`
        + `<div><small>${ctx.esc(ctx.tr('Bajada'))}</small><b>${ctx.esc(byteSize(s.down, ctx.locale, true))}</b></div>`
        + `<div><small>${ctx.esc(ctx.tr('Subida'))}</small><b>${ctx.esc(byteSize(s.up, ctx.locale, true))}</b></div></div>`
        + sparkline(hist, { w: 320, h: 46 })),
    }],
    ['storage', {
      name: 'Disco', group, size: 's', every: 60000, load: plain(false),
      render: loaded('Disco', (item, { s }, ctx) => {
        const total = Number(s.diskTotal) || 0;
        const used = total > 0 ? (1 - (Number(s.diskFree) || 0) / total) * 100 : 0;
        return `<em>${ctx.esc(caps(ctx.tr('Disco'), ctx.locale))} C:</em><div class="wm-big">${ctx.esc(byteSize(s.diskFree, ctx.locale))}</div>`
          + `<div class="wm-sub">${ctx.esc(ctx.tr('Libre'))} · ${ctx.esc(byteSize(s.diskTotal, ctx.locale))}</div>${bar(used, loadColour(used))}`;
      }),
    }],
    ['temp', {
      name: 'Temperatura', group, size: 's', every: 3000, load: plain(false),
      render: loaded('Temperatura', (item, { s }, ctx) => {
        if (!Number.isFinite(s.temp)) {
          return `<em>${ctx.esc(caps(ctx.tr('Temperatura'), ctx.locale))}</em><div class="wm-note">${ctx.esc(ctx.tr('sin dato'))}</div>`;
        }
        return `<em>CPU</em>${ringWith(Math.min(100, s.temp), loadColour(s.temp + 10), `${ctx.esc(fmt(ctx.locale, Math.round(s.temp)))}°`, { size: 90 })}`;
      }),
    }],
    ['topcpu', {
      name: 'Más CPU', group, size: 's', every: 3000, load: plain(true),
      render: loaded('Más CPU', (item, { s }, ctx) => `<em>${ctx.esc(caps(ctx.tr('Más CPU'), ctx.locale))}</em>`
        + processRows(s.topCpu, (p) => percent(p.cpu, ctx.locale), ctx)),
    }],
    ['topram', {
      name: 'Más memoria', group, size: 's', every: 3000, load: plain(true),
      render: loaded('Más memoria', (item, { s }, ctx) => `<em>${ctx.esc(caps(ctx.tr('Más memoria'), ctx.locale))}</em>`
        + processRows(s.topRam, (p) => byteSize(p.mem, ctx.locale), ctx)),
    }],
    ['batdots', {
      name: 'Batería (puntos)', group, size: 's', every: 30000, load: (item, ctx) => battery(ctx),
      render: loaded('Batería (puntos)', (item, { bat }, ctx) => {
        if (!bat) return noBattery(ctx);
        return `<div class="wm-big">${ctx.esc(percent(bat.pct, ctx.locale))}</div>${dots(40, Math.round((bat.pct / 100) * 40), 'wm-dots40')}`
          + (bat.mains ? `<div class="wm-sub">${ctx.esc(ctx.tr('Cargando'))}</div>` : '');
      }),
    }],
    ['batgauge', {
      name: 'Batería (aguja)', group, size: 's', every: 30000, load: (item, ctx) => battery(ctx),
      render: loaded('Batería (aguja)', (item, { bat }, ctx) => (bat
        ? `${gauge(bat.pct)}<div class="wm-big">${ctx.esc(percent(bat.pct, ctx.locale))}</div>`
        : noBattery(ctx))),
    }],
  ];
}
