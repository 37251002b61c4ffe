// Opening a row: copying a result, asking the AI, or handing a key or a search address to the
// core, which hides the launcher.
import { invoke } from '../lib/shell.js';
import { askAi } from './ai.js';
import { S } from './state.js';

const SEARCH = 'https://www.google.com/search?q=';

export const hide = () => invoke('spot_hide').catch((e) => console.error('spot_hide', e));

async function copy(text) {
  try {
    await navigator.clipboard.writeText(text);
  } catch (e) {
    console.error('clipboard', e);
  }
}

// `redraw` runs when the row changed in place (the AI row's states).
export async function openRow(row, redraw) {
  if (!row) return;
  switch (row.kind) {
    case 'calc':
      await copy(String(row.value));
      return hide();
    case 'ai':
      if (row.busy) return;
      if (row.answer !== null) {
        await copy(row.answer);
        return hide();
      }
      if (row.failure !== null) {
        row.failure = null;
        return redraw();
      }
      askAi(row, () => { if (S.rows.includes(row)) redraw(); });
      return redraw();
    case 'web':
      return open(SEARCH + encodeURIComponent(row.label));
    default:
      return open(row.key);
  }
}

// The main window on its Desktop view, where the AI key is entered: the road the control centre's
// settings button takes.
export async function openKeySettings() {
  await invoke('control_action', { name: 'settings' }).catch((e) => console.error('control_action', e));
  return hide();
}

function open(key) {
  return invoke('spot_open', { key }).catch((e) => console.error('spot_open', e));
}
