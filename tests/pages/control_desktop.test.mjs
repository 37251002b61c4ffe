// The control centre in the desktop view against the real core, driven with the mouse as a
// person would: switched on from the main window, its window sits at the top right of the
// primary monitor and lets clicks through except over the pill and the open panel, which open
// and close with the cursor; the volume slider and the mute icon change the sim's default output
// and another output can be made the default; a hung sound device costs only the volume; the
// Wi-Fi page lists the sim's networks, leaves and joins a known one, joins a new one with its
// password (a wrong one leaves no profile behind, and says why); the radios switch; the
// brightness follows its slider; the battery page follows the sim's power model on the charger
// and on battery. Screenshots of the open panel in es, en and fr.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { whiteWindow, overWhiteAndAway, overflowing } from './legibility.mjs';
import { cutPlaceholders } from './text_fit.mjs';

let d, view;
before(async () => {
  d = await startDesktop();
  view = d.view;
  // A window that stops letting clicks through under a pointer at rest hears of no mouse event
  // until the pointer moves again, as on Windows. Chromium instead replays the last move into the
  // frame; while `window.__stillHand` is set, the control page does not hear such a replay.
  await view.evaluate(() => addEventListener('mousemove', (e) => { window.__lastMove = [e.screenX, e.screenY]; }, true));
  await view.context().addInitScript(() => {
    if (window === window.top || !location.pathname.endsWith('control.html')) return;
    const replayed = (e) => {
      try {
        const m = window.top.__stillHand && window.top.__lastMove;
        return !!m && m[0] === e.screenX && m[1] === e.screenY;
      } catch { return false; }
    };
    for (const t of ['mousemove', 'mouseover', 'mouseenter', 'pointermove', 'pointerover', 'pointerenter']) {
      addEventListener(t, (e) => { if (replayed(e)) e.stopImmediatePropagation(); }, true);
    }
  });
});
after(async () => { await d?.stop(); });

const SHOTS = process.env.QB_SHOTS_DIR;
const cc = () => d.frameOf('control');
const scene = () => d.scene();
const sim = async () => (await scene()).sim;
// The control page with none of its transitions still running.
const settled = () => until(() => cc().then((f) => f.evaluate(() => document.getAnimations().every((a) => a.effect?.getTiming().iterations === Infinity))), 'the panel at rest');

// The screen point of an element of the control page (the primary monitor has scale 1).
async function screenPoint(sel, fx = 0.5) {
  const w = await d.simWindow('control');
  const r = await (await cc()).locator(sel).evaluate((el) => { const b = el.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; });
  return { x: Math.round(w.rect.left + r[0] + r[2] * fx), y: Math.round(w.rect.top + r[1] + r[3] / 2) };
}

// Moves the cursor over an element until the window takes the mouse there.
async function pointAt(sel, fx) {
  const p = await screenPoint(sel, fx);
  await d.moveTo(p.x, p.y);
  await d.cursorAt(p.x, p.y);
  await until(() => d.takesMouse('control'), 'the window takes the mouse at ' + sel);
  // The page sees the cursor from its next move on, as a hand keeps moving.
  await d.moveTo(p.x + 1, p.y, 1);
  await d.moveTo(p.x, p.y, 1);
  return p;
}

async function press(sel, fx) {
  await pointAt(sel, fx);
  await view.mouse.down();
  await view.mouse.up();
}

const isOpen = async () => (await cc()).evaluate(() => document.body.classList.contains('open'));
const pageShown = async () => (await cc()).evaluate(() => window.QuillbeamControl.state().page);

// The cursor away from the overlay, and the page told so: a late word that the cursor left would
// cancel the opening that the hand's next hover over the pill begins.
async function cursorAway() {
  await until(async () => (await d.simWindow('control')).clickThrough, 'the cursor away');
  await until(() => cc().then((f) => f.evaluate(() => window.QuillbeamControl.state().hover === false)), 'the page told the cursor left');
}

// The panel open on the main page, with the cursor over the pill.
async function openPanel() {
  const p = await pointAt('#pill');
  await d.stirUntil(p.x, p.y, isOpen, 'the panel open');
  if (await pageShown() !== 'main') {
    await press('#pg-' + (await pageShown()) + ' .back');
    await until(async () => (await pageShown()) === 'main', 'the main page');
  }
  // The panel's zone is reported once it has grown to its size.
  await settled();
}

async function goTo(sel, pg) {
  await press(sel);
  await until(async () => (await pageShown()) === pg, 'the page ' + pg);
}

const defaultOutput = async () => {
  const a = (await sim()).audio;
  return a.endpoints.find((e) => e.id === a.defaults[0]);
};

test('switched on from the main window, the window sits at the top right and lets clicks through outside the pill and the panel', async () => {
  const main = await d.frameOf('main');
  await main.click('.nav-btn[data-view="dock"]');
  // The switch as a person presses it: its drawn track, the label round the hidden box.
  await main.locator('label.switch:has(input[data-key="controlCenter"])').click();
  await view.waitForSelector('iframe[data-label="control"]');
  await until(async () => (await d.simWindow('control'))?.rect.left === 1540, 'the window placed');
  const w = await d.simWindow('control');
  assert.deepEqual([w.rect.left, w.rect.top, w.rect.right, w.rect.bottom], [1540, 0, 1920, 640], 'the top-right corner');
  await until(async () => (await d.simWindow('control')).clickThrough === true, 'click-through');
  await until(async () => (await cc()).evaluate(() => !document.body.classList.contains('hidden')), 'the pill shown');

  // The cursor over the pill opens the panel; it stays open while the cursor moves into it.
  await openPanel();
  await pointAt('[data-a="quick"]');
  // Longer than the page's closing delay: a panel about to close would be closed by now.
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(await isOpen(), true, 'open while the cursor is inside');

  // Below the panel, inside the window's area, lies Notepad: leaving closes the panel and the
  // click reaches the window below.
  const notepad = await d.appHwnd('Sin título: Bloc de notas');
  await d.control('move', { hwnd: notepad, left: 1400, top: 200, right: 1900, bottom: 700 });
  await d.control('activate', { hwnd: (await d.simWindow('main')).hwnd });
  await d.moveTo(1700, 630);
  await until(async () => !(await isOpen()), 'the panel closed after the cursor left');
  await until(async () => (await d.simWindow('control')).clickThrough === true, 'click-through again');
  await d.clickAt(1700, 630);
  await until(async () => (await sim()).foreground === notepad, 'the window below took the click');
  await d.control('minimize', { hwnd: notepad });
});

test('a pointer that comes to rest on the pill opens the panel, time after time', async () => {
  await view.evaluate(() => { window.__stillHand = true; });
  try {
    for (let round = 1; round <= 4; round++) {
      await d.moveTo(900, 500);
      await until(async () => !(await isOpen()), 'the panel closed, round ' + round);
      await cursorAway();
      // The hand comes in and stops: no move follows once the window takes the mouse.
      const p = await screenPoint('#pill', 0.3);
      await d.moveTo(p.x, p.y);
      await until(async () => {
        const k = (await scene()).sim.cursor;
        return k.x === p.x && k.y === p.y;
      }, 'the cursor resting on the pill');
      await until(isOpen, 'the panel open with the pointer at rest, round ' + round);
    }
  } finally {
    await view.evaluate(() => { window.__stillHand = false; });
  }
});

test('the volume slider and the mute icon change the default output, and another output becomes the default', async () => {
  await openPanel();
  const before = await defaultOutput();
  assert.equal(await (await cc()).locator('#r-vol').inputValue(), String(Math.round(before.volume * 100)));
  // Dragged to about a fifth.
  const from = await pointAt('#r-vol', Math.round(before.volume * 100) / 100);
  await view.mouse.down();
  const to = await screenPoint('#r-vol', 0.2);
  await d.moveTo(to.x, from.y, 10);
  await view.mouse.up();
  const level = Number(await (await cc()).locator('#r-vol').inputValue());
  assert.ok(level > 5 && level < 35, 'the slider moved: ' + level);
  await until(async () => Math.round((await defaultOutput()).volume * 100) === level, 'the sim volume at ' + level);

  await press('#i-vol');
  await until(async () => (await defaultOutput()).muted === true, 'muted');
  await press('#i-vol');
  await until(async () => (await defaultOutput()).muted === false, 'unmuted');

  await goTo('#pg-main .go[data-pg="snd"]', 'snd');
  const f = await cc();
  await f.waitForSelector('#snd-list .out');
  assert.deepEqual(await f.locator('#snd-list .out b').allTextContents(), ['Altavoces (Realtek(R) Audio)', 'Auriculares (Realtek(R) Audio)']);
  await press('#snd-list .out >> nth=1');
  const phones = (await sim()).audio.endpoints[1].id;
  await until(async () => (await sim()).audio.defaults.every((id) => id === phones), 'the headphones the default for every role');
  await until(async () => (await f.locator('#snd-list .out.on b').textContent()) === 'Auriculares (Realtek(R) Audio)', 'ticked');
  await press('#pg-snd .back');
});

test('with the sound device hung, the panel still shows the Wi-Fi network and the radios', async () => {
  await d.moveTo(800, 500);
  await until(async () => !(await isOpen()), 'the panel closed');
  await d.control('device_hang', { call: 'audio_volume', hang: true });
  try {
    await openPanel();
    const f = await cc();
    // The read that met the hung device has come back without a volume.
    await until(() => f.evaluate(() => window.QuillbeamControl.state().st.volume === null), 'a state read without the volume');
    assert.equal(await f.locator('#wifi-name').textContent(), (await sim()).wifi.connected);
    assert.equal(await f.evaluate(() => window.QuillbeamControl.state().st.bluetooth), true);
  } finally {
    await d.control('device_hang', { call: 'audio_volume', hang: false });
  }
});

test('Wi-Fi: the sim networks, leaving and joining a known one, and a new one whose wrong password leaves no profile', async () => {
  await openPanel();
  await goTo('#t-wifi .lbl', 'wifi');
  const f = await cc();
  const names = () => f.locator('#wifi-list .net b').allTextContents();
  await until(async () => (await names()).length === 5, 'the five networks');
  assert.deepEqual(await names(), ['Home 5G', 'Cafe Corner', 'Office WPA3', 'Neighbours', 'Campus'], 'connected first, then by signal');
  const row = (ssid) => `#wifi-list .net:has(b:text-is("${ssid}"))`;
  assert.equal(await f.locator(row('Home 5G') + ' small').textContent(), 'Conectado');

  await press(row('Home 5G'));
  await until(async () => (await sim()).wifi.connected === null, 'left');
  await until(async () => (await f.locator(row('Home 5G') + ' small').textContent()) === 'Guardada', 'listed as saved');
  await press(row('Home 5G'));
  await until(async () => (await sim()).wifi.connected === 'Home 5G', 'joined again by its profile');
  await until(async () => (await f.locator(row('Home 5G') + ' small').textContent()) === 'Conectado', 'listed as connected again');

  // A new network: the password row, a wrong password, then the right one.
  await press(row('Neighbours'));
  await f.waitForSelector('.pw-row input');
  await press('.pw-row input');
  await view.keyboard.type('not-the-key');
  await press('.pw-row button');
  // Why, in words, with Windows' reason code after it.
  await until(async () => (await f.locator(row('Neighbours') + ' small').textContent()) === 'Contraseña incorrecta (294932)', 'the failure in the row');
  assert.equal(await f.locator('.pw-row input').inputValue(), '', 'the password is not kept');
  const profiles = async () => (await sim()).wifi.profiles.map((p) => p.name);
  assert.deepEqual(await profiles(), ['Home 5G'], 'no profile left by the wrong password');

  await press('.pw-row input');
  await view.keyboard.type('next-door-2024');
  await view.keyboard.press('Enter');
  await until(async () => (await sim()).wifi.connected === 'Neighbours', 'joined the new network');
  assert.deepEqual((await profiles()).sort(), ['Home 5G', 'Neighbours']);
  await until(async () => (await f.locator('.pw-row').count()) === 0, 'the row closed');
  await until(async () => (await f.locator(row('Neighbours') + ' small').textContent()) === 'Conectado', 'listed as connected');
  await until(async () => (await f.locator('#wifi-list .net b').first().textContent()) === 'Neighbours', 'first in the list');
  await press('#pg-wifi .back');
});

test('the radios switch, and the brightness follows its slider', async () => {
  await openPanel();
  const radio = async (kind) => (await sim()).radios.radios.find((r) => r.kind === kind).on;
  await press('#t-bt .sw');
  await until(async () => (await radio('bluetooth')) === false, 'Bluetooth off');
  await until(async () => (await (await cc()).locator('#bt-txt').textContent()) === 'Desactivado', 'the tile says so');
  await press('#t-bt .sw');
  await until(async () => (await radio('bluetooth')) === true, 'Bluetooth on');
  await press('#t-wifi .sw');
  await until(async () => (await radio('wifi')) === false, 'Wi-Fi off');
  await until(async () => (await (await cc()).evaluate(() => document.querySelector('#pill .seg use').getAttribute('href'))) === '#ic-wifi-off', 'the pill shows Wi-Fi off');
  await press('#t-wifi .sw');
  await until(async () => (await radio('wifi')) === true, 'Wi-Fi on');

  await until(async () => !(await (await cc()).locator('#s-bright').isHidden()), 'the brightness card');
  assert.equal(await (await cc()).locator('#r-bright').inputValue(), '80');
  await press('#r-bright', 0.3);
  const level = Number(await (await cc()).locator('#r-bright').inputValue());
  assert.ok(level > 15 && level < 45, 'the slider moved: ' + level);
  await until(async () => (await sim()).brightness.levels[0] === level, 'the sim display at ' + level);
});

test('the battery page follows the power model on the charger and on battery', async () => {
  await d.control('power', { battery: true, charger: true, percent: 64, secondsLeft: null, saver: false });
  await openPanel();
  const f = await cc();
  await until(async () => (await f.locator('#bat-txt').textContent()) === 'Batería 64 % · cargando', 'the battery button');
  await goTo('#b-bat', 'bat');
  await until(async () => (await f.locator('#bat-sub').textContent()) === 'Enchufado, cargando.', 'plugged in');
  assert.equal(await f.locator('#bat-big').textContent(), '64 %');
  await press('#pg-bat .back');

  // Opened again, the panel reads the new state.
  await d.control('power', { battery: true, charger: false, percent: 51, secondsLeft: 7260, saver: true });
  await d.moveTo(900, 500);
  await until(async () => !(await isOpen()), 'the panel closed');
  await openPanel();
  await until(async () => (await f.locator('#bat-txt').textContent()) === 'Batería 51 %', 'the battery button on battery');
  await goTo('#b-bat', 'bat');
  await until(async () => (await f.locator('#bat-sub').textContent()) === 'Quedan unas 2 h 1 min con la batería.', 'on battery');
  assert.deepEqual([await f.locator('#bat-big').textContent(), await f.locator('#bat-saver').textContent()], ['51 %', 'Activado']);
  await until(async () => (await f.locator('#pill .seg.bat').textContent()) === '51 %', 'the pill');
  assert.equal(await f.locator('#pill .seg.bat use').getAttribute('href'), '#ic-battery');
  await press('#pg-bat .back');
});

// The language set, the pill shown with the pointer away, then the panel opened.
async function openPanelIn(lang) {
  await d.invokeMain('set_lang', { lang });
  await until(() => cc().then((f) => f.evaluate((l) => window.I18N.lang === l && window.QuillbeamControl !== undefined, lang)).catch(() => false), 'the panel in ' + lang);
  await d.moveTo(900, 500);
  await cursorAway();
  await until(() => cc().then((f) => f.evaluate(() => !document.body.classList.contains('hidden'))), 'the pill shown');
  await settled();
  await openPanel();
}

test('the pill and the panel read the same over a white window as over the wallpaper, in every language', async () => {
  const white = await whiteWindow(d);
  // Under the whole window's area, its title bar above the screen's top; away on the second monitor.
  const under = { left: 1500, top: -40, right: 1920, bottom: 700 };
  const away = { left: 2000, top: 300, right: 2500, bottom: 700 };
  const LABELS = ['#pill .seg[data-pg="wifi"]', '#date', '#t-wifi .lbl', '[data-a="quick"]', '#s-bright .cap', '.power [data-a="shutdown"]', '.foot'];
  for (const lang of ['es', 'en', 'fr']) {
    await openPanelIn(lang);
    const seen = await overWhiteAndAway(d, 'control', LABELS, { white, under, away });
    for (const [label, { through, contrast }] of Object.entries(seen)) {
      assert.ok(through <= 2, `${lang} ${label}: the window behind shows through by ${through}`);
      assert.ok(contrast >= 4.5, `${lang} ${label}: contrast ${contrast}`);
    }
    assert.deepEqual(await overflowing(await cc(), ['#pg-main .lbl b', '#pg-main .lbl small', '#pg-main .btn span', '#pg-main .cap span', '.power .tx', '.foot > *']), [], lang);
  }
  await d.control('minimize', { hwnd: white.hwnd });
  await d.invokeMain('set_lang', { lang: 'es' });
});

test('the Wi-Fi password field shows its whole placeholder, in every language', async () => {
  for (const lang of ['es', 'en', 'fr']) {
    await openPanelIn(lang);
    await goTo('#t-wifi .lbl', 'wifi');
    const f = await cc();
    const office = '#wifi-list .net:has(b:text-is("Office WPA3"))';
    await f.waitForSelector(office);
    await press(office);
    await f.waitForSelector('.pw-row input');
    assert.deepEqual(await cutPlaceholders(f, '.pw-row input'), [], lang);
    if (SHOTS) {
      mkdirSync(SHOTS, { recursive: true });
      await view.screenshot({ path: path.join(SHOTS, `control_password_${lang}.png`), clip: await clipOf() });
    }
    // The row closes again with a second press on its network.
    await press(office);
    await until(async () => (await f.locator('.pw-row').count()) === 0, 'the row closed');
    await press('#pg-wifi .back');
  }
  await d.invokeMain('set_lang', { lang: 'es' });
});

test('screenshots of the open panel in es, en and fr', async () => {
  if (!SHOTS) return;
  mkdirSync(SHOTS, { recursive: true });
  for (const lang of ['es', 'en', 'fr']) {
    await openPanelIn(lang);
    await view.screenshot({ path: path.join(SHOTS, `control_${lang}.png`), clip: await clipOf() });
    await goTo('#t-wifi .lbl', 'wifi');
    await (await cc()).waitForSelector('#wifi-list .net');
    await settled();
    await view.screenshot({ path: path.join(SHOTS, `control_wifi_${lang}.png`), clip: await clipOf() });
    await press('#pg-wifi .back');
  }
  await d.invokeMain('set_lang', { lang: 'es' });
});

// The control window's area in the view's pixels.
async function clipOf() {
  const el = await view.$('iframe[data-label="control"]');
  const b = await el.boundingBox();
  return { x: b.x, y: b.y, width: b.width, height: b.height };
}
