// The volume and brightness sliders. Volume changes go out 40 ms after the slider stops moving,
// brightness once per release; the wheel moves a slider by 4. A change the core refuses shows
// its text and the slider goes back to the level the core reports.
import { $ } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { S } from './state.js';
import { setSlider, setMuteIcons, renderPanel } from './panel.js';
import { changed, refresh, refreshBrightness, showFailure } from './refresh.js';

const VOLUME_DEBOUNCE_MS = 40;
const WHEEL_STEP = 4;

const VOL = ['r-vol', 'r-vol2'];
const BRIGHT = ['r-bright', 'r-bright2'];

let volTimer = 0;
let volBusy = false;
let volNext = null;
let brightSent = 0;

// One volume change at a time, the latest level waiting behind it: changes sent side by side
// could reach the device out of order and leave it at an older level than the slider shows.
async function sendVolume(level) {
  volNext = level;
  if (volBusy) return;
  volBusy = true;
  while (volNext !== null) {
    const v = volNext;
    volNext = null;
    try {
      await invoke('control_set', { what: 'volume', value: v });
    } catch (e) {
      // Only the last level sent says where the volume is.
      if (volNext !== null) continue;
      showFailure(e);
      refresh(false);
    }
  }
  volBusy = false;
}

function volumeInput(v) {
  for (const id of VOL) setSlider($(id), v);
  changed();
  S.st = { ...S.st, volume: v / 100, muted: false };
  setMuteIcons(v === 0);
  clearTimeout(volTimer);
  volTimer = setTimeout(() => sendVolume(v / 100), VOLUME_DEBOUNCE_MS);
}

function volumeRelease() {
  S.dragging.vol = false;
  renderPanel();
}

function brightnessInput(v) {
  for (const id of BRIGHT) setSlider($(id), v);
}

async function brightnessRelease(v) {
  S.dragging.bright = false;
  changed();
  S.st = { ...S.st, brightness: v };
  const mine = ++brightSent;
  try {
    await invoke('control_set', { what: 'brightness', value: v });
  } catch (e) {
    if (mine !== brightSent) return;
    showFailure(e);
    refreshBrightness();
  }
}

function bind(ids, kind, input, release) {
  for (const id of ids) {
    const el = $(id);
    el.addEventListener('pointerdown', () => { S.dragging[kind] = true; });
    // A press that moved nothing gives no change event.
    for (const ev of ['pointerup', 'pointercancel']) el.addEventListener(ev, () => { S.dragging[kind] = false; });
    el.addEventListener('input', () => input(Number(el.value)));
    el.addEventListener('change', () => release(Number(el.value)));
    el.addEventListener('wheel', (e) => {
      e.preventDefault();
      const v = Math.max(0, Math.min(100, Number(el.value) + (e.deltaY < 0 ? WHEEL_STEP : -WHEEL_STEP)));
      setSlider(el, v);
      input(v);
      release(v);
    }, { passive: false });
  }
}

export function bindSliders() {
  bind(VOL, 'vol', volumeInput, volumeRelease);
  bind(BRIGHT, 'bright', brightnessInput, brightnessRelease);
}
