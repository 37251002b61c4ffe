// The radio switches and the mute icons: the change shows at once, and a change the core refuses
// shows its text and goes back to the state the core reports.
import { invoke } from '../lib/shell.js';
import { S } from './state.js';
import { draw, changed, refresh, showFailure } from './refresh.js';
import { loadWifi } from './wifi.js';
import { loadBt } from './bt.js';

const REFRESH_AFTER_MS = 1200;
const LIST_AFTER_MS = 2500;

// `what` is "wifi" or "bluetooth"; nothing happens for a radio the computer does not have.
export async function toggleRadio(what) {
  const was = S.st[what];
  if (was !== true && was !== false) return;
  changed();
  S.st = { ...S.st, [what]: !was };
  draw();
  try {
    await invoke('control_set', { what, value: was ? 0 : 1 });
  } catch (e) {
    changed();
    S.st = { ...S.st, [what]: was };
    draw();
    showFailure(e);
  }
  setTimeout(() => refresh(false), REFRESH_AFTER_MS);
  const page = what === 'wifi' ? 'wifi' : 'bt';
  if (S.page === page) {
    setTimeout(() => {
      if (S.page !== page) return;
      if (page === 'wifi') loadWifi(true);
      else loadBt();
    }, LIST_AFTER_MS);
  }
}

export async function toggleMute() {
  const was = S.st.muted === true;
  changed();
  S.st = { ...S.st, muted: !was };
  draw();
  try {
    await invoke('control_set', { what: 'mute', value: was ? 0 : 1 });
  } catch (e) {
    changed();
    S.st = { ...S.st, muted: was };
    draw();
    showFailure(e);
    refresh(false);
  }
}
