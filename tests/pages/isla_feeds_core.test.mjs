// The island's weather and connected devices against the real core on the simulated desktop, seen
// through the desktop view: the weather of the chosen city comes from an HTTPS fake of the
// weather services on 127.0.0.1 and shows on the island's side; a Bluetooth device paired with the view's
// controls is announced on the island, its name as text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHost, launchBrowser, openDesktopView, until, together } from './harness.mjs';
import { startFakeHttps } from './fake_https.mjs';

const PLACE = { name: 'Donostia / San Sebastián', latitude: 43.31283, longitude: -1.97499 };
const ANSWERS = {
  '/v1/search?name=San%20Sebasti%C3%A1n&count=1&language=es': { results: [PLACE] },
  '/v1/forecast?latitude=43.31283&longitude=-1.97499&current=temperature_2m,weather_code,is_day': { current: { temperature_2m: 17.6, weather_code: 61, is_day: 1 } },
};
const HOSTILE = '<img src=x onerror="window.hit=1"> Ana\'s "Buds" & co';

let app, browser, view, service;
const hits = [];

before(async () => {
  const hosts = ['geocoding.weather.example', 'forecast.weather.example'];
  service = await startFakeHttps(hosts, (req, res) => {
    hits.push(req.url);
    // A search that finds nothing is answered without results, as the service does.
    const body = ANSWERS[req.url] ?? (req.url.startsWith('/v1/search?') ? {} : undefined);
    res.writeHead(body ? 200 : 404, { 'content-type': 'application/json' });
    res.end(JSON.stringify(body || {}));
  });
  const services = { geocoding: `https://${hosts[0]}`, forecast: `https://${hosts[1]}`, ...service.services };
  [app, browser] = await together(startHost({ product: true, scenario: { services } }), launchBrowser());
  view = await openDesktopView(browser, app);
});

after(async () => {
  await browser?.close();
  const r = await app?.stop();
  service?.close();
  assert.equal(r?.code, 0, 'Quillbeam ends cleanly: ' + app?.stderr.join(''));
});

const inFrame = (label, fn, arg) => view.evaluate(([l, f, a]) => {
  const w = document.querySelector(`iframe[data-label="${l}"]`).contentWindow;
  return new Function('shell', 'w', 'a', `return (${f})(shell, w, a)`)(w.__SHELL__, w, a);
}, [label, fn.toString(), arg]);
const saveConfig = (patch) => inFrame('main', async (shell, w, p) => {
  const { config } = await shell.core.invoke('get_state');
  await shell.core.invoke('set_config', { config: { ...config, ...p } });
}, patch);
const isla = () => view.frameLocator('iframe[data-label="isla"]');
const weatherSide = () => isla().locator('[data-weather]').evaluateAll((els) => els.map((e) => [e.textContent, e.querySelector('use').getAttribute('href')]));

test('the weather of the chosen city comes from the service and shows on the island', async () => {
  await saveConfig({ notchLeft: 'weather', weatherCity: '  San Sebastián ' });
  await until(async () => (await weatherSide()).length === 1, 'the weather on the island', 15000);
  assert.deepEqual(await weatherSide(), [['18°', '#i-w-rain']]);
  assert.deepEqual(hits.slice(0, 2), Object.keys(ANSWERS), 'the trimmed city, then the place found');
  assert.deepEqual(await inFrame('isla', (shell) => shell.core.invoke('notchx_weather')), { temp: 18, kind: 'rain', city: PLACE.name });

  // A city the service does not know: the island stops showing San Sebastián's weather.
  await saveConfig({ weatherCity: 'Atlantis' });
  await until(async () => (await weatherSide()).length === 0, 'the weather side emptied', 15000);
  assert.ok(hits.includes('/v1/search?name=Atlantis&count=1&language=es'));
  assert.equal(await inFrame('isla', (shell) => shell.core.invoke('notchx_weather')), null);
});

test('a Bluetooth device paired in the desktop view is announced on the island', async () => {
  const polls = async () => (await app.api('control', { op: 'journal' })).records.filter((r) => r.op === 'run' && r.args.argv[0] === 'powershell').length;
  // The polls come every 30 s of the computer's clock, which the sim moves on at once; until the
  // feed sleeps again after a poll, a step of the clock passes it by, so it is taken again. The
  // first poll only takes note of the devices there.
  const nextPoll = async () => {
    const before = await polls();
    await until(async () => (await polls()) > before || void await app.api('control', { op: 'advance', args: { seconds: 30 } }), 'a device poll');
  };
  await nextPoll();
  await view.click('#btn-controls');
  await view.fill('input[data-control="bt-name"]', HOSTILE);
  await view.click('button[data-control="bt-pair"]');
  await until(() => view.locator('.ctl-bt-name').count(), 'the device in the view');
  assert.equal(await view.locator('.ctl-bt-name').textContent(), HOSTILE, 'listed as text in the view');

  await nextPoll();
  await until(() => isla().locator('.flash-left').count(), 'the device on the island');
  assert.equal(await isla().locator('.flash-left').textContent(), HOSTILE);
  assert.equal(await isla().locator('.flash-right').textContent(), 'Conectado');
  assert.deepEqual(await inFrame('isla', (shell, w) => [w.hit === undefined, w.document.querySelectorAll('#clip img').length]), [true, 0]);
  assert.deepEqual(view.errors, []);
});
