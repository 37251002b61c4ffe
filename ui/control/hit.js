// The control centre's solid zones: the pill, and the panel while it is open.
import { $ } from '../lib/dom.js';
import { zoneReporter } from '../lib/zones.js';
import { S } from './state.js';

const zones = zoneReporter('control_hit', S, () => {
  const p = $('pill');
  const pill = [p.offsetLeft, p.offsetTop, p.offsetWidth, p.offsetHeight];
  let panel = null;
  if (S.open) {
    const r = $('panel').getBoundingClientRect();
    panel = [r.left, r.top, r.width, r.height];
  }
  return { pill, panel };
});

export const report = zones.report;
export const forceReport = zones.force;
export const reportLater = (...delays) => { for (const ms of delays) setTimeout(report, ms); };
