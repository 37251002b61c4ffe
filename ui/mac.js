// The island view's side-data and notification panels of the main window.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const tr = (t, v) => (window.I18N ? window.I18N.tr(t, v) : t);

  const SIDES = [
    ['clock', 'Hora'], ['date', 'Fecha'], ['battery', 'Batería'],
    ['weather', 'Tiempo'], ['shortcut', 'Botón rápido'], ['none', 'Nada'],
  ];
  const STATUS = {
    off: 'Apagado',
    ok: 'Funciona: las verás en la Isla',
    no_db: 'No encuentro la lista de avisos de tu PC',
  };
  const HELP = 'Escribe un programa, una carpeta o un enlace web (por ejemplo, https://example.com). Saldrá un rayo en la Isla que lo abre con un clic.';

  let timer = null;
  let statusRun = 0;

  const cfg = () => (window.S && window.S.config) || {};
  const save = (patch) => (typeof window.saveConfig === 'function' ? window.saveConfig(patch) : Promise.resolve(false));
  const invoke = (cmd, args) => (typeof window.invoke === 'function' ? window.invoke(cmd, args) : Promise.reject('sin conexión'));

  function fillList(sel, value) {
    if (document.activeElement === sel) return;
    sel.replaceChildren();
    for (const [id, label] of SIDES) {
      const o = document.createElement('option');
      o.value = id;
      o.textContent = tr(label);
      sel.append(o);
    }
    sel.value = SIDES.some(([id]) => id === value) ? value : sel.value;
  }

  function fillSides() {
    const c = cfg();
    $('m-sides').checked = c.islaSides !== false;
    fillList($('m-left'), c.notchLeft || 'clock');
    fillList($('m-right'), c.notchRight || 'battery');
    const city = $('m-city');
    if (document.activeElement !== city) city.value = typeof c.weatherCity === 'string' ? c.weatherCity : '';
    $('m-sc-title').textContent = tr('Botón rápido: programa o enlace');
    $('m-sc-help').textContent = tr(HELP);
    const sc = $('m-shortcut');
    sc.placeholder = 'https://…';
    if (document.activeElement !== sc) sc.value = typeof c.shortcutName === 'string' ? c.shortcutName : '';
    sc.hidden = false;
    $('m-shortcut-sel').hidden = true;
  }

  async function fillNotifications() {
    const c = cfg();
    $('n-mirror').checked = c.notifMirror === true;
    $('n-silence-win').checked = c.notifSilence !== false;
    $('n-perm').hidden = true;
    const run = ++statusRun;
    let status;
    try { status = await invoke('notif_status'); } catch (e) { status = 'off'; }
    status = typeof status === 'string' ? status : 'off';
    let detail = '';
    if (status === 'no_db') {
      try { const d = await invoke('notif_detail'); detail = typeof d === 'string' ? d : ''; } catch (e) { detail = ''; }
    }
    if (run !== statusRun) return;
    const box = $('n-status');
    box.replaceChildren(document.createTextNode(Object.prototype.hasOwnProperty.call(STATUS, status) ? tr(STATUS[status]) : status));
    if (detail) {
      const small = document.createElement('small');
      small.className = 'status-detail';
      small.textContent = detail;
      box.append(small);
    }
  }

  function stopRefresh() {
    if (timer) clearInterval(timer);
    timer = null;
  }

  function onView(name) {
    stopRefresh();
    if (name !== 'isla') return;
    fillSides();
    fillNotifications();
    timer = setInterval(fillNotifications, 3000);
  }

  function bind() {
    $('m-left').addEventListener('change', async (e) => { await save({ notchLeft: e.target.value }); fillSides(); });
    $('m-right').addEventListener('change', async (e) => { await save({ notchRight: e.target.value }); fillSides(); });
    $('m-city').addEventListener('change', (e) => save({ weatherCity: e.target.value.trim() }));
    $('m-shortcut').addEventListener('change', (e) => save({ shortcutName: e.target.value.trim() }));
    $('m-testdev').addEventListener('click', () => {
      invoke('notch_test_device').catch((e) => { if (window.toast) window.toast(String(e), true); });
    });
    $('m-sides').addEventListener('change', (e) => save({ islaSides: e.target.checked }));
    $('n-mirror').addEventListener('change', async (e) => {
      await save({ notifMirror: e.target.checked });
      setTimeout(fillNotifications, 2500);
    });
    $('n-silence-win').addEventListener('change', (e) => save({ notifSilence: e.target.checked }));
    document.addEventListener('qb:view', (e) => onView(e.detail));
  }

  function begin() {
    bind();
    if (window.I18N) window.I18N.apply($('view-isla'));
    fillSides();
    const hook = window.I18N && window.I18N.onchange;
    if (window.I18N) {
      window.I18N.onchange = (code) => {
        if (typeof hook === 'function') hook(code);
        fillSides();
        if (timer) fillNotifications();
      };
    }
  }

  const wait = setInterval(() => {
    if (!window.S || window.S.platform === undefined || !$('view-isla')) return;
    clearInterval(wait);
    begin();
  }, 150);
})();
