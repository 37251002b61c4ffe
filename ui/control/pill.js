// The status pill: Wi-Fi (when the computer has the radio), battery (when it has one) and the
// time, each segment opening its sub-page.
import { $, h, icon } from '../lib/dom.js';
import { S, clockText } from './state.js';
import { report } from './hit.js';

export function renderPill() {
  const st = S.st;
  const segs = [];
  if (st.wifi === true || st.wifi === false) {
    segs.push(h('span', { class: 'seg', 'data-pg': 'wifi' }, icon(st.wifi ? 'ic-wifi' : 'ic-wifi-off')));
  }
  if (st.battery) {
    const [plugged, percent] = st.battery;
    segs.push(h('span', { class: 'seg bat', 'data-pg': 'bat' },
      icon(plugged ? 'ic-plug' : 'ic-battery', plugged ? '' : 'wide'), percent + ' %'));
  }
  segs.push(h('span', { class: 'seg', 'data-pg': 'cal' }, clockText()));
  $('pill').replaceChildren(...segs);
  report();
}
