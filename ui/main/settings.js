// The settings controls of every view (switches, segmented choices, sliders and text fields named
// by `data-key` or `data-text`) and the settings view's own rows.
import { $ } from '../lib/dom.js';
import { tr } from '../lib/texts.js';
import { toast, call } from '../lib/toast.js';
import { S, painter, repaint } from './state.js';
import { saveConfig, shownConfig } from './config_queue.js';
import { forgetWallColor, updateWallColor } from './colour.js';
import { Tour } from './tour.js';

export const num = (v, dflt) => (typeof v === 'number' && Number.isFinite(v) ? v : dflt);
const SEG_DEFAULTS = { wallQuality: 'auto', islaStyle: 'auto', taskbar: 'off', dockAutohide: 'smart', dockPosition: 'bottom', dockTint: 'auto', lang: '' };

export const rangeOf = (key) => document.querySelector(`input[type=range][data-key="${key}"]`);

function renderSettings() {
  const c = shownConfig();
  for (const input of document.querySelectorAll('input[type=checkbox][data-key]')) input.checked = c[input.dataset.key] === true;
  for (const seg of document.querySelectorAll('.seg[data-key]')) {
    const key = seg.dataset.key;
    let v = c[key];
    if ((v === undefined || v === null || v === '') && key in SEG_DEFAULTS) v = SEG_DEFAULTS[key];
    for (const b of seg.querySelectorAll('button')) {
      const bv = 'num' in seg.dataset ? Number(b.dataset.v) : b.dataset.v;
      b.classList.toggle('active', v !== undefined && v !== null && bv === v);
    }
  }
  const vol = rangeOf('volume');
  vol.value = String(num(c.volume, 0.5));
  vol.disabled = c.sound !== true;
  for (const input of document.querySelectorAll('input[data-text]')) {
    if (document.activeElement !== input) input.value = typeof c[input.dataset.text] === 'string' ? c[input.dataset.text] : '';
  }
  const colour = typeof c.taskbarColor === 'string' && /^#[0-9a-f]{6}$/i.test(c.taskbarColor) ? c.taskbarColor : '';
  $('swatch').style.background = colour || 'var(--bg)';
  $('swatch-text').textContent = colour || '—';
}

painter('settings', renderSettings);

async function onTaskbarMode(mode) {
  if (mode === 'color') {
    forgetWallColor();
    await updateWallColor();
  }
  try {
    const stored = await call('taskbar_set', { mode });
    if (stored && typeof stored === 'object') S.config = stored;
  } catch (e) { repaint('settings'); return; }
  repaint('settings');
  toast(tr(mode === 'off' ? 'Barra de tareas como antes' : 'Barra de tareas actualizada'));
}

function onLang(code) {
  S.config.lang = code;
  repaint('settings');
  call('set_lang', { lang: code }).catch(() => {});
}

export function bindSettings() {
  for (const input of document.querySelectorAll('input[type=checkbox][data-key]')) {
    input.addEventListener('change', () => saveConfig({ [input.dataset.key]: input.checked }));
  }
  for (const seg of document.querySelectorAll('.seg[data-key]')) {
    seg.addEventListener('click', (e) => {
      const b = e.target.closest('button[data-v]');
      if (!b) return;
      const key = seg.dataset.key;
      if (key === 'taskbar') return void onTaskbarMode(b.dataset.v);
      if (key === 'lang') return void onLang(b.dataset.v);
      saveConfig({ [key]: 'num' in seg.dataset ? Number(b.dataset.v) : b.dataset.v });
    });
  }
  for (const r of document.querySelectorAll('input[type=range][data-key]')) {
    r.addEventListener('change', () => saveConfig({ [r.dataset.key]: Number(r.value) }));
  }
  for (const input of document.querySelectorAll('input[data-text]')) {
    input.addEventListener('change', () => saveConfig({ [input.dataset.text]: input.value.trim() }));
  }
  $('btn-optimize').addEventListener('click', async () => {
    try {
      const n = await call('optimize_videos');
      if (n === 0) toast(tr('No tienes videos propios todavía'));
    } catch (e) { /* toast shown */ }
  });
  $('btn-rotate').addEventListener('click', () => call('rotate_now').catch(() => {}));
  $('btn-tbsettings').addEventListener('click', () => call('taskbar_settings').catch(() => {}));
  $('btn-learn2').addEventListener('click', () => Tour.menu());
  $('btn-tour').addEventListener('click', () => Tour.start());
}
