// The frame of the main window around its views: the sidebar's live indicator and buttons, the
// quit dialog, the drop overlay and Escape for whatever is open on top.
import { $, h, icon } from '../lib/dom.js';
import { invoke, listen } from '../lib/shell.js';
import { tr } from '../lib/texts.js';
import { toast, call } from '../lib/toast.js';
import { S, REASON, painter, repaint } from './state.js';
import { shownConfig } from './config_queue.js';
import { importPaths } from './wallpapers.js';
import { closePreview } from './preview.js';
import { Tour } from './tour.js';

function renderLive() {
  const active = S.statuses.filter((s) => s && s.reason !== 'empty');
  const live = $('live');
  let cls = '';
  let text = 'Sin fondo';
  if (active.length) {
    if (active.some((s) => s.playing)) { cls = 'on pulse'; text = 'En vivo'; } else { cls = 'idle'; text = REASON[active[0].reason] || 'En pausa'; }
  }
  live.querySelector('.dot').className = 'dot ' + cls;
  $('live-text').textContent = tr(text);
  const paused = shownConfig().pausedAll === true;
  const btn = $('btn-pause');
  btn.replaceChildren(icon(paused ? 'i-play' : 'i-pause'), h('span', { id: 'pause-text', text: tr(paused ? 'Reanudar' : 'Pausar todo') }));
}

painter('live', renderLive);

function openQuit() {
  const q = $('quit');
  q.hidden = false;
  requestAnimationFrame(() => q.classList.add('in'));
  setTimeout(() => $('quit-cancel').focus(), 50);
}
function closeQuit() {
  const q = $('quit');
  if (q.hidden) return;
  q.classList.remove('in');
  setTimeout(() => { q.hidden = true; }, 200);
}

let dragDepth = 0;
function bindDrops() {
  const overlay = $('drop');
  const hasFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files');
  document.addEventListener('dragenter', (e) => { if (hasFiles(e)) { dragDepth++; overlay.hidden = false; } });
  document.addEventListener('dragover', (e) => { if (hasFiles(e)) { e.preventDefault(); overlay.hidden = false; } });
  document.addEventListener('dragleave', () => { dragDepth = Math.max(0, dragDepth - 1); if (!dragDepth) overlay.hidden = true; });
  document.addEventListener('drop', (e) => { e.preventDefault(); dragDepth = 0; overlay.hidden = true; });
  const show = () => { overlay.hidden = false; };
  const hide = () => { overlay.hidden = true; };
  listen('shell:drag-enter', show);
  listen('shell:drag-over', show);
  listen('shell:drag-leave', hide);
  listen('shell:drag-drop', (drop) => {
    hide();
    const paths = drop && Array.isArray(drop.paths) ? drop.paths.filter((p) => typeof p === 'string') : [];
    if (paths.length) importPaths(paths);
  });
}

export function bindFrame() {
  $('btn-learn').addEventListener('click', () => Tour.menu());
  $('btn-pause').addEventListener('click', async () => {
    try {
      const v = await call('toggle_pause');
      S.config.pausedAll = v === true;
    } catch (e) { return; }
    renderLive();
  });
  $('btn-wintaskbar').addEventListener('click', async () => {
    let hidden;
    try { hidden = await invoke('toggle_win_taskbar'); } catch (e) { return; }
    S.config.hideTaskbar = hidden === true;
    repaint('settings');
    toast(tr(hidden === true ? 'Barra de Windows oculta' : 'Barra de Windows visible'));
  });
  $('btn-quit').addEventListener('click', openQuit);
  $('quit-cancel').addEventListener('click', closeQuit);
  $('quit').addEventListener('click', (e) => { if (e.target === $('quit')) closeQuit(); });
  $('quit-ok').addEventListener('click', () => { invoke('app_quit').catch(() => {}); });
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    if (!$('quit').hidden) closeQuit();
    else if (!$('preview').hidden) closePreview();
  });
  bindDrops();
}
