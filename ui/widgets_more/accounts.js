// The account cards: revenue of the user's shop over 30 days (total and a 14-day line), the
// AI account balance, a code-hosting profile and the AI subscription's usage. Access keys go to
// their own service only, as the key header of the guarded fetch.
import {
  bar, call, caps, DAY, expect, fmt, GREEN, isObject, loaded, loadColour, money, opt, sparkline,
} from './parts.js';

const NO_KEY = 'Pon tu clave en el engranaje';
const SERVICES = [['stripe', 'Stripe'], ['polar', 'Polar'], ['gumroad', 'Gumroad'], ['lemon', 'Lemon Squeezy']];
const serviceName = (svc) => (SERVICES.find(([k]) => k === svc) || SERVICES[0])[1];

// Currencies that the payments service counts in whole units rather than hundredths.
const ZERO_DECIMAL = new Set(['BIF', 'CLP', 'DJF', 'GNF', 'JPY', 'KMF', 'KRW', 'MGA', 'PYG', 'RWF', 'UGX', 'VND', 'VUV', 'XAF', 'XOF', 'XPF']);
export const fromMinor = (amount, currency) => Number(amount) / (ZERO_DECIMAL.has(String(currency || '').toUpperCase()) ? 1 : 100);

const isoDate = (ms) => new Date(ms).toISOString().slice(0, 10);
const bearer = (key) => 'Bearer ' + key;
const rowsOf = (v) => (Array.isArray(v) ? v : []);

const STRIPE_TYPES = new Set(['charge', 'payment', 'refund', 'payment_refund', 'adjustment']);
const STRIPE_PAGES = 5;

// Each reader gives { rows: [[time ms, amount]], currency, cut }, `cut` when the service holds
// more than was read.
const READERS = {
  async stripe(key, ctx, now) {
    const since = Math.floor((now - 30 * DAY) / 1000);
    const rows = [];
    let currency = 'usd';
    let after = null;
    let more = false;
    for (let page = 0; page < STRIPE_PAGES; page++) {
      const next = after ? `&starting_after=${encodeURIComponent(after)}` : '';
      const r = await call(ctx.fetch(`https://api.stripe.com/v1/balance_transactions?limit=100&created[gte]=${since}${next}`, bearer(key)));
      expect(isObject(r) && Array.isArray(r.data));
      for (const t of r.data) {
        if (isObject(t) && STRIPE_TYPES.has(t.type)) rows.push([Number(t.created) * 1000, fromMinor(t.net, t.currency)]);
      }
      const last = r.data[r.data.length - 1];
      if (isObject(last)) {
        if (last.currency) currency = String(last.currency);
        after = String(last.id);
      }
      more = r.has_more === true && isObject(last);
      if (!more) break;
    }
    return { rows, currency, cut: more };
  },
  async polar(key, ctx, now) {
    const r = await call(ctx.fetch(`https://api.polar.sh/v1/metrics/?start_date=${isoDate(now - 29 * DAY)}&end_date=${isoDate(now)}&interval=day`, bearer(key)));
    expect(isObject(r) && Array.isArray(r.periods));
    return { rows: r.periods.filter(isObject).map((p) => [Date.parse(p.timestamp), fromMinor(p.revenue, 'usd')]), currency: 'usd', cut: false };
  },
  async gumroad(key, ctx, now) {
    const r = await call(ctx.fetch(`https://api.gumroad.com/v2/sales?after=${isoDate(now - 30 * DAY)}`, bearer(key)));
    expect(isObject(r) && Array.isArray(r.sales));
    return {
      rows: r.sales.filter(isObject).map((s) => [Date.parse(s.created_at), fromMinor(s.price, 'usd')]),
      currency: 'usd',
      cut: Boolean(r.next_page_key || r.next_page_url),
    };
  },
  async lemon(key, ctx, now) {
    const r = await call(ctx.fetch('https://api.lemonsqueezy.com/v1/orders?page%5Bsize%5D=100', bearer(key)));
    expect(isObject(r) && Array.isArray(r.data));
    const rows = [];
    for (const o of r.data) {
      const a = isObject(o) && isObject(o.attributes) ? o.attributes : {};
      const t = Date.parse(a.created_at);
      if (a.status !== 'paid' || !(t >= now - 30 * DAY)) continue;
      rows.push([t, fromMinor(a.total_usd ?? a.total, 'usd')]);
    }
    const page = isObject(r.meta) && isObject(r.meta.page) ? r.meta.page : {};
    const cut = Boolean(isObject(r.links) && r.links.next) || Number(page.lastPage) > Number(page.currentPage);
    return { rows, currency: 'usd', cut };
  },
};

// Amounts per day of the last 14, the last being today.
export function dayBuckets(rows, now) {
  const midnight = new Date(now);
  midnight.setHours(0, 0, 0, 0);
  const end = midnight.getTime() + DAY;
  const buckets = new Array(14).fill(0);
  for (const [t, amount] of rows) {
    const i = 13 - Math.floor((end - t) / DAY);
    if (i >= 0 && i <= 13 && Number.isFinite(amount)) buckets[i] += amount;
  }
  return buckets;
}

async function revenue(item, ctx) {
  const key = opt(item, 'key');
  if (!key) throw new Error(NO_KEY);
  const svc = Object.hasOwn(READERS, opt(item, 'svc', 'stripe')) ? opt(item, 'svc', 'stripe') : 'stripe';
  const now = Date.now();
  const { rows, currency, cut } = await READERS[svc](key, ctx, now);
  const total = rows.reduce((sum, [, amount]) => sum + (Number.isFinite(amount) ? amount : 0), 0);
  return { svc, total, currency, cut, buckets: dayBuckets(rows, now) };
}

const cutNote = (d, ctx) => (d.cut ? `<div class="wm-note wm-warn">${ctx.esc(ctx.tr('Total incompleto: faltan movimientos'))}</div>` : '');

// The time until `when` as "2 d 3 h", "1 h 5 min" or "12 min"; empty once past or unreadable.
export function untilText(when, now = Date.now()) {
  const ms = Date.parse(when) - now;
  if (!(ms > 0)) return '';
  const minutes = Math.round(ms / 60000);
  if (minutes >= 1440) return `${Math.floor(minutes / 1440)} d ${Math.floor((minutes % 1440) / 60)} h`;
  if (minutes >= 60) return `${Math.floor(minutes / 60)} h ${minutes % 60} min`;
  return `${minutes} min`;
}

// The usage figure of a window: the first of its percentage members that is there, if a number.
export function usageFigure(win) {
  if (!isObject(win)) return null;
  const key = ['utilization', 'used_percent', 'percent'].find((k) => win[k] !== undefined && win[k] !== null);
  if (key === undefined || typeof win[key] !== 'number' || !Number.isFinite(win[key])) return null;
  return Math.min(100, Math.max(0, win[key]));
}

const CLAUDE_ERRORS = {
  no_login: 'Abre Claude Code una vez e inicia sesión',
  expired: 'La sesión de Claude Code caducó: ábrelo un momento',
};

function usageColumn(label, win, ctx) {
  const p = usageFigure(win);
  if (p === null) return '';
  const left = untilText(win.resets_at);
  return `<div class="wm-usage"><small>${ctx.esc(ctx.tr(label))}</small><b>${ctx.esc(fmt(ctx.locale, Math.round(p)))} %</b>${bar(p, loadColour(p))}`
    + (left ? `<small>${ctx.esc(ctx.tr('se renueva en {t}', { t: left }))}</small>` : '') + '</div>';
}

export function accountKinds() {
  const group = 'Cuentas';
  const keyField = { k: 'key', label: 'Clave (solo lectura)', def: '', secret: true };
  const revenueFields = [{ k: 'svc', label: 'Servicio', def: 'stripe', options: SERVICES }, keyField, { k: 'goal', label: 'Meta mensual', def: '' }];
  return [
    ['revenue', {
      name: 'Ingresos', group, size: 's', every: 600000, fields: revenueFields, load: revenue,
      render: loaded('Ingresos', (item, d, ctx) => {
        const goal = Number(opt(item, 'goal').trim());
        return `<em>${ctx.esc(caps(serviceName(d.svc), ctx.locale))}</em><div class="wm-big wm-money">${ctx.esc(money(d.total, d.currency, ctx.locale))}</div>`
          + `<div class="wm-sub">${ctx.esc(ctx.tr('últimos 30 días'))}</div>${cutNote(d, ctx)}`
          + (goal && Number.isFinite(goal) ? bar(Math.min(100, (d.total / goal) * 100), GREEN) : '');
      }),
    }],
    ['revenue_chart', {
      name: 'Ingresos (línea)', group, size: 'm', every: 600000, fields: revenueFields, load: revenue,
      render: loaded('Ingresos (línea)', (item, d, ctx) => {
        const sum = d.buckets.reduce((a, b) => a + b, 0);
        return `<em>${ctx.esc(caps(`${serviceName(d.svc)} · ${ctx.tr('Actividad (14 días)')}`, ctx.locale))}</em>`
          + `<div class="wm-big wm-money">${ctx.esc(money(sum, d.currency, ctx.locale))}</div>${cutNote(d, ctx)}`
          + sparkline(d.buckets, { w: 320, h: 56, colour: GREEN });
      }),
    }],
    ['deepseek', {
      name: 'Saldo DeepSeek', group, size: 's', every: 600000, fields: [keyField],
      load: async (item, ctx) => {
        const key = opt(item, 'key');
        if (!key) throw new Error(NO_KEY);
        const r = await call(ctx.fetch('https://api.deepseek.com/user/balance', bearer(key)));
        const info = isObject(r) && Array.isArray(r.balance_infos) ? r.balance_infos[0] : null;
        const balance = isObject(info) ? Number(info.total_balance) : NaN;
        expect(Number.isFinite(balance));
        return { balance, currency: info.currency || 'USD' };
      },
      render: loaded('Saldo DeepSeek', (item, d, ctx) => `<em>DEEPSEEK</em><div class="wm-big wm-money">${ctx.esc(money(d.balance, d.currency, ctx.locale))}</div>`),
    }],
    ['github', {
      name: 'GitHub', group, size: 's', every: 1800000, fields: [{ k: 'user', label: 'Usuario', def: '' }],
      load: async (item, ctx) => {
        const user = opt(item, 'user').trim();
        if (!user) throw new Error('Escribe tu usuario en el engranaje');
        const r = await call(ctx.fetch(`https://api.github.com/users/${encodeURIComponent(user)}`));
        expect(isObject(r));
        return { user, followers: Number(r.followers) || 0, repos: Number(r.public_repos) || 0 };
      },
      render: loaded('GitHub', (item, d, ctx) => `<em>GITHUB · ${ctx.esc(d.user)}</em><div class="wm-big">${ctx.esc(fmt(ctx.locale, d.followers))}</div>`
        + `<div class="wm-sub">${ctx.esc(ctx.tr('seguidores · {n} repos', { n: fmt(ctx.locale, d.repos) }))}</div>`),
    }],
    ['claude', {
      name: 'Uso de Claude', group, size: 'm', every: 300000,
      load: async (item, ctx) => {
        const r = await call(ctx.invoke('claude_usage', {}));
        expect(isObject(r));
        return { five: r.five ?? null, week: r.week ?? null, sub: r.sub ?? null };
      },
      render: loaded('Uso de Claude', (item, d, ctx) => {
        const sub = typeof d.sub === 'string' || typeof d.sub === 'number' ? String(d.sub) : '';
        return `<em>CLAUDE${sub ? ' · ' + ctx.esc(caps(sub, ctx.locale)) : ''}</em><div class="wm-cols">`
          + usageColumn('Sesión', d.five, ctx) + usageColumn('Semana', d.week, ctx) + '</div>';
      }, (text) => CLAUDE_ERRORS[text] || text),
    }],
  ];
}
