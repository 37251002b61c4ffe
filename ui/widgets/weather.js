// The weather card's data, asked by the page itself of the Open-Meteo geocoding and forecast
// services. A test page may point them elsewhere by setting `window.__qbWeatherServices` before
// this module loads.
import { I18N } from '../lib/texts.js';
import { S } from './state.js';

export const SERVICES = Object.freeze({
  geocoding: 'https://geocoding-api.open-meteo.com',
  forecast: 'https://api.open-meteo.com',
  ...(window.__qbWeatherServices || {}),
});

export const NOT_FOUND = 'No encuentro esa ciudad';
export const OFFLINE = 'Sin conexión';

// WMO weather codes: the last row whose code is at most the value.
const CONDITIONS = [
  [0, 'Despejado', 'sun'], [1, 'Casi despejado', 'sun'], [2, 'Algo nublado', 'cloudsun'], [3, 'Nublado', 'cloud'],
  [45, 'Niebla', 'cloud'], [51, 'Llovizna', 'rain'], [61, 'Lluvia', 'rain'], [65, 'Lluvia fuerte', 'rain'],
  [71, 'Nieve', 'snow'], [75, 'Mucha nieve', 'snow'], [80, 'Chubascos', 'rain'], [82, 'Chubascos fuertes', 'rain'],
  [95, 'Tormenta', 'storm'],
];

export function conditionOf(code) {
  let row = CONDITIONS[0];
  for (const c of CONDITIONS) if (c[0] <= Number(code)) row = c;
  return { text: row[1], icon: row[2] };
}

export const cityOf = (cfg) => (typeof cfg.weatherCity === 'string' ? cfg.weatherCity.trim() : '');

async function getJson(url) {
  const res = await fetch(url);
  if (!res.ok) throw new Error('HTTP ' + res.status);
  return res.json();
}

async function lookUp(city) {
  let place;
  try {
    const geo = await getJson(`${SERVICES.geocoding}/v1/search?count=1&language=${I18N.lang}&name=${encodeURIComponent(city)}`);
    place = geo && Array.isArray(geo.results) ? geo.results[0] : undefined;
    if (place && !(Number.isFinite(place.latitude) && Number.isFinite(place.longitude))) throw new Error('no position');
  } catch (e) {
    return { city, error: OFFLINE };
  }
  if (!place) return { city, error: NOT_FOUND };
  try {
    const f = await getJson(`${SERVICES.forecast}/v1/forecast?latitude=${place.latitude}&longitude=${place.longitude}`
      + '&current=temperature_2m,weather_code&daily=temperature_2m_max,temperature_2m_min&timezone=auto&forecast_days=1');
    const w = {
      city,
      name: typeof place.name === 'string' ? place.name : city,
      temp: f.current.temperature_2m,
      code: f.current.weather_code,
      max: f.daily.temperature_2m_max[0],
      min: f.daily.temperature_2m_min[0],
    };
    if (![w.temp, w.code, w.max, w.min].every(Number.isFinite)) throw new Error('incomplete forecast');
    return w;
  } catch (e) {
    return { city, error: OFFLINE };
  }
}

let asked = 0;

// Loads the weather of the settings' city and calls `done` once it is stored; an answer that a
// later request or a change of city has overtaken is dropped.
export async function loadWeather(done) {
  const city = cityOf(S.cfg);
  const mine = ++asked;
  if (!city) {
    S.weather = null;
    done();
    return;
  }
  const w = await lookUp(city);
  if (mine !== asked || cityOf(S.cfg) !== city) return;
  S.weather = w;
  done();
}
