// The weather side item: the core's last record, asked for at start-up and replaced by every
// isla:weather. A null record means the chosen city has no weather to show (its look-up failed
// after a change of city), and the side item goes empty rather than show another city's;
// { offline: true } means the services could not be reached, and the side item says so.
import { h, icon } from '../lib/dom.js';
import { invoke, listen } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { S } from './state.js';

const KINDS = new Set(['sun', 'moon', 'cloud', 'rain', 'snow', 'storm', 'fog']);
const isWeather = (w) => w && typeof w === 'object' && Number.isFinite(w.temp) && typeof w.kind === 'string';

// True when the record changed.
function setWeather(w) {
  if (w === null) {
    const had = S.weather !== null;
    S.weather = null;
    return had;
  }
  if (w && w.offline === true) {
    const had = S.weather?.offline === true;
    S.weather = { offline: true };
    return !had;
  }
  if (!isWeather(w)) return false;
  S.weather = w;
  return true;
}

// The icon and the temperature; nothing before the first reading.
export function weatherItem() {
  if (!S.weather) return null;
  if (S.weather.offline) {
    const text = tr('Sin conexión');
    return h('span', { class: 'side offline', 'data-weather': '', title: text }, text);
  }
  const k = KINDS.has(S.weather.kind) ? S.weather.kind : 'cloud';
  return h('span', { class: 'side', 'data-weather': '' }, icon('i-w-' + k, 'ico'), `${Math.round(Number(S.weather.temp) || 0)}°`);
}

export const listenWeather = (changed) => listen('isla:weather', (w) => { if (setWeather(w)) changed(); });
export const askWeather = (changed) => invoke('notchx_weather').then((w) => { if (setWeather(w)) changed(); }, () => {});
