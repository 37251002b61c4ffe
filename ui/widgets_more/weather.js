// The weather cards: the next hours, the week, wind and rain, sunrise and sunset, from the
// geocoding and forecast services reached through the guarded fetch.
import { dateText } from '../lib/formats.js';
import { I18N } from '../lib/texts.js';
import { call, expect, fmt, isObject, loaded } from './parts.js';

const GEOCODING = 'https://geocoding-api.open-meteo.com/v1/search';
const FORECAST = 'https://api.open-meteo.com/v1/forecast';
const HALF_HOUR = 30 * 60 * 1000;

// The icon of a weather code.
export function weatherIcon(code) {
  const c = Number(code);
  if (c === 0 || c === 1) return 'sun';
  if (c === 2) return 'cloud-sun';
  if (c <= 48) return 'cloud';
  if (c <= 67 || (c >= 80 && c <= 82)) return 'rain';
  if (c <= 77) return 'snow';
  return 'storm';
}

async function forecast(item, ctx) {
  const city = String((ctx.cfg && ctx.cfg.weatherCity) || '').trim();
  if (!city) throw new Error('Escribe tu ciudad en Quillbeam › Escritorio');
  const geo = await call(ctx.fetch(`${GEOCODING}?count=1&language=${I18N.lang}&name=${encodeURIComponent(city)}`));
  const place = isObject(geo) && Array.isArray(geo.results) ? geo.results[0] : null;
  if (!isObject(place)) throw new Error('No encuentro esa ciudad');
  const lat = Number(place.latitude);
  const lon = Number(place.longitude);
  expect(Number.isFinite(lat) && Number.isFinite(lon));
  const fc = await call(ctx.fetch(`${FORECAST}?latitude=${lat}&longitude=${lon}`
    + '&current=temperature_2m,weather_code,wind_speed_10m,precipitation&hourly=temperature_2m,weather_code'
    + '&daily=temperature_2m_max,temperature_2m_min,weather_code,sunrise,sunset,precipitation_probability_max'
    + '&timezone=auto&forecast_days=7'));
  expect(isObject(fc));
  return { place: String(place.name ?? city), fc };
}

const list = (v) => (Array.isArray(v) ? v : []);
const degrees = (v, ctx) => (Number.isFinite(Number(v)) && v !== null ? `${fmt(ctx.locale, Math.round(Number(v)))}°` : '—');
const icon = (code, size, ctx) => `<span class="wm-ic" style="width:${size}px;height:${size}px">${ctx.icon(weatherIcon(code))}</span>`;
const placeLine = (data, ctx) => `<em>${ctx.esc(data.place)}</em>`;

// The index of the hourly row of the current hour. The service gives times as "YYYY-MM-DDTHH:MM"
// in the place's own zone and names the current one; without it the computer's hour stands in.
function currentHour(times, current, ctx) {
  const now = new Date();
  const here = `${now.getFullYear()}-${ctx.pad(now.getMonth() + 1)}-${ctx.pad(now.getDate())}T${ctx.pad(now.getHours())}`;
  const hour = isObject(current) && typeof current.time === 'string' ? current.time.slice(0, 13) : here;
  return times.findIndex((t) => String(t).slice(0, 13) === hour);
}

function hourly(item, { place, fc }, ctx) {
  const h = isObject(fc.hourly) ? fc.hourly : {};
  const times = list(h.time);
  const at = currentHour(times, fc.current, ctx);
  let cells = '';
  for (let i = at + 1; i <= at + 6 && i < times.length && at >= 0; i++) {
    cells += `<div class="wm-hour"><small>${ctx.esc(String(times[i]).slice(11, 13))}h</small>${icon(list(h.weather_code)[i], 22, ctx)}`
      + `<b>${ctx.esc(degrees(list(h.temperature_2m)[i], ctx))}</b></div>`;
  }
  return `${placeLine({ place }, ctx)}<div class="wm-hours">${cells}</div>`;
}

function week(item, { place, fc }, ctx) {
  const d = isObject(fc.daily) ? fc.daily : {};
  const rows = list(d.time).map((day, i) => {
    const date = new Date(`${day}T12:00:00`);
    const name = Number.isNaN(date.getTime()) ? String(day) : dateText(ctx.locale, { weekday: 'short' }, date);
    return `<div class="wm-day"><span>${ctx.esc(name)}</span>${icon(list(d.weather_code)[i], 20, ctx)}`
      + `<b>${ctx.esc(degrees(list(d.temperature_2m_max)[i], ctx))}</b><small>${ctx.esc(degrees(list(d.temperature_2m_min)[i], ctx))}</small></div>`;
  });
  return `${placeLine({ place }, ctx)}<div class="wm-days">${rows.join('')}</div>`;
}

function detail(item, { place, fc }, ctx) {
  const wind = isObject(fc.current) ? Number(fc.current.wind_speed_10m) : NaN;
  const rain = Number(list(isObject(fc.daily) ? fc.daily.precipitation_probability_max : [])[0]);
  const windText = Number.isFinite(wind) ? `${fmt(ctx.locale, Math.round(wind))} km/h` : '—';
  return `${placeLine({ place }, ctx)}<div class="wm-rows">`
    + `<div class="wm-row"><span>${ctx.esc(ctx.tr('Viento'))}</span><b>${ctx.esc(windText)}</b></div>`
    + `<div class="wm-row"><span>${ctx.esc(ctx.tr('Lluvia'))}</span><b>${ctx.esc(fmt(ctx.locale, Number.isFinite(rain) ? rain : 0))} %</b></div></div>`;
}

function sun(item, { place, fc }, ctx) {
  const d = isObject(fc.daily) ? fc.daily : {};
  const clock = (v) => (typeof v === 'string' && v.length >= 16 ? v.slice(11, 16) : '—');
  return `${placeLine({ place }, ctx)}<div class="wm-rows">`
    + `<div class="wm-row"><span>${ctx.esc(ctx.tr('Salida'))}</span><b>${ctx.esc(clock(list(d.sunrise)[0]))}</b></div>`
    + `<div class="wm-row"><span>${ctx.esc(ctx.tr('Puesta'))}</span><b>${ctx.esc(clock(list(d.sunset)[0]))}</b></div></div>`;
}

export function weatherKinds() {
  const group = 'Tiempo';
  const kind = (name, size, body) => ({ name, group, size, every: HALF_HOUR, load: forecast, render: loaded(name, body) });
  return [
    ['wx_hourly', kind('Próximas horas', 'm', hourly)],
    ['wx_week', kind('7 días', 'l', week)],
    ['wx_detail', kind('Viento y lluvia', 's', detail)],
    ['wx_sun', kind('Sol', 's', sun)],
  ];
}
