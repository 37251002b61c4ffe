// The dock: a shelf of items along one screen edge, in the order of the core's dock state, with
// a dot under running items, the active one marked and a tooltip with each name. The core decides
// when the dock shows; the page slides it in and out and reports its solid rectangle. Item names
// and keys come from outside and go in as text.
import { $ } from './lib/dom.js';
import { invoke, listen } from './lib/shell.js';
import { I18N } from './lib/texts.js';
import './glass.js';
import { S, readState } from './dock/state.js';
import { render } from './dock/render.js';
import { reportHit, forceReport } from './dock/hit.js';

const SHOWN_REPORT_MS = 360;
const REPORT_EVERY_MS = 1000;

let fromEvent = false;

function draw() {
  render();
  reportHit();
}

function onState(p) {
  const st = readState(p);
  if (!st) return;
  fromEvent = true;
  S.state = st;
  draw();
}

function setVisible(v) {
  S.visible = v === true;
  $('dock').classList.toggle('hidden', !S.visible);
  if (S.visible) setTimeout(forceReport, SHOWN_REPORT_MS);
}

function setHovering(on) {
  if (S.hovering === on) return;
  S.hovering = on;
  document.body.classList.toggle('hovering', on);
}

function bindInput() {
  document.addEventListener('mousemove', () => setHovering(true));
  document.documentElement.addEventListener('mouseleave', () => setHovering(false));
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  $('dock').addEventListener('transitionend', reportHit);
  window.addEventListener('resize', () => {
    S.lastHit = '';
    draw();
  });
}

async function start() {
  I18N.apply();
  bindInput();
  await Promise.all([
    listen('dock:state', onState),
    listen('dock:visible', setVisible),
    listen('dock:hover', (v) => { if (v === false) setHovering(false); }),
  ]);
  let st = null;
  try {
    st = await invoke('dock_state');
  } catch (e) {
    console.error('dock_state', e);
  }
  // A state that came as an event meanwhile is newer than the reply; without either the dock
  // draws its default state.
  if (!fromEvent) {
    S.state = readState(st) || S.state;
    draw();
  }
  setInterval(reportHit, REPORT_EVERY_MS);
}

// Handles for the page tests and the console; no module reads them.
window.QuillbeamDock = { state: () => S };

start();
