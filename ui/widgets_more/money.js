// The money cards: a crypto price with its day's change, and a currency rate.
import { call, caps, expect, fmt, GREEN, isObject, loaded, opt } from './parts.js';

const TICKER = 'https://api.binance.com/api/v3/ticker/24hr';
const RATES = 'https://api.frankfurter.app/latest';

// The coin's symbol as the exchange writes it: capitals and digits only.
export const coinSymbol = (text) => String(text).toUpperCase().replace(/[^A-Z0-9]/g, '');

async function ticker(item, ctx) {
  const sym = coinSymbol(opt(item, 'sym', 'BTC'));
  const r = await call(ctx.fetch(`${TICKER}?symbol=${sym}USDT`));
  const price = isObject(r) ? Number(r.lastPrice) : NaN;
  const change = isObject(r) ? Number(r.priceChangePercent) : NaN;
  expect(Number.isFinite(price) && Number.isFinite(change));
  return { sym, price, change };
}

function price(value, locale) {
  return value >= 100 ? fmt(locale, Math.round(value)) : fmt(locale, value, { maximumSignificantDigits: 4 });
}

async function rate(item, ctx) {
  const from = caps(opt(item, 'from', 'EUR').trim(), 'en');
  const to = caps(opt(item, 'to', 'USD').trim(), 'en');
  const r = await call(ctx.fetch(`${RATES}?from=${encodeURIComponent(from)}&to=${encodeURIComponent(to)}`));
  const value = isObject(r) && isObject(r.rates) ? Number(r.rates[to]) : NaN;
  expect(Number.isFinite(value));
  return { from, to, rate: value };
}

export function moneyKinds() {
  const group = 'Dinero';
  return [
    ['crypto', {
      name: 'Cripto', group, size: 's', every: 30000, fields: [{ k: 'sym', label: 'Moneda', def: 'BTC' }], load: ticker,
      render: loaded('Cripto', (item, d, ctx) => {
        const change = fmt(ctx.locale, d.change, { minimumFractionDigits: 2, maximumFractionDigits: 2, signDisplay: 'always' });
        return `<em>${ctx.esc(d.sym)}</em><div class="wm-big">${ctx.esc(price(d.price, ctx.locale))}</div>`
          + `<div class="wm-sub" style="color:${d.change >= 0 ? GREEN : '#ff6b6b'}">${ctx.esc(change)} % · 24 h</div>`;
      }),
    }],
    ['currency', {
      name: 'Divisas', group, size: 's', every: 3600000,
      fields: [{ k: 'from', label: 'De', def: 'EUR' }, { k: 'to', label: 'A', def: 'USD' }], load: rate,
      render: loaded('Divisas', (item, d, ctx) => {
        const digits = d.rate < 10 ? 4 : 2;
        return `<em>${ctx.esc(d.from)} → ${ctx.esc(d.to)}</em>`
          + `<div class="wm-big">${ctx.esc(fmt(ctx.locale, d.rate, { minimumFractionDigits: digits, maximumFractionDigits: digits }))}</div>`
          + `<div class="wm-sub">1 ${ctx.esc(d.from)}</div>`;
      }),
    }],
  ];
}
