// The dock: a shelf of items along one screen edge, in the order of the core's dock state, with
// a dot under running items, icons that magnify under the cursor, a tooltip with each name, a
// context menu, dragging pins and dropping files. The core decides when the dock shows; the page
// slides it in and out and reports its solid rectangle. Item names and keys come from outside
// and go in as text.
import { $ } from './lib/dom.js';
import { invoke, listen } from './lib/shell.js';
import { I18N } from './lib/texts.js';
import './lib/glass.js';
import { S, readState, along } from './dock/state.js';
import { render, itemOf } from './dock/render.js';
import { reportHit, forceReport } from './dock/hit.js';
import { animate } from './dock/zoom.js';
import { bindMouse, setHovering, itemAt } from './dock/drag.js';
import { openMenu, closeMenu, menuUnderCursor } from './dock/menu.js';
import { listenForDrops } from './dock/drop.js';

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
  const shown = v === true && !S.visible;
  S.visible = v === true;
  $('dock').classList.toggle('hidden', !S.visible);
  // Reported again once the bar has slid in. Only a change of visibility sends the rectangle
  // again: the reminder the core sends every 2 s alone sends nothing.
  if (shown) setTimeout(forceReport, SHOWN_REPORT_MS);
  else if (!S.visible) closeMenu();
}

function onHover(v) {
  if (v !== false) return;
  if (!menuUnderCursor()) closeMenu();
  if (S.drag) return;
  S.mouseX = null;
  setHovering(false);
  animate();
}

// The item under the pointer, else the one at its place along the dock when the pointer is on
// the shelf.
function itemForMenu(e) {
  const el = e.target.closest && e.target.closest('#row > .it');
  if (el) return { el, item: itemOf(el) };
  const shelf = document.querySelector('.shelf').getBoundingClientRect();
  const inside = e.clientX >= shelf.left && e.clientX <= shelf.right && e.clientY >= shelf.top && e.clientY <= shelf.bottom;
  return inside ? itemAt(along(S.state, e)) : null;
}

function bindInput() {
  bindMouse();
  document.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    if ($('menu').contains(e.target)) return;
    const hit = itemForMenu(e);
    openMenu(hit ? hit.item : null, hit ? hit.el : null, { x: e.clientX, y: e.clientY });
  });
  document.addEventListener('mousedown', (e) => {
    if (S.menu && !$('menu').contains(e.target)) closeMenu();
  }, true);
  document.addEventListener('transitionend', reportHit);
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
    listen('dock:hover', onHover),
    listenForDrops(),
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
  // The core learns the zone before the dock first shows.
  if (!S.visible) {
    S.visible = true;
    forceReport();
    S.visible = false;
  }
  setInterval(reportHit, REPORT_EVERY_MS);
}

// Handles for the page tests and the console; no module reads them.
window.QuillbeamDock = { state: () => S };

start();
