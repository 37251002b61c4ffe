// The open panel drawn from the quick state: clock and date, the radio tiles and switches, the
// battery button, and the volume and brightness sliders with their mute icons.
import { $ } from '../lib/dom.js';
import { I18N, tr } from '../lib/texts.js';
import { S, clockText } from './state.js';
import { report } from './hit.js';

// A slider's value and its filled part.
export function setSlider(el, v) {
  el.value = String(v);
  el.style.setProperty('--p', el.value + '%');
}

export function setMuteIcons(muted) {
  for (const id of ['i-vol', 'i-vol2']) {
    const el = $(id);
    el.classList.toggle('muted', muted);
    el.querySelector('use').setAttribute('href', muted ? '#ic-mute' : '#ic-vol');
  }
}

function radioLine(on, name) {
  if (on === true) return name || tr('Activado');
  if (on === false) return tr('Desactivado');
  return tr('No disponible');
}

function tile(id, on, line, lineId) {
  const t = $(id);
  t.classList.toggle('on', on === true);
  t.classList.toggle('off', on !== true && on !== false);
  $(lineId).textContent = line;
}

export function renderPanel() {
  if (!S.open) return;
  const st = S.st;
  const now = new Date();
  $('clock').textContent = clockText(now);
  $('date').textContent = now.toLocaleDateString(I18N.locale(), { weekday: 'long', day: 'numeric', month: 'long' });

  tile('t-wifi', st.wifi, radioLine(st.wifi, st.wifiName), 'wifi-name');
  tile('t-bt', st.bluetooth, radioLine(st.bluetooth), 'bt-txt');
  $('sw-wifi').classList.toggle('on', st.wifi === true);
  $('sw-wifi').classList.toggle('inert', st.wifi !== true && st.wifi !== false);
  $('sw-bt').classList.toggle('on', st.bluetooth === true);
  $('sw-bt').classList.toggle('inert', st.bluetooth !== true && st.bluetooth !== false);

  const bat = $('b-bat');
  bat.hidden = !st.battery;
  if (st.battery) {
    const [plugged, percent] = st.battery;
    $('bat-txt').textContent = tr('Batería {p} %', { p: percent }) + (plugged ? tr(' · cargando') : '');
    bat.querySelector('use').setAttribute('href', plugged ? '#ic-plug' : '#ic-battery');
  }

  if (!S.dragging.vol && st.volume !== null && st.volume !== undefined) {
    const v = Math.round(st.volume * 100);
    setSlider($('r-vol'), v);
    setSlider($('r-vol2'), v);
  }
  setMuteIcons(st.muted === true || st.volume === 0);

  const noBright = st.brightness === null || st.brightness === undefined;
  $('s-bright').hidden = noBright;
  $('s-bright2').hidden = noBright;
  $('bright-note').hidden = !noBright;
  if (!noBright && !S.dragging.bright) {
    setSlider($('r-bright'), st.brightness);
    setSlider($('r-bright2'), st.brightness);
  }
  report();
}
