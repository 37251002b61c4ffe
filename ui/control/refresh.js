// Reading the quick state from the core. A read that started before a later one was applied, or
// before a change the user made meanwhile, is dropped, so that a slow answer never puts a switch
// or slider back to what it was before the change.
import { invoke, errText } from '../lib/shell.js';
import { toast } from '../lib/toast.js';
import { S, readState } from './state.js';
import { renderPill } from './pill.js';
import { renderPanel } from './panel.js';

let asked = 0;
let applied = 0;

export function draw() {
  renderPill();
  renderPanel();
}

// The user changed something: reads already under way are out of date.
export function changed() {
  S.changes += 1;
}

async function read(full) {
  const mine = ++asked;
  const changes = S.changes;
  let p;
  try {
    p = await invoke('control_state', { brightness: full });
  } catch (e) {
    console.error('control_state', e);
    return null;
  }
  if (mine < applied || changes !== S.changes) return null;
  applied = mine;
  return readState(p);
}

// A full refresh also reads the brightness; a quick one keeps the brightness already known.
export async function refresh(full) {
  const next = await read(full);
  if (!next) return;
  if (!full && S.st.brightness !== null && S.st.brightness !== undefined) next.brightness = S.st.brightness;
  S.st = next;
  draw();
}

// Only the brightness of a full read (the display page).
export async function refreshBrightness() {
  const next = await read(true);
  if (!next) return;
  S.st = { ...S.st, brightness: next.brightness };
  draw();
}

// A change the core refused: its text, in the panel.
export function showFailure(e) {
  toast(errText(e), true);
}
