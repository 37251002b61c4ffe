// The main window's own title bar: drag region, minimise, maximise or restore, close.
import { $ } from '../lib/dom.js';
import { shell, listen } from '../lib/shell.js';
import { tr, onLanguage } from '../lib/texts.js';

function start() {
  const bar = $('titlebar');
  if (!bar || !shell || !shell.window || typeof shell.window.getCurrent !== 'function') return;
  const win = shell.window.getCurrent();
  const maxBtn = $('tb-max');

  bar.hidden = false;
  document.body.classList.add('has-titlebar');

  async function refresh() {
    let maximised = false;
    try { maximised = (await win.isMaximized()) === true; } catch (e) { maximised = false; }
    maxBtn.querySelector('use').setAttribute('href', maximised ? '#i-restore' : '#i-max');
    maxBtn.title = tr(maximised ? 'Restaurar' : 'Maximizar');
  }

  $('tb-min').addEventListener('click', () => win.minimize().catch(() => {}));
  maxBtn.addEventListener('click', async () => {
    try { await win.toggleMaximize(); } catch (e) { /* nothing to repaint */ }
    setTimeout(refresh, 120);
  });
  $('tb-close').addEventListener('click', () => win.close().catch(() => {}));
  listen('shell:resized', () => refresh());
  window.addEventListener('resize', () => refresh());
  // Keeps the tooltips in the page language alongside the page's own repaint.
  onLanguage(() => refresh());
  refresh();
}

start();
