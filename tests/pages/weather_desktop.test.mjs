// The weather in Quillbeam itself, seen through the desktop view, with the product's own weather
// services routed to a fake on this machine: while they cannot be reached, the island's weather
// side and the weather card say so in the user's language, and nothing is written about it; once
// the services answer, the island shows the city's temperature.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { WEATHER_HOSTS, closedPort, until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { startFakeHttps } from './fake_https.mjs';

let d, service;
// While down, every connection is dropped unanswered, as when the network is gone.
let down = true;
const asked = [];

function serve(req, res) {
  const url = new URL(req.url, 'https://' + req.headers.host);
  asked.push(url.host + url.pathname);
  if (down) return req.socket.destroy();
  const body = url.pathname === '/v1/search' && url.searchParams.get('name') === 'Lyon'
    ? { results: [{ name: 'Lyon', latitude: 45.75, longitude: 4.85 }] }
    : url.pathname === '/v1/forecast' && { current: { temperature_2m: 17.4, weather_code: 3, is_day: 1 } };
  res.writeHead(body ? 200 : 404, { 'content-type': 'application/json' });
  res.end(JSON.stringify(body || {}));
}

before(async () => {
  service = await startFakeHttps(WEATHER_HOSTS, serve);
  // Only where the hosts are and whom to trust: the addresses are the product's own.
  d = await startDesktop({ scenario: { services: service.services } });
  // The weather card asks the services from the page; here it finds nothing listening.
  const port = await closedPort();
  await d.view.context().addInitScript((base) => { window.__qbWeatherServices = { geocoding: base, forecast: base }; }, `http://127.0.0.1:${port}`);
});

after(async () => {
  await d?.stop();
  service?.close();
});

const weatherSide = async () => (await d.frameOf('isla'))?.evaluate(() => document.querySelector('#layer-compact [data-weather]')?.textContent ?? null);
const weatherCard = async () => (await d.frameOf('wall-0'))?.evaluate(() => document.querySelector('#widgets .w.weather')?.innerText.replace(/\s+/g, ' ').trim() ?? null);

test('out of reach, the island and the weather card say so in the user\'s language; then the weather comes', async () => {
  await d.invokeMain('set_lang', { lang: 'fr' });
  await until(async () => (await d.frameOf('isla'))?.evaluate(() => window.I18N?.lang === 'fr'), 'the island in French');
  await d.setConfig({ notchLeft: 'weather', weatherCity: ' Lyon ' });
  await d.invokeMain('set_wallpaper', { monitor: 0, id: 'builtin-aurora' });
  await d.invokeMain('widgets_save', { layout: [{ id: 'w1', kind: 'weather', x: 0.6, y: 0.3, size: 's', text: null, tz: null, opts: null }], grid: false });

  await until(async () => (await weatherSide()) === 'Pas de connexion', 'the island out of reach', 15000);
  assert.ok(asked.includes('geocoding-api.open-meteo.com/v1/search'), 'the product\'s own geocoding service was asked');
  await until(async () => (await weatherCard()) === 'Lyon Pas de connexion', 'the card out of reach', 15000);
  assert.doesNotMatch(d.app.stderr.join(''), /weather|geocod|forecast|open-meteo/i, 'a failed look-up is not written anywhere');

  // The services answer again; the next look-up is due a minute after the failure.
  down = false;
  await d.control('advance', { seconds: 61 });
  await until(async () => (await weatherSide()) === '17°', 'the temperature on the island', 15000);
});
