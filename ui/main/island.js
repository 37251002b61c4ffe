// The island view's own buttons: files to convert and a test alert, both only with the island on.
import { $ } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { toast, call } from '../lib/toast.js';
import { shownConfig } from './config_queue.js';

function islaGuard() {
  if (shownConfig().isla !== true) { toast(tr('Enciende la Isla primero'), true); return false; }
  return true;
}

async function pickToConvert() {
  if (!islaGuard()) return;
  let paths = [];
  try { paths = await invoke('convert_pick'); } catch (e) { paths = []; }
  if (Array.isArray(paths) && paths.length) invoke('isla_convert_files', { paths }).catch(() => {});
}

export function bindIsland() {
  $('btn-convert').addEventListener('click', pickToConvert);
  $('btn-alert').addEventListener('click', () => {
    if (!islaGuard()) return;
    call('isla_alert', { icon: 'bell', title: tr('Hola desde Quillbeam'), text: tr('Así se ven los avisos en la Isla') }).catch(() => {});
  });
}
