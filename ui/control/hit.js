// The solid zones, reported to the core so that the rest of the window lets clicks through: the
// pill, and the panel while it is open, sent only when they changed in whole pixels.
import { $ } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { S } from './state.js';

export function report() {
  const p = $('pill');
  const pill = [p.offsetLeft, p.offsetTop, p.offsetWidth, p.offsetHeight];
  let panel = null;
  if (S.open) {
    const r = $('panel').getBoundingClientRect();
    panel = [r.left, r.top, r.width, r.height];
  }
  const key = JSON.stringify([pill.map(Math.round), panel && panel.map(Math.round)]);
  if (key === S.lastHit) return;
  S.lastHit = key;
  invoke('control_hit', { pill, panel }).catch(() => {});
}

// A report that is always sent.
export function forceReport() {
  S.lastHit = '';
  report();
}

export const reportLater = (...delays) => { for (const ms of delays) setTimeout(report, ms); };
