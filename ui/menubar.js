// The menu bar: a logo menu, the name of the application in front, its menus that unfold while the
// cursor is over the bar, and a search button for the launcher. Menus open as drop-downs in the
// same window; the core decides when the bar shows and is hovered, and the page reports its solid
// zones so that clicks pass through everywhere else.
import { $ } from './lib/dom.js';
import { invoke, listen } from './lib/shell.js';
import { I18N, tr } from './lib/texts.js';
import './lib/glass.js';
import { S } from './menubar/state.js';
import { reportHit, forceReport } from './menubar/hit.js';
import { renderRows, renderPanel, pressKill } from './menubar/drop.js';

const CLOSE_AFTER_MS = 450;
const REPORT_EVERY_MS = 1000;

const titles = () => [...document.querySelectorAll('#bar .t')];
const later = (...delays) => { for (const ms of delays) setTimeout(reportHit, ms); };

function showApp(p) {
  if (!p || typeof p !== 'object' || typeof p.name !== 'string') return false;
  S.app = { name: p.name, explorer: p.explorer === true };
  $('appname').textContent = p.name;
  $('m-go').classList.toggle('hide', !S.app.explorer);
  return true;
}

function openMenu(menu, title) {
  S.openMenu = menu;
  for (const t of titles()) t.classList.toggle('open', t === title);
  renderRows(menu);
  const r = title.getBoundingClientRect();
  const d = $('drop');
  d.style.left = Math.max(4, r.left) + 'px';
  d.style.top = r.bottom + 6 + 'px';
  d.classList.add('on');
  reportHit();
}

function closeMenus() {
  S.openMenu = null;
  $('drop').classList.remove('on');
  for (const t of titles()) t.classList.remove('open');
  reportHit();
}

function onTitleClick(e) {
  const t = e.target.closest('.t');
  if (!t) return;
  const menu = t.dataset.m;
  if (menu === 'search') {
    closeMenus();
    invoke('spot_toggle').catch(() => {});
  } else if (S.openMenu === menu) {
    closeMenus();
  } else {
    openMenu(menu, t);
  }
}

function onTitleOver(e) {
  const t = e.target.closest('.t');
  if (!t || !S.openMenu || t.dataset.m === 'search' || t.dataset.m === S.openMenu) return;
  openMenu(t.dataset.m, t);
}

function onDropClick(e) {
  const btn = e.target.closest('.fq-btn');
  if (btn) { pressKill(btn); return; }
  const row = e.target.closest('.it');
  if (!row) return;
  const a = row.dataset.a;
  if (a.startsWith('@')) { renderPanel(); return; }
  if (a.startsWith('!') && !row.classList.contains('sure')) {
    row.classList.add('sure');
    row.querySelector('.tx').textContent = tr('¿Seguro? Pulsa otra vez');
    return;
  }
  closeMenus();
  invoke('menubar_do', { action: a.replace(/^!/, '') }).catch((err) => console.error('menubar_do', err));
}

function onApp(p) {
  if (!showApp(p)) return;
  if (S.openMenu && !$('drop').classList.contains('fq')) renderRows(S.openMenu);
  later(30);
}

function onHover(on) {
  clearTimeout(S.closeTimer);
  S.closeTimer = 0;
  if (on === true) {
    document.body.classList.add('wide');
    later(30, 200, 560);
  } else if (on === false) {
    S.closeTimer = setTimeout(() => {
      S.closeTimer = 0;
      closeMenus();
      document.body.classList.remove('wide');
      later(30, 560);
    }, CLOSE_AFTER_MS);
  }
}

function onVisible(v) {
  const visible = v === true;
  if (visible === S.visible) return;
  S.visible = visible;
  document.body.classList.toggle('hidden', !visible);
  if (!visible) {
    closeMenus();
    document.body.classList.remove('wide');
  }
  setTimeout(forceReport, 320);
}

async function start() {
  I18N.apply();
  $('bar').addEventListener('click', onTitleClick);
  $('bar').addEventListener('mouseover', onTitleOver);
  $('drop').addEventListener('click', onDropClick);
  document.addEventListener('transitionend', reportHit);
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  await Promise.all([
    listen('menubar:visible', onVisible),
    listen('menubar:hover', onHover),
    listen('menubar:app', onApp),
  ]);
  try {
    showApp(await invoke('menubar_app'));
  } catch (e) {
    console.error('menubar_app', e);
  }
  reportHit();
  setInterval(reportHit, REPORT_EVERY_MS);
}

// Handles for the page tests and the console; no module reads them.
window.QuillbeamMenuBar = { state: () => S };

start();
