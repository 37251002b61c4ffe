// The main window: library, screens, settings views and wallpaper choice. Every outside text (file
// names, item names, error texts, update notes) goes into the page as text, never as markup.
import { I18N, onLanguage } from './lib/texts.js';
import { invoke, listen } from './lib/shell.js';
import { toast, call } from './lib/toast.js';
import { S, assignments, primaryIndex, repaint, repaintAll } from './main/state.js';
import { goView, bindNav } from './main/nav.js';
import { readSceneThumbs } from './main/pictures.js';
import { makeMissingThumbs } from './main/thumbnails.js';
import { updateWallColor } from './main/colour.js';
import { bindLibrary } from './main/library.js';
import './main/screens.js';
import { bindPreview } from './main/preview.js';
import { bindSettings } from './main/settings.js';
import { bindDesktop, forgetPins } from './main/desktop.js';
import { bindIsland } from './main/island.js';
import { bindUpdateRow, renderUpdate, startUpdateRow } from './main/update_row.js';
import { bindFrame } from './main/frame.js';
import './main/titlebar.js';
import { Tour } from './main/tour.js';
import { startIslandPanels } from './main/island_panels.js';

// Texts of this page that are not in the shared dictionary.
I18N.extend([
  ['clave', 'key', 'clé'],
  ['modelo (opcional)', 'model (optional)', 'modèle (facultatif)'],
  ['Renombrar', 'Rename', 'Renommer'],
]);

function copyState(st, fields) {
  if (!st || typeof st !== 'object') return;
  for (const f of fields) {
    const v = st[f];
    const fits = f === 'config' ? v && typeof v === 'object' : f === 'platform' ? typeof v === 'string' : Array.isArray(v);
    if (fits) S[f] = v;
  }
}

async function onLangChanged() {
  try {
    copyState(await invoke('get_state'), ['library', 'config']);
  } catch (e) { /* keep what we have */ }
  forgetPins();
  repaintAll();
  renderUpdate();
}

// The statuses are published only when they change, so the page hears them before it reads
// them: one published between the read and the listening would otherwise stay unseen. A status
// heard is newer than the one a read still under way brings.
let statusHeard = false;

function listenStatus() {
  return listen('tovask:status', (list) => {
    if (!Array.isArray(list)) return;
    statusHeard = true;
    S.statuses = list;
    repaint('live', 'screens', 'hero');
  });
}

async function listenAll() {
  await listen('tovask:config', (cfg) => {
    if (!cfg || typeof cfg !== 'object') return;
    const changed = JSON.stringify(cfg.assignments || {}) !== JSON.stringify(assignments());
    S.config = cfg;
    repaint('live', 'settings');
    if (changed) {
      repaint('hero', 'grid', 'screens');
      updateWallColor();
    }
  });
  await listen('tovask:optimized', (item) => {
    if (!item || typeof item !== 'object') return;
    const i = S.library.findIndex((x) => x.id === item.id);
    if (i < 0) return;
    S.library[i] = item;
    repaint('grid');
  });
  await listen('tovask:toast', (text) => toast(String(text), true));
  await listen('tovask:notice', (text) => toast(String(text)));
  await listen('tovask:goto', (name) => goView(String(name)));
}

// Set at once: the core's language may arrive before the page has finished loading.
let started = false;
onLanguage(() => { if (started) onLangChanged(); });

async function start() {
  started = true;
  I18N.apply();
  readSceneThumbs();
  bindNav();
  bindLibrary();
  bindFrame();
  bindPreview();
  bindSettings();
  bindDesktop();
  bindIsland();
  bindUpdateRow();
  startUpdateRow();
  await listenStatus();
  try {
    const st = await call('get_state');
    copyState(st, ['library', 'config', 'monitors', 'platform']);
    if (!statusHeard) copyState(st, ['statuses']);
  } catch (e) { /* the page still works with what it has */ }
  if (S.platform === undefined) S.platform = 'windows';
  document.body.classList.toggle('is-windows', S.platform === 'windows');
  S.target = primaryIndex();
  startIslandPanels();
  repaintAll();
  await listenAll();
  Tour.maybeFirstRun();
  await makeMissingThumbs();
  updateWallColor();
}

// Handles for the page tests and the console; no module reads them.
Object.assign(window, { S, goView, Tour, QB: { renderAll: repaintAll } });

start();
