// The bar's solid zones: the bar strip and the open drop-down.
import { $ } from '../lib/dom.js';
import { zoneReporter } from '../lib/zones.js';
import { S } from './state.js';

const box = (el) => [el.offsetLeft, el.offsetTop, el.offsetWidth, el.offsetHeight];

const zones = zoneReporter('menubar_hit', S, () => ({
  bar: box($('bar')),
  drop: $('drop').classList.contains('on') ? box($('drop')) : null,
}));

export const reportHit = zones.report;
export const forceReport = zones.force;
