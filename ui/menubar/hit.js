// The bar's solid zones, reported to the core so that the rest of the window lets clicks through:
// the bar strip and the open drop-down, sent only when they changed in whole pixels.
import { $ } from '../lib/dom.js';
import { invoke } from '../lib/shell.js';
import { S } from './state.js';

const box = (el) => [el.offsetLeft, el.offsetTop, el.offsetWidth, el.offsetHeight];

export function reportHit() {
  const bar = box($('bar'));
  const drop = $('drop').classList.contains('on') ? box($('drop')) : null;
  const key = JSON.stringify([bar.map(Math.round), drop && drop.map(Math.round)]);
  if (key === S.lastHit) return;
  S.lastHit = key;
  invoke('menubar_hit', { bar, drop }).catch(() => {});
}

// A report that is always sent.
export function forceReport() {
  S.lastHit = '';
  reportHit();
}
