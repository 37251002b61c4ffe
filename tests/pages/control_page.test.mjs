// The control centre's page on the test host, on a paused clock, with the core's commands faked:
// the pill and the panel for a laptop and for a desktop without radios or battery, opening and
// closing by hover and by the pill's segments, switches and sliders with refusals and late
// answers, the Wi-Fi page with its password row bound to the network when the list reorders,
// the Bluetooth, sound, battery and calendar pages, names kept as text, the confirming power
// buttons, in the three languages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startWithWindow, fakeCommands, until, animationsAtRest } from './harness.mjs';

let host, browser, stop;
before(async () => {
  ({ host, browser, stop } = await startWithWindow({ label: 'control', page: 'control.html', width: 380, height: 640, transparent: true }));
});
after(async () => { await stop?.(); });

const MARKUP = '<img src=x onerror="window.pwned=1">';
const LAPTOP = { volume: 0.5, muted: false, wifi: true, wifiName: 'Casa', bluetooth: true, brightness: 80, battery: [true, 87] };
const DESKTOP = { volume: 0.3, muted: false, wifi: null, wifiName: null, bluetooth: null, brightness: null, battery: null };
const net = (ssid, o = {}) => ({ auth: 7, connected: false, known: false, profile: '', secure: true, signal: 60, ssid, ...o });
const NETS = [
  net('Casa', { connected: true, known: true, profile: 'Casa', signal: 90 }),
  net(MARKUP, { secure: false, auth: 1, signal: 70 }),
  net('Office', { signal: 55 }),
  net('Neighbours', { signal: 30 }),
];

async function openPage({ lang = 'en', fakes = {}, time = new Date(2025, 2, 12, 9, 41).getTime() } = {}) {
  const ctx = await browser.newContext({ viewport: { width: 380, height: 640 } });
  await fakeCommands(ctx, {
    get_lang: lang, get_state: { config: {} }, control_state: LAPTOP, control_hit: null, control_focus: null,
    control_action: null, control_set: null, control_wifi_list: NETS, control_wifi_connect: null,
    control_wifi_disconnect: null, control_bt_list: [], control_audio_list: [], control_audio_default: null,
    control_battery: null, ...fakes,
  });
  await ctx.clock.install({ time });
  await ctx.clock.pauseAt(time + 1000);
  const page = await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(await host.windowUrl('control'));
  await until(() => page.evaluate((l) => window.I18N.lang === l && window.calls.some(([c]) => c === 'control_state'), lang), 'the start');
  await run(page, 1);
  return page;
}

const emit = (page, event, payload) => page.evaluate(([e, p]) => window.realInvoke('emit_to', { label: 'control', event: e, payload: p }), [event, payload]);
const callsOf = (page, name) => page.evaluate((n) => window.calls.filter(([c]) => c === n).map(([, a]) => a), name);
const forget = (page) => page.evaluate(() => { window.calls.length = 0; });
const run = (page, ms) => page.clock.runFor(ms);
const text = (page, sel) => page.locator(sel).evaluate((el) => el.textContent);
const texts = (page, sel) => page.locator(sel).evaluateAll((els) => els.map((el) => el.textContent));
const has = (page, sel, cls) => page.locator(sel).evaluate((el, c) => el.classList.contains(c), cls);
const st = (page) => page.evaluate(() => window.QuillbeamControl.state());
// Answers the oldest held call of a command, with a value or { error }.
const answer = (page, cmd, value) => page.evaluate(([c, v]) => {
  const i = window.held.findIndex((x) => x.cmd === c);
  if (i < 0) return false;
  const [call] = window.held.splice(i, 1);
  if (v && v.error) call.reject(v.error); else call.resolve(v);
  return true;
}, [cmd, value]);
const heldCount = (page, cmd) => page.evaluate((c) => window.held.filter((x) => x.cmd === c).length, cmd);

async function openPanel(page) {
  await emit(page, 'control:visible', true);
  await emit(page, 'control:hover', true);
  await page.hover('#pill');
  await run(page, 150);
  await until(() => page.evaluate(() => document.body.classList.contains('open')), 'the panel open');
  await run(page, 300);
  // The panel grows in on the page's own time, not the paused clock: aim at it once it is still.
  await until(() => page.evaluate(animationsAtRest), 'the panel at rest');
}
async function done(page) {
  assert.deepEqual(page.errors, []);
  assert.equal(await page.evaluate(() => window.pwned), undefined, 'no name ran as markup');
  await page.context().close();
}

test('the pill and the panel for a laptop and for a desktop without radios or battery', async () => {
  const laptop = await openPage();
  assert.equal(await has(laptop, 'body', 'hidden'), true, 'tucked away until the core says');
  assert.deepEqual(await laptop.locator('#pill .seg').evaluateAll((els) => els.map((e) => [e.dataset.pg, e.textContent])),
    [['wifi', ''], ['bat', '87 %'], ['cal', '09:41']]);
  await openPanel(laptop);
  assert.equal(await text(laptop, '#wifi-name'), 'Casa');
  assert.equal(await has(laptop, '#t-wifi', 'on'), true);
  assert.equal(await text(laptop, '#bt-txt'), 'On');
  assert.equal(await text(laptop, '#bat-txt'), 'Battery 87 % · charging');
  assert.equal(await text(laptop, '#date'), 'Wednesday, March 12');
  assert.deepEqual(await laptop.evaluate(() => [document.getElementById('r-vol').value, document.getElementById('r-vol2').value,
    document.getElementById('r-bright').value, document.getElementById('r-vol').style.getPropertyValue('--p')]), ['50', '50', '80', '50%']);
  assert.equal(await laptop.locator('#bright-note').isHidden(), true);
  // The quick refresh, then the full one that reads the brightness.
  assert.deepEqual((await callsOf(laptop, 'control_state')).slice(-2), [{ brightness: false }, { brightness: true }]);
  await done(laptop);

  const desk = await openPage({ lang: 'fr', fakes: { control_state: DESKTOP } });
  assert.deepEqual(await texts(desk, '#pill .seg'), ['09:41'], 'only the time');
  await openPanel(desk);
  assert.equal(await desk.locator('#b-bat').isHidden(), true);
  assert.equal(await text(desk, '#wifi-name'), 'Indisponible');
  assert.deepEqual([await text(desk, '#t-cast b'), await text(desk, '[data-a="quick"] span'), await text(desk, '[data-a="settings"]'), await text(desk, '#date')],
    ['Projeter', 'Paramètres rapides de Windows', 'Réglages…', 'mercredi 12 mars']);
  assert.equal(await has(desk, '#t-wifi', 'off'), true);
  assert.equal(await desk.locator('#s-bright').isHidden(), true);
  await desk.click('#t-wifi .sw');
  await desk.click('#t-bt .sw');
  assert.deepEqual(await callsOf(desk, 'control_set'), [], 'no radio to switch');
  await done(desk);
});

test('hover opens the panel after 140 ms and leaving closes it after 380 ms; the segments open their pages', async () => {
  const page = await openPage();
  await emit(page, 'control:visible', true);
  await run(page, 320);
  // The core's hover alone opens it, the mouse never moving over the page: a pointer that came to
  // rest on the pill before the window took the mouse gives the page no event of its own.
  await emit(page, 'control:hover', true);
  await run(page, 139);
  assert.equal(await has(page, 'body', 'open'), false, 'not before 140 ms');
  await run(page, 1);
  assert.equal(await has(page, 'body', 'open'), true, 'open 140 ms after the core saw the hover');
  await emit(page, 'control:hover', false);
  await run(page, 400);
  assert.equal(await has(page, 'body', 'open'), false, 'closed after leaving');

  // The pointer entering the pill opens it too, and a hover the core reports meanwhile keeps the
  // opening's time.
  await page.hover('#pill');
  await run(page, 60);
  await emit(page, 'control:hover', true);
  await run(page, 40);
  assert.equal(await has(page, 'body', 'open'), false, 'not yet');
  await run(page, 40);
  assert.equal(await has(page, 'body', 'open'), true);
  await run(page, 300);
  // Reported once the panel has grown to its full size.
  await until(async () => {
    const hit = (await callsOf(page, 'control_hit')).at(-1);
    const box = await page.locator('#panel').evaluate((el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; });
    return JSON.stringify(hit.panel.map(Math.round)) === JSON.stringify(box.map(Math.round)) && Math.round(box[2]) === 344;
  }, 'the open panel reported as solid');

  await emit(page, 'control:hover', false);
  await run(page, 300);
  await emit(page, 'control:hover', true);
  await run(page, 200);
  assert.equal(await has(page, 'body', 'open'), true, 'coming back within 380 ms keeps it');
  await emit(page, 'control:hover', false);
  await run(page, 400);
  assert.equal(await has(page, 'body', 'open'), false);
  assert.equal((await callsOf(page, 'control_hit')).at(-1).panel, null);
  await run(page, 300);

  // The battery segment opens the panel on its page; a second click closes it.
  await page.mouse.move(0, 600);
  await page.click('#pill .seg.bat');
  assert.equal((await st(page)).page, 'bat');
  assert.equal(await has(page, 'body', 'open'), true);
  await page.click('#pill .seg.bat');
  assert.equal(await has(page, 'body', 'open'), false);
  await run(page, 250);
  assert.equal((await st(page)).page, 'main', 'back on the main page after closing');

  // Tucked away, the pill hides and the panel closes.
  await page.click('#pill .seg[data-pg="cal"]');
  await emit(page, 'control:visible', false);
  await until(() => has(page, 'body', 'hidden'), 'tucked away');
  assert.equal(await has(page, 'body', 'open'), false);
  await done(page);
});

test('the core repeating control:visible sends no zone report; a change of visibility sends the zones again', async () => {
  const page = await openPage();
  await emit(page, 'control:visible', true);
  await run(page, 1500);
  const zones = (await callsOf(page, 'control_hit')).at(-1);
  assert.ok(zones, 'the zones reported');
  // The reminder every 2 s, whatever the page's once-a-second report does meanwhile.
  for (let i = 0; i < 3; i++) {
    await forget(page);
    await emit(page, 'control:visible', true);
    await run(page, 2000);
    assert.deepEqual(await callsOf(page, 'control_hit'), [], `reminder ${i + 1}`);
  }
  for (const visible of [false, true]) {
    await forget(page);
    await emit(page, 'control:visible', visible);
    await run(page, 1000);
    assert.deepEqual(await callsOf(page, 'control_hit'), [zones], `visible ${visible}`);
  }
  await done(page);
});

test('a switch changes at once, a refusal shows its text and puts it back, and a late state read does not undo a change', async () => {
  const page = await openPage({ fakes: { control_state: { hold: true } } });
  await answer(page, 'control_state', LAPTOP);
  await until(async () => (await texts(page, '#pill .seg')).length === 3, 'the first state');
  await openPanel(page);
  assert.equal(await heldCount(page, 'control_state'), 1, 'the quick read on opening');

  await page.click('#t-wifi .sw');
  assert.equal(await has(page, '#t-wifi', 'on'), false, 'off at once');
  assert.deepEqual(await callsOf(page, 'control_set'), [{ what: 'wifi', value: 0 }]);
  // The read that began before the click answers with the old state: it is dropped.
  await answer(page, 'control_state', LAPTOP);
  await until(() => heldCount(page, 'control_state'), 'the full read');
  assert.equal(await text(page, '#wifi-name'), 'Off');
  await answer(page, 'control_state', { ...LAPTOP, wifi: false, wifiName: null });
  await run(page, 1200);
  await answer(page, 'control_state', { ...LAPTOP, wifi: false, wifiName: null });
  assert.equal(await text(page, '#wifi-name'), 'Off');
  await done(page);

  const refused = "This computer doesn't have that connection";
  const bad = await openPage({ fakes: { control_set: { error: refused } } });
  await openPanel(bad);
  await bad.click('#t-bt .sw');
  await until(() => has(bad, '#t-bt', 'on'), 'back on');
  assert.equal(await text(bad, '#toasts'), refused);
  await bad.click('#i-vol');
  await until(async () => !(await has(bad, '#i-vol', 'muted')), 'the mute icon back');
  assert.equal((await st(bad)).st.muted, false);
  await done(bad);
});

test('the sliders: volume debounced, 0 shows muted without muting, a refused level goes back, the wheel moves by 4', async () => {
  const page = await openPage();
  await openPanel(page);
  await forget(page);
  const vol = page.locator('#r-vol');
  const box = await vol.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.7, box.y + box.height / 2, { steps: 4 });
  await page.mouse.move(box.x, box.y + box.height / 2, { steps: 4 });
  assert.deepEqual(await callsOf(page, 'control_set'), [], 'nothing while it keeps moving');
  await run(page, 45);
  await page.mouse.up();
  const sent = await callsOf(page, 'control_set');
  assert.deepEqual(sent, [{ what: 'volume', value: 0 }]);
  assert.equal(await has(page, '#i-vol', 'muted'), true);
  assert.equal(await has(page, '#i-vol2', 'muted'), true);
  assert.equal(await page.locator('#r-vol2').inputValue(), '0');

  // The wheel over the brightness slider at 98 moves it to 100 and sends 100, once.
  await page.evaluate(() => { const r = document.getElementById('r-bright'); r.value = '98'; });
  await page.hover('#r-bright');
  await page.mouse.wheel(0, -100);
  await until(async () => (await callsOf(page, 'control_set')).length === 2, 'the brightness');
  assert.deepEqual((await callsOf(page, 'control_set'))[1], { what: 'brightness', value: 100 });
  assert.equal(await page.locator('#r-bright2').inputValue(), '100');
  await done(page);

  const refused = 'Sin salida de audio';
  const bad = await openPage({ fakes: { control_set: { error: refused } } });
  await openPanel(bad);
  await bad.hover('#r-vol');
  await bad.mouse.wheel(0, 100);
  await run(bad, 45);
  await until(async () => (await text(bad, '#toasts')) === refused, 'the refusal');
  await until(async () => (await bad.locator('#r-vol').inputValue()) === '50', 'the level the core reports');
  await bad.hover('#r-bright');
  await bad.mouse.wheel(0, 100);
  await until(async () => (await callsOf(bad, 'control_state')).at(-1).brightness === true, 'the brightness read again');
  await until(async () => (await bad.locator('#r-bright').inputValue()) === '80', 'the brightness the core reports');
  await done(bad);
});

test('volume changes go out one at a time, and the level a person leaves the slider at is sent last', async () => {
  const page = await openPage({ fakes: { control_set: { hold: true } } });
  await openPanel(page);
  await forget(page);
  const box = await page.locator('#r-vol').boundingBox();
  const at = async (f) => {
    await page.mouse.move(box.x + box.width * f, box.y + box.height / 2, { steps: 2 });
    await run(page, 45);
  };
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await at(0.2);
  await at(0.9);
  await at(0.6);
  await page.mouse.up();
  const levels = async () => (await callsOf(page, 'control_set')).map((a) => a.value);
  const first = await levels();
  assert.equal(first.length, 1, `one change while the first is unanswered: ${first}`);
  assert.equal(await answer(page, 'control_set', null), true);
  await until(async () => (await levels()).length === 2, 'the next change');
  const last = Number(await page.locator('#r-vol').inputValue()) / 100;
  assert.deepEqual(await levels(), [first[0], last], 'the levels in between are never sent');
  await answer(page, 'control_set', null);
  await run(page, 100);
  assert.equal((await levels()).length, 2);
  await done(page);
});

test('the Wi-Fi page: rows as text, the password row follows its network when the list reorders and forgets what was typed', async () => {
  const page = await openPage({ fakes: { control_wifi_list: { hold: true }, control_wifi_connect: { error: 'Couldn\'t connect (8)' } } });
  await openPanel(page);
  await page.click('#t-wifi .lbl');
  assert.equal(await text(page, '#wifi-list'), 'Looking for networks…');
  assert.deepEqual(await callsOf(page, 'control_wifi_list'), [{ scan: true }]);
  await answer(page, 'control_wifi_list', NETS);
  await until(() => page.locator('#wifi-list .net').count(), 'the list');
  const rows = () => page.locator('#wifi-list > *').evaluateAll((els) => els.map((el) => (el.classList.contains('pw-row') ? 'password'
    : [el.querySelector('b').textContent, el.querySelector('small').textContent, el.querySelector('.bars').textContent,
      el.querySelector('.lock') ? 'lock' : '', el.classList.contains('on') ? 'on' : ''].join('|'))));
  assert.deepEqual(await rows(), ['Casa|Connected|▂▄▆█||on', `${MARKUP}|Open|▂▄▆||`, 'Office|Secured|▂▄▆|lock|', 'Neighbours|Secured|▂▄|lock|']);
  assert.equal(await page.locator('#wifi-list img').count(), 0);

  await page.click('#wifi-list .net >> nth=3');
  assert.deepEqual(await rows().then((r) => r.slice(3)), ['Neighbours|Secured|▂▄|lock|', 'password']);
  assert.deepEqual((await callsOf(page, 'control_focus')).at(-1), { on: true });
  assert.equal(await page.evaluate(() => document.activeElement.type), 'password');
  assert.equal(await page.locator('.pw-row input').getAttribute('placeholder'), 'Network password');
  await page.keyboard.type('lemon-tree');
  // The list comes again in another order while the row is open: the row stays with its network.
  await page.click('#wifi-rescan');
  await answer(page, 'control_wifi_list', [NETS[3], NETS[0], NETS[2], NETS[1]]);
  await until(async () => (await rows())[1] === 'password', 'the row after Neighbours');
  assert.equal(await page.locator('.pw-row input').inputValue(), 'lemon-tree');
  await run(page, 2600);
  assert.equal(await heldCount(page, 'control_wifi_list'), 0, 'no relisting while a password is typed');

  await page.keyboard.press('Enter');
  assert.deepEqual(await callsOf(page, 'control_wifi_connect'), [{ ssid: 'Neighbours', profile: '', password: 'lemon-tree', auth: 7, secure: true }]);
  await until(async () => (await rows())[0] === "Neighbours|Couldn't connect (8)|▂▄|lock|", 'the failure in the row');
  assert.equal(await page.locator('.pw-row input').inputValue(), '', 'the password is gone after the attempt');
  assert.equal(await page.evaluate(() => document.body.innerHTML.includes('lemon-tree')), false);

  // A hover that ends keeps the panel while the row is open; the row closes with the panel.
  await emit(page, 'control:hover', false);
  await run(page, 500);
  assert.equal(await has(page, 'body', 'open'), true);
  await page.click('#wifi-list .net >> nth=0');
  assert.deepEqual((await callsOf(page, 'control_focus')).at(-1), { on: false });
  await emit(page, 'control:hover', false);
  await run(page, 400);
  assert.equal(await has(page, 'body', 'open'), false);
  await done(page);
});

test('joining, leaving and list failures on the Wi-Fi page', async () => {
  const page = await openPage({ fakes: { control_wifi_list: { hold: true } } });
  await openPanel(page);
  await page.click('#t-wifi .lbl');
  await answer(page, 'control_wifi_list', []);
  await until(async () => (await text(page, '#wifi-list')).startsWith('No networks nearby'), 'the empty note');
  // Empty right after a scan: listed again 2500 ms later without a scan.
  await run(page, 2500);
  assert.deepEqual((await callsOf(page, 'control_wifi_list')).at(-1), { scan: false });
  await answer(page, 'control_wifi_list', NETS);
  await until(() => page.locator('#wifi-list .net').count(), 'the list');

  await forget(page);
  await page.click('#wifi-list .net >> nth=1');
  assert.deepEqual(await callsOf(page, 'control_wifi_connect'), [{ ssid: MARKUP, profile: '', password: '', auth: 1, secure: false }]);
  await run(page, 3500);
  assert.equal((await callsOf(page, 'control_state')).length, 1, 'the state read again after joining');
  await answer(page, 'control_wifi_list', NETS);
  await page.click('#wifi-list .net >> nth=0');
  await until(async () => (await callsOf(page, 'control_wifi_disconnect')).length === 1, 'left');
  await run(page, 1200);
  await answer(page, 'control_wifi_list', { error: '<b>wlan 5</b>' });
  await until(async () => (await text(page, '#wifi-list')) === "Couldn't read the networks: <b>wlan 5</b>", 'the failure as text');
  await done(page);

  // Off, the page says so and asks nothing.
  const off = await openPage({ fakes: { control_state: { ...LAPTOP, wifi: false, wifiName: null } } });
  await openPanel(off);
  await off.click('#t-wifi .lbl');
  assert.equal(await text(off, '#wifi-list'), 'Wi-Fi is off. Turn it on at the top right.');
  assert.deepEqual(await callsOf(off, 'control_wifi_list'), []);
  assert.equal(await has(off, '#sw-wifi', 'on'), false);
  await done(off);
});

test('the Bluetooth and sound pages list as text and act', async () => {
  const page = await openPage({
    fakes: {
      control_bt_list: [{ connected: true, name: 'WH-1000XM4' }, { connected: false, name: MARKUP }],
      control_audio_list: [
        { default: true, id: '{0.0.0}.{a}', name: 'Altavoces (Realtek(R) Audio)' },
        { default: false, id: '{0.0.0}.{b}', name: 'Auriculares (WH-1000XM4)' },
        { default: false, id: '{0.0.0}.{c}', name: MARKUP },
      ],
      control_audio_default: { error: 'Element not found.' },
    },
  });
  await openPanel(page);
  await page.click('#t-bt .lbl');
  await until(() => page.locator('#bt-list .dev').count(), 'the devices');
  assert.deepEqual(await page.locator('#bt-list .dev').evaluateAll((els) => els.map((e) => [e.querySelector('b').textContent, e.querySelector('small').textContent, e.classList.contains('on')])),
    [['WH-1000XM4', 'Connected', true], [MARKUP, 'Paired', false]]);
  await page.click('#bt-list .dev >> nth=1');
  assert.deepEqual(await callsOf(page, 'control_action'), [{ name: 'bluetooth' }]);
  assert.equal(await has(page, 'body', 'open'), false);
  await run(page, 300);

  await openPanel(page);
  // The shorter sound page keeps the main page's height, so the chevron's spot stays in the panel.
  const tall = await page.locator('#panel').evaluate((el) => el.offsetHeight);
  await page.click('#pg-main .go[data-pg="snd"]');
  await until(() => page.locator('#snd-list .out').count(), 'the outputs');
  assert.equal(await page.locator('#panel').evaluate((el) => el.offsetHeight), tall);
  assert.deepEqual(await page.locator('#snd-list .out').evaluateAll((els) => els.map((e) => [e.querySelector('b').textContent,
    e.querySelector('use').getAttribute('href'), !!e.querySelector('.tick')])),
  [['Altavoces (Realtek(R) Audio)', '#ic-speaker', true], ['Auriculares (WH-1000XM4)', '#ic-headset', false], [MARKUP, '#ic-speaker', false]]);
  await page.click('#snd-list .out >> nth=0');
  assert.deepEqual(await callsOf(page, 'control_audio_default'), [], 'the default is not set again');
  await page.click('#snd-list .out >> nth=1');
  const box = await until(async () => (await host.api('scene')).dialogs.find((x) => x.kind === 'message'), 'the alert');
  assert.equal(box.text, 'Element not found.');
  await host.api('dialog', { id: box.id, answer: null });
  assert.deepEqual(await callsOf(page, 'control_audio_default'), [{ id: '{0.0.0}.{b}' }]);
  await until(async () => (await callsOf(page, 'control_audio_list')).length === 2, 'listed again');
  await done(page);
});

test('the battery page, in every case', async () => {
  const cases = [
    [null, '—', "This computer doesn't have a battery.", '—'],
    [{ charging: false, percent: 100, plugged: true, saver: false, secondsLeft: null }, '100 %', 'Fully charged and plugged in.', 'Off'],
    [{ charging: true, percent: 64, plugged: true, saver: false, secondsLeft: null }, '64 %', 'Plugged in, charging.', 'Off'],
    [{ charging: false, percent: 51, plugged: false, saver: true, secondsLeft: 7260 }, '51 %', 'About 2 h 1 min left on battery.', 'On'],
    [{ charging: false, percent: 20, plugged: false, saver: false, secondsLeft: 3590 }, '20 %', 'About 1 h 0 min left on battery.', 'Off'],
    [{ charging: false, percent: 40, plugged: false, saver: false, secondsLeft: null }, '40 %', 'On battery. Windows is still working out how long is left.', 'Off'],
  ];
  const page = await openPage({ fakes: { control_battery: { hold: true } } });
  await openPanel(page);
  for (const [info, big, sentence, saver] of cases) {
    await page.click('#b-bat');
    await until(() => heldCount(page, 'control_battery'), 'the battery asked');
    await answer(page, 'control_battery', info);
    await until(async () => (await text(page, '#bat-sub')) === sentence, sentence);
    assert.deepEqual([await text(page, '#bat-big'), await text(page, '#bat-saver')], [big, saver], JSON.stringify(info));
    await page.click('#pg-bat .back');
  }
  await done(page);
});

test('the calendar: Monday first, the neighbouring days dimmed, today marked, and the arrows', async () => {
  const page = await openPage({ lang: 'es' });
  await emit(page, 'control:visible', true);
  await page.click('#pill .seg[data-pg="cal"]');
  const month = () => page.evaluate(() => ({
    title: document.getElementById('cal-title').textContent,
    days: [...document.querySelectorAll('#cal-grid .wd')].map((e) => e.textContent).join(''),
    dim: [...document.querySelectorAll('#cal-grid .d')].map((e, i) => (e.classList.contains('dim') ? i : -1)).filter((i) => i >= 0).length,
    first: document.querySelector('#cal-grid .d').textContent,
    today: document.querySelector('#cal-grid .today')?.textContent,
  }));
  // March 2025 starts on a Saturday and ends on a Monday.
  assert.deepEqual(await month(), { title: 'Marzo de 2025', days: 'LMXJVSD', dim: 5 + 6, first: '24', today: '12' });
  for (let i = 0; i < 6; i++) await page.click('#cal-next');
  // September 2025 starts on a Monday and ends on a Tuesday.
  assert.deepEqual(await month(), { title: 'Septiembre de 2025', days: 'LMXJVSD', dim: 5, first: '1', today: undefined });
  await page.click('#cal-prev');
  assert.equal((await month()).title, 'Agosto de 2025');
  await done(page);
});

test('restart and shut down ask first, and any other action closes the panel and runs', async () => {
  const page = await openPage();
  await openPanel(page);
  await page.click('[data-a="shutdown"]');
  assert.equal(await text(page, '[data-a="shutdown"] .tx'), 'Sure?');
  assert.equal(await has(page, '[data-a="shutdown"]', 'sure'), true);
  await page.click('[data-a="restart"]');
  assert.equal(await has(page, '[data-a="shutdown"]', 'sure'), false, 'only one asks at a time');
  await run(page, 3500);
  assert.deepEqual(await texts(page, '.power .tx'), ['Lock', 'Sleep', 'Restart', 'Shut down']);
  assert.deepEqual(await callsOf(page, 'control_action'), []);
  await page.click('[data-a="shutdown"]');
  await run(page, 1000);
  await page.click('[data-a="shutdown"]');
  assert.deepEqual(await callsOf(page, 'control_action'), [{ name: 'shutdown' }]);
  assert.equal(await has(page, 'body', 'open'), false);
  await run(page, 300);
  await openPanel(page);
  await page.click('#t-cast');
  await run(page, 300);
  await openPanel(page);
  await page.click('[data-a="settings"]');
  assert.deepEqual((await callsOf(page, 'control_action')).slice(1), [{ name: 'cast' }, { name: 'settings' }]);
  await done(page);
});
