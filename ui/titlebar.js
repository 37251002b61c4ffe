// The main window's own title bar: drag region, minimise, maximise or restore, close.
(function () {
  'use strict';
  const shell = window.__SHELL__;
  const bar = document.getElementById('titlebar');
  if (!bar || !shell || !shell.window || typeof shell.window.getCurrent !== 'function') return;
  const win = shell.window.getCurrent();
  const tr = window.I18N ? window.I18N.tr : (t) => t;
  const maxBtn = document.getElementById('tb-max');

  bar.hidden = false;
  document.body.classList.add('has-titlebar');

  async function refresh() {
    let maximised = false;
    try { maximised = (await win.isMaximized()) === true; } catch (e) { maximised = false; }
    maxBtn.querySelector('use').setAttribute('href', maximised ? '#i-restore' : '#i-max');
    maxBtn.title = tr(maximised ? 'Restaurar' : 'Maximizar');
  }

  document.getElementById('tb-min').addEventListener('click', () => win.minimize().catch(() => {}));
  maxBtn.addEventListener('click', async () => {
    try { await win.toggleMaximize(); } catch (e) { /* nothing to repaint */ }
    setTimeout(refresh, 120);
  });
  document.getElementById('tb-close').addEventListener('click', () => win.close().catch(() => {}));
  shell.event.listen('shell:resized', () => refresh()).catch(() => {});
  window.addEventListener('resize', () => refresh());
  const hook = window.I18N && window.I18N.onchange;
  if (window.I18N) {
    // Keep the tooltips in the page language alongside the page's own repaint.
    window.I18N.onchange = (code) => { if (typeof hook === 'function') hook(code); refresh(); };
  }
  refresh();
})();
