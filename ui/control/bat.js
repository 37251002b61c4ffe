// The battery page: the charge, how the computer is powered or how long the battery lasts, and
// battery saver.
import { $ } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { reportLater } from './hit.js';

let run = 0;

// Whole hours and the minutes rounded to the nearest; sixty minutes make the next hour.
export function timeLeft(seconds) {
  let hours = Math.floor(seconds / 3600);
  let minutes = Math.round((seconds % 3600) / 60);
  if (minutes === 60) {
    hours += 1;
    minutes = 0;
  }
  return { h: hours, m: minutes };
}

function sentence(b) {
  if (b.plugged) return tr(b.percent >= 100 ? 'Cargada y enchufada.' : 'Enchufado, cargando.');
  if (typeof b.secondsLeft === 'number') return tr('Quedan unas {h} h {m} min con la batería.', timeLeft(b.secondsLeft));
  return tr('Con batería. Windows aún calcula cuánto queda.');
}

export async function loadBat() {
  const mine = ++run;
  let b = null;
  try {
    b = await invoke('control_battery');
  } catch (e) {
    b = null;
  }
  if (mine !== run) return;
  if (!b || typeof b.percent !== 'number') {
    $('bat-big').textContent = '—';
    $('bat-sub').textContent = tr('Este equipo no tiene batería.');
    $('bat-saver').textContent = '—';
  } else {
    $('bat-big').textContent = b.percent + ' %';
    $('bat-sub').textContent = sentence(b);
    $('bat-saver').textContent = tr(b.saver === true ? 'Activado' : 'Desactivado');
  }
  reportLater(0);
}
