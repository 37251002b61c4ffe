// The control centre: a status pill at the top right (Wi-Fi, battery, time) and, below it, a
// panel of switches, sliders, lists and power buttons with six sub-pages. Everything it shows
// comes from the core, which also says when the pill shows and when the cursor is over it; the
// page reports its solid zones so that clicks pass through everywhere else.
import { $ } from './lib/dom.js';
import { invoke, listen } from './lib/shell.js';
import { I18N } from './lib/texts.js';
import './lib/glass.js';
import { S, clockText } from './control/state.js';
import { report } from './control/hit.js';
import { renderPill } from './control/pill.js';
import { refresh } from './control/refresh.js';
import { bindSliders } from './control/sliders.js';
import { toggleRadio, toggleMute } from './control/switches.js';
import { onWifiClick, onWifiKey, loadWifi } from './control/wifi.js';
import { onSndClick } from './control/snd.js';
import { moveMonth } from './control/cal.js';
import { go, act, runAction, onHover, onVisible, onPillEnter, onPanelEnter, onPillClick } from './control/nav.js';

const PILL_EVERY_MS = 15000;
const REFRESH_EVERY_MS = 30000;
const REPORT_EVERY_MS = 1000;

function onPanelClick(e) {
  const t = e.target;
  const sw = t.closest('[data-sw]');
  if (sw) { toggleRadio(sw.dataset.sw); return; }
  if (t.closest('#t-cast')) { runAction('cast'); return; }
  if (t.closest('.mute')) { toggleMute(); return; }
  if (t.closest('#wifi-list')) { onWifiClick(e); return; }
  if (t.closest('#snd-list')) { onSndClick(e); return; }
  if (t.closest('#wifi-rescan')) { loadWifi(true); return; }
  if (t.closest('#cal-prev')) { moveMonth(-1); return; }
  if (t.closest('#cal-next')) { moveMonth(1); return; }
  const a = t.closest('[data-a]');
  if (a) { act(a); return; }
  const pg = t.closest('[data-pg]');
  if (pg) go(pg.dataset.pg);
}

function tick() {
  renderPill();
  if (!S.open) return;
  $('clock').textContent = clockText();
  $('cal-clock').textContent = clockText();
}

async function start() {
  I18N.apply();
  $('pill').addEventListener('mouseenter', onPillEnter);
  $('pill').addEventListener('click', onPillClick);
  $('panel').addEventListener('mouseenter', onPanelEnter);
  $('panel').addEventListener('click', onPanelClick);
  $('wifi-list').addEventListener('keydown', onWifiKey);
  bindSliders();
  document.addEventListener('transitionend', report);
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  renderPill();
  await Promise.all([listen('control:hover', onHover), listen('control:visible', onVisible)]);
  await refresh(false);
  report();
  setInterval(tick, PILL_EVERY_MS);
  setInterval(() => refresh(false), REFRESH_EVERY_MS);
  setInterval(report, REPORT_EVERY_MS);
}

// Handles for the page tests and the console; no module reads them.
window.QuillbeamControl = { state: () => S };

start();
