// The main window: library, screens, settings views and wallpaper choice. Every outside text (file
// names, item names, error texts, update notes) goes into the page as text, never as markup.
(function () {
  'use strict';

  const shell = window.__SHELL__;
  const $ = (id) => document.getElementById(id);
  const tr = window.I18N ? window.I18N.tr : (t) => t;

  // Texts of this page that are not in the shared dictionary.
  if (window.I18N) {
    window.I18N.extend({
      'clave': ['key', 'clé'],
      'modelo (opcional)': ['model (optional)', 'modèle (facultatif)'],
      'Renombrar': ['Rename', 'Renommer'],
    });
  }

  const DOWNLOAD_SITE = 'https://quillbeam.app/descargar';
  const UPDATE_FAILED = 'No se pudo actualizar desde la app: descarga la versión nueva en ' + DOWNLOAD_SITE;
  const THUMBS_KEY = 'tovask-scene-thumbs-v3';
  const DEFAULT_ACCENT = 'linear-gradient(135deg, #22243a, #3b2f6b 60%, #1b6b75)';

  const S = {
    library: [],
    config: {},
    monitors: [],
    statuses: [],
    platform: undefined,
    filter: 'all',
    q: '',
    target: 0,
  };

  const KIND = {
    video: { label: 'Video', icon: 'i-film' },
    scene: { label: 'Escena', icon: 'i-sparkles' },
    image: { label: 'Imagen', icon: 'i-picture' },
  };

  const REASON = {
    visible: 'En vivo',
    covered: 'En pausa · tapado por ventanas',
    fullscreen: 'En pausa · pantalla completa',
    battery: 'En pausa · con batería',
    paused: 'En pausa (manual)',
    empty: 'Sin fondo',
  };

  // ---- small helpers -------------------------------------------------------------------------

  function invoke(cmd, args) {
    if (!shell) return Promise.reject('sin conexión');
    return shell.core.invoke(cmd, args || {});
  }

  const errText = (e) => (e instanceof Error ? e.message : String(e));

  async function call(cmd, args) {
    try {
      return await invoke(cmd, args);
    } catch (e) {
      toast(errText(e), true);
      throw e;
    }
  }

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  // An element with attributes and children; strings become text nodes.
  function h(tag, attrs, ...kids) {
    const el = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (v === undefined || v === null || v === false) continue;
      if (k === 'class') el.className = v;
      else if (k === 'text') el.textContent = v;
      else if (k.startsWith('on')) el.addEventListener(k.slice(2), v);
      else if (k === 'style' && typeof v === 'object') Object.assign(el.style, v);
      else el.setAttribute(k, v === true ? '' : String(v));
    }
    for (const kid of kids.flat()) {
      if (kid === null || kid === undefined || kid === false) continue;
      el.append(kid instanceof Node ? kid : document.createTextNode(String(kid)));
    }
    return el;
  }

  const SVG = 'http://www.w3.org/2000/svg';
  function icon(name, cls) {
    const svg = document.createElementNS(SVG, 'svg');
    if (cls) svg.setAttribute('class', cls);
    const use = document.createElementNS(SVG, 'use');
    use.setAttribute('href', '#' + name);
    svg.append(use);
    return svg;
  }

  function assetUrl(path) {
    if (!path) return '';
    if (shell && shell.path) return shell.path.convertFileSrc(path);
    return path;
  }

  // ---- toasts --------------------------------------------------------------------------------

  function toast(text, error) {
    const box = h('div', { class: 'toast' + (error ? ' error' : ''), role: error ? 'alert' : 'status' });
    box.textContent = String(text);
    $('toasts').append(box);
    requestAnimationFrame(() => box.classList.add('in'));
    setTimeout(() => {
      box.classList.remove('in');
      setTimeout(() => box.remove(), 250);
    }, error ? 7000 : 3200);
  }

  // ---- settings changes ----------------------------------------------------------------------
  // One set_config at a time: changes made while one is unanswered are merged and sent after its
  // reply, on top of the record it stored, so two quick changes never undo each other.

  const cfgQueue = { inflight: null, queued: null, waiters: [] };

  function saveConfig(patch) {
    return new Promise((resolve) => {
      cfgQueue.queued = Object.assign(cfgQueue.queued || {}, patch);
      cfgQueue.waiters.push(resolve);
      pumpConfig();
      renderSettings();
    });
  }

  async function pumpConfig() {
    if (cfgQueue.inflight || !cfgQueue.queued) return;
    const patch = cfgQueue.queued;
    const waiters = cfgQueue.waiters;
    cfgQueue.queued = null;
    cfgQueue.waiters = [];
    cfgQueue.inflight = patch;
    let ok = false;
    try {
      const stored = await call('set_config', { config: Object.assign({}, S.config, patch) });
      if (stored && typeof stored === 'object') S.config = stored;
      ok = true;
    } catch (e) { /* the toast is shown; the copy stays */ }
    cfgQueue.inflight = null;
    renderSettings();
    renderLive();
    for (const w of waiters) w(ok);
    pumpConfig();
  }

  // The record the controls show: the stored copy with the changes still on their way.
  const shownConfig = () => Object.assign({}, S.config, cfgQueue.inflight || {}, cfgQueue.queued || {});

  // ---- navigation ----------------------------------------------------------------------------

  function goView(name) {
    for (const b of document.querySelectorAll('.nav-btn')) b.classList.toggle('active', b.dataset.view === name);
    for (const v of document.querySelectorAll('#main > .view')) v.classList.toggle('active', v.id === 'view-' + name);
    document.dispatchEvent(new CustomEvent('qb:view', { detail: name }));
  }

  // ---- scene thumbnail cache -----------------------------------------------------------------

  let sceneThumbs = {};
  function readSceneThumbs() {
    try {
      const v = JSON.parse(localStorage.getItem(THUMBS_KEY) || '{}');
      sceneThumbs = v && typeof v === 'object' && !Array.isArray(v) ? v : {};
    } catch (e) { sceneThumbs = {}; }
  }
  function writeSceneThumbs() {
    try { localStorage.setItem(THUMBS_KEY, JSON.stringify(sceneThumbs)); } catch (e) { /* memory only */ }
  }
  const cachedScene = (item) =>
    item.builtin && typeof sceneThumbs[item.id] === 'string' && sceneThumbs[item.id].startsWith('data:image/')
      ? sceneThumbs[item.id] : '';

  // The picture that stands for an item: the cached scene capture, its thumbnail file or, for an
  // image, the image itself.
  function thumbOf(item) {
    const cached = cachedScene(item);
    if (cached) return cached;
    if (item.thumb) return assetUrl(item.thumb);
    if (item.kind === 'image' && item.src && !item.builtin) return assetUrl(item.src);
    return '';
  }

  // ---- library -------------------------------------------------------------------------------

  const monitorKey = (i) => String(i);
  const assignments = () => (S.config.assignments && typeof S.config.assignments === 'object' ? S.config.assignments : {});
  const favorites = () => (Array.isArray(S.config.favorites) ? S.config.favorites : []);
  const itemById = (id) => S.library.find((it) => it.id === id);
  const primaryIndex = () => {
    const m = S.monitors.find((x) => x.primary);
    return m ? m.index : 0;
  };

  function screenLabel(m) {
    const name = m.primary ? tr('Principal') : tr('Pantalla {n}', { n: m.index + 1 });
    return name + ' · ' + m.w + '×' + m.h;
  }

  function sizeText(bytes) {
    const n = Number(bytes) || 0;
    if (n <= 0) return '';
    if (n > 1e9) return (n / 1e9).toFixed(1) + ' GB';
    return Math.round(n / 1e6) + ' MB';
  }

  function visibleItems() {
    const q = S.q.trim().toLowerCase();
    const favs = favorites();
    return S.library
      .map((it, i) => ({ it, i }))
      .filter(({ it }) => S.filter === 'all' || (S.filter === 'fav' ? favs.includes(it.id) : it.kind === S.filter))
      .filter(({ it }) => !q || String(it.name || '').toLowerCase().includes(q))
      .sort((a, b) => (Number(b.it.added) || 0) - (Number(a.it.added) || 0) || a.i - b.i)
      .map(({ it }) => it);
  }

  function placedCount(id) {
    let n = 0;
    for (const v of Object.values(assignments())) if (v === id) n++;
    return n;
  }

  function thumbBox(item, cls) {
    const src = thumbOf(item);
    const box = h('div', { class: cls });
    if (src) {
      box.append(h('img', { src, loading: 'lazy', alt: '', draggable: 'false' }));
    } else {
      box.style.background = /^[-a-z0-9#(),.%\s]+$/i.test(item.accent || '') ? item.accent : DEFAULT_ACCENT;
      box.append(icon((KIND[item.kind] || KIND.image).icon, 'thumb-icon'));
    }
    return box;
  }

  function renderGrid() {
    const grid = $('grid');
    stopHover();
    grid.replaceChildren();
    const current = S.target === -1 ? undefined : assignments()[monitorKey(S.target)];
    const favs = favorites();
    for (const item of visibleItems()) {
      const kind = KIND[item.kind] || KIND.image;
      const isCurrent = current !== undefined && item.id === current;
      const fav = favs.includes(item.id);
      const placed = placedCount(item.id);
      const thumb = thumbBox(item, 'thumb');
      thumb.append(h('span', { class: 'kind' }, icon(kind.icon), tr(kind.label)));
      if (item.kind === 'video') thumb.append(h('span', { class: 'playhint', title: tr('Pasa el ratón para verlo en movimiento') }, icon('i-play')));
      if (placed > 0) thumb.append(h('span', { class: 'placed', text: placed === 1 ? tr('Puesto') : tr('En {n}', { n: placed }) }));
      thumb.append(h('button', {
        class: 'heart' + (fav ? ' on' : ''), title: fav ? tr('Quitar de favoritos') : tr('Añadir a favoritos'),
        onclick: (e) => { e.stopPropagation(); toggleFavorite(item.id); },
      }, icon('i-heart')));
      const main = isCurrent ? tr('Puesto') : S.target === -1 ? tr('Poner en todas') : tr('Poner fondo');
      thumb.append(h('div', { class: 'actions' },
        h('button', { class: 'btn primary set', onclick: (e) => { e.stopPropagation(); if (!isCurrent) setWallpaper(item.id); } }, main),
        h('button', { class: 'icon-btn full', title: tr('Ver a pantalla completa'), onclick: (e) => { e.stopPropagation(); openPreview(item.id); } }, icon('i-expand')),
        item.builtin ? null : h('button', { class: 'icon-btn del', title: tr('Borrar'), onclick: (e) => { e.stopPropagation(); deleteItem(item.id); } }, icon('i-trash'))));
      const name = h('span', { class: 'name', title: item.name || '', text: item.name || '' });
      if (!item.builtin) {
        name.classList.add('editable');
        name.addEventListener('click', (e) => { e.stopPropagation(); startRename(item, name); });
      }
      const card = h('div', { class: 'card' + (isCurrent ? ' current' : ''), 'data-id': item.id },
        thumb,
        h('div', { class: 'meta' }, name, h('span', { class: 'size', text: item.builtin ? tr('Incluido') : sizeText(item.size) })));
      // A click sets it, a double click previews it: the click waits a moment for a second one.
      let clickTimer = null;
      card.addEventListener('click', (e) => {
        if (e.target.closest('button, input, .name.editable') || isCurrent || e.detail > 1) return;
        clearTimeout(clickTimer);
        clickTimer = setTimeout(() => setWallpaper(item.id), 260);
      });
      card.addEventListener('dblclick', (e) => {
        clearTimeout(clickTimer);
        if (!e.target.closest('button, input, .name.editable')) openPreview(item.id);
      });
      if (item.kind === 'video') {
        card.addEventListener('mouseenter', () => startHover(card, item));
        card.addEventListener('mouseleave', () => stopHover(card));
      }
      grid.append(card);
    }
    $('empty').hidden = S.library.some((it) => !it.builtin);
  }

  // A muted looping preview over a video card while the pointer is on it.
  let hover = null;
  function startHover(card, item) {
    if (hover && hover.card === card) return;
    stopHover();
    const v = h('video', { class: 'hover-video', muted: true, loop: true, playsinline: true, preload: 'auto' });
    v.muted = true;
    v.addEventListener('playing', () => v.classList.add('in'), { once: true });
    v.src = assetUrl(item.src);
    card.querySelector('.thumb').append(v);
    hover = { card, v };
    v.play().catch(() => {});
  }
  function stopHover(card) {
    if (!hover || (card && hover.card !== card)) return;
    const { v } = hover;
    hover = null;
    try { v.pause(); } catch (e) { /* already gone */ }
    v.removeAttribute('src');
    v.load();
    v.remove();
  }

  function startRename(item, nameEl) {
    const input = h('input', { class: 'rename', type: 'text', maxlength: '60', spellcheck: 'false' });
    input.value = item.name || '';
    let done = false;
    const finish = async (save) => {
      if (done) return;
      done = true;
      const name = input.value.trim();
      if (save && name && name !== item.name) {
        try {
          await call('rename_item', { id: item.id, name });
          item.name = name.slice(0, 60);
        } catch (e) { /* toast shown */ }
      }
      renderAll();
    };
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') finish(true);
      else if (e.key === 'Escape') { e.stopPropagation(); finish(false); }
    });
    input.addEventListener('blur', () => finish(true));
    input.addEventListener('click', (e) => e.stopPropagation());
    nameEl.replaceWith(input);
    input.focus();
    input.select();
  }

  function renderTarget() {
    const box = $('target');
    box.replaceChildren();
    if (S.monitors.length === 0) return;
    if (S.monitors.length < 2) {
      box.append(icon('i-monitor'), h('span', { class: 'target-one', text: screenLabel(S.monitors[0]) }));
      return;
    }
    box.append(h('span', { class: 'target-label', text: tr('Poner en') }));
    const chip = (label, value) => h('button', {
      class: 'chip' + (S.target === value ? ' active' : ''), 'data-target': String(value),
      onclick: () => { S.target = value; renderTarget(); renderHero(); renderGrid(); },
    }, label);
    for (const m of S.monitors) box.append(chip(screenLabel(m), m.index));
    box.append(chip(tr('Todas'), -1));
  }

  function statusOf(index) { return S.statuses[index]; }
  function dotClass(st) {
    if (!st || st.reason === 'empty') return '';
    return st.playing ? 'on' : 'idle';
  }

  function renderHero() {
    const hero = $('hero');
    hero.replaceChildren();
    const screen = S.target === -1 ? primaryIndex() : S.target;
    const id = assignments()[monitorKey(screen)];
    const item = id === undefined ? undefined : itemById(id);
    hero.classList.toggle('shown', !!item);
    if (!item) return;
    const bg = item.kind === 'image' && !item.builtin && item.src ? assetUrl(item.src) : thumbOf(item);
    const art = thumbBox(Object.assign({}, item, { thumb: null }), 'hero-art');
    if (bg) { art.replaceChildren(h('img', { src: bg, alt: '', draggable: 'false' })); }
    const st = statusOf(screen);
    const m = S.monitors.find((x) => x.index === screen);
    let line = tr('Ahora en tu escritorio');
    if (S.monitors.length >= 2 && m) line += ' · ' + screenLabel(m);
    hero.append(art, h('div', { class: 'hero-shade' }),
      h('div', { class: 'hero-body' },
        h('span', { class: 'hero-line', text: line }),
        h('strong', { class: 'hero-name', text: item.name || '' }),
        h('span', { class: 'status' }, h('span', { class: 'dot ' + dotClass(st) }), tr(st ? REASON[st.reason] || 'En vivo' : 'En vivo'))),
      h('div', { class: 'hero-buttons' },
        h('button', { class: 'btn', onclick: () => call('rotate_now').catch(() => {}) }, icon('i-next'), tr('Siguiente')),
        h('button', { class: 'btn', onclick: () => openPreview(item.id) }, icon('i-eye'), tr('Ver'))));
  }

  function renderScreens() {
    const box = $('screens');
    box.replaceChildren();
    for (const m of S.monitors) {
      const id = assignments()[monitorKey(m.index)];
      const item = id === undefined ? undefined : itemById(id);
      const st = statusOf(m.index);
      const art = item ? thumbBox(item, 'screen-art') : h('div', { class: 'screen-art none' }, icon('i-monitor', 'thumb-icon'));
      const head = h('div', { class: 'screen-head' }, h('b', { text: screenLabel(m) }));
      if (item) {
        head.append(h('button', { class: 'btn small', onclick: () => clearWallpaper(m.index) }, tr('Quitar')));
      }
      const body = h('div', { class: 'screen-body' }, head,
        h('span', { class: 'screen-item', text: item ? item.name || '' : tr('Elige un fondo en la Biblioteca') }),
        h('span', { class: 'status' }, h('span', { class: 'dot ' + dotClass(st) }), tr(st ? REASON[st.reason] || 'Sin fondo' : 'Sin fondo')));
      if (item) {
        const pct = st && Number.isFinite(st.visible) ? Math.max(0, Math.min(100, st.visible)) : 100;
        body.append(h('div', { class: 'meter', title: tr('Escritorio visible') }, h('i', { style: { width: pct + '%' } })));
      }
      box.append(h('div', { class: 'screen-card', 'data-monitor': String(m.index) }, art, body));
    }
  }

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

  function renderAll() {
    renderTarget();
    renderHero();
    renderGrid();
    renderScreens();
    renderLive();
    renderSettings();
  }

  // ---- wallpaper actions ---------------------------------------------------------------------

  async function setWallpaper(id) {
    const screens = S.target === -1 ? S.monitors.map((m) => m.index) : [S.target];
    for (const monitor of screens) {
      try {
        await call('set_wallpaper', { monitor, id });
      } catch (e) { break; }
      S.config.assignments = Object.assign({}, assignments(), { [monitorKey(monitor)]: id });
    }
    renderHero();
    renderGrid();
    renderScreens();
    updateWallColor();
  }

  async function clearWallpaper(monitor) {
    try { await call('clear_wallpaper', { monitor }); } catch (e) { return; }
    const a = Object.assign({}, assignments());
    delete a[monitorKey(monitor)];
    S.config.assignments = a;
    renderAll();
  }

  async function toggleFavorite(id) {
    try {
      const list = await call('toggle_favorite', { id });
      if (Array.isArray(list)) S.config.favorites = list;
    } catch (e) { return; }
    renderGrid();
  }

  async function deleteItem(id) {
    const item = itemById(id);
    if (!item) return;
    const yes = await Promise.resolve(window.confirm(tr('¿Borrar “{name}” de la biblioteca? Se elimina la copia guardada en Quillbeam.', { name: item.name || '' })));
    if (!yes) return;
    try { await call('remove_item', { id }); } catch (e) { return; }
    S.library = S.library.filter((it) => it.id !== id);
    const a = Object.assign({}, assignments());
    for (const [k, v] of Object.entries(a)) if (v === id) delete a[k];
    S.config.assignments = a;
    renderAll();
  }

  async function importFiles(folder) {
    let items;
    try { items = await call('pick_files', { folder }); } catch (e) { return; }
    await afterImport(items);
  }

  async function importPaths(paths) {
    let items;
    try { items = await call('import_paths', { paths }); } catch (e) { return; }
    await afterImport(items);
  }

  async function afterImport(items) {
    if (!Array.isArray(items) || items.length === 0) return;
    S.library.push(...items);
    renderGrid();
    toast(items.length === 1 ? tr('“{name}” añadido', { name: items[0].name || '' }) : tr('{n} fondos añadidos', { n: items.length }));
    for (const it of items) {
      const own = itemById(it.id);
      if (own && own.kind === 'video' && !own.thumb) await makeThumb(own);
    }
  }

  // ---- preview -------------------------------------------------------------------------------

  let previewId = null;
  function openPreview(id) {
    const item = itemById(id);
    if (!item) return;
    previewId = id;
    const stage = $('preview-stage');
    stage.replaceChildren();
    if (item.kind === 'video') {
      const v = h('video', { autoplay: true, loop: true, muted: true, playsinline: true });
      v.muted = true;
      v.src = assetUrl(item.src);
      stage.append(v);
      v.play().catch(() => {});
    } else if (item.kind === 'image') {
      stage.append(h('img', { src: item.builtin ? item.src : assetUrl(item.src), alt: '' }));
    } else {
      const src = item.builtin ? item.src : assetUrl(item.src);
      stage.append(h('iframe', { src, sandbox: item.builtin ? null : 'allow-scripts', title: item.name || '' }));
    }
    $('preview-name').textContent = item.name || '';
    $('preview').hidden = false;
  }
  function closePreview() {
    const stage = $('preview-stage');
    for (const v of stage.querySelectorAll('video')) { v.pause(); v.removeAttribute('src'); v.load(); }
    stage.replaceChildren();
    $('preview').hidden = true;
    previewId = null;
  }

  // ---- thumbnails ----------------------------------------------------------------------------

  function mergeItem(updated) {
    if (!updated || typeof updated !== 'object') return;
    const own = itemById(updated.id);
    if (own) Object.assign(own, updated);
  }

  function loadVideo(src, cors) {
    return new Promise((resolve, reject) => {
      const v = document.createElement('video');
      v.muted = true;
      v.preload = 'auto';
      if (cors) v.crossOrigin = 'anonymous';
      const timer = setTimeout(() => { cleanup(); reject(new Error('timeout')); }, 15000);
      const cleanup = () => { clearTimeout(timer); v.onloadedmetadata = v.onseeked = v.onerror = null; };
      v.onerror = () => { cleanup(); reject(new Error('load')); release(v); };
      v.onloadedmetadata = () => {
        const d = Number.isFinite(v.duration) && v.duration > 0 ? v.duration : 2;
        v.currentTime = Math.min(1.5, d / 3);
      };
      v.onseeked = () => { cleanup(); resolve(v); };
      v.src = src;
    });
  }
  function release(v) {
    try { v.pause(); } catch (e) { /* nothing */ }
    v.removeAttribute('src');
    v.load();
  }

  // The pixels of a picture drawn down to w x h.
  function smallPixels(src, w, h) {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('2d');
    g.drawImage(src, 0, 0, w, h);
    return g.getImageData(0, 0, w, h).data;
  }

  function isBlack(canvas) {
    const d = smallPixels(canvas, 16, 9);
    let sum = 0;
    for (let i = 0; i < d.length; i += 4) sum += (d[i] + d[i + 1] + d[i + 2]) / 3;
    return sum / (16 * 9) < 8;
  }

  async function makeThumb(item) {
    try {
      const updated = await invoke('native_thumb', { id: item.id });
      mergeItem(updated);
      renderGrid();
      renderScreens();
      return;
    } catch (e) { /* make one in the page */ }
    let v = null;
    try {
      try { v = await loadVideo(assetUrl(item.src), true); } catch (e) { v = await loadVideo(assetUrl(item.src), false); }
    } catch (e) {
      toast(tr('“{name}” no se puede reproducir. Usa MP4 (H.264/H.265) o WebM.', { name: item.name || '' }), true);
      return;
    }
    try {
      const w = 640;
      const ratio = v.videoWidth > 0 && v.videoHeight > 0 ? v.videoHeight / v.videoWidth : 9 / 16;
      const canvas = document.createElement('canvas');
      canvas.width = w;
      canvas.height = Math.round(w * ratio);
      canvas.getContext('2d').drawImage(v, 0, 0, canvas.width, canvas.height);
      if (!isBlack(canvas)) {
        const updated = await invoke('save_thumb', { id: item.id, data: canvas.toDataURL('image/jpeg', 0.82) });
        mergeItem(updated);
        renderGrid();
        renderScreens();
      }
    } catch (e) { /* kept as a gradient */ } finally {
      release(v);
    }
  }

  function captureScene(item) {
    return new Promise((resolve) => {
      const frame = h('iframe', { class: 'capture-frame', src: item.src + (item.src.includes('?') ? '&' : '?') + 'thumb=1', 'aria-hidden': 'true', tabindex: '-1' });
      let finished = false;
      const done = () => {
        if (finished) return;
        finished = true;
        clearTimeout(limit);
        frame.remove();
        resolve();
      };
      const limit = setTimeout(done, 6000);
      frame.addEventListener('load', () => {
        setTimeout(() => {
          try {
            const src = frame.contentDocument && frame.contentDocument.querySelector('canvas');
            if (src) {
              const c = document.createElement('canvas');
              c.width = 640;
              c.height = 360;
              c.getContext('2d').drawImage(src, 0, 0, 640, 360);
              sceneThumbs[item.id] = c.toDataURL('image/jpeg', 0.82);
              writeSceneThumbs();
              renderGrid();
              renderScreens();
              renderHero();
              updateWallColor();
            }
          } catch (e) { /* the gradient stays */ }
          done();
        }, 1600);
      }, { once: true });
      document.body.append(frame);
    });
  }

  async function makeMissingThumbs() {
    for (const it of S.library.slice()) if (it.kind === 'video' && !it.thumb && !it.builtin) await makeThumb(it);
    for (const it of S.library.slice()) if (it.builtin && it.kind === 'scene' && !cachedScene(it)) await captureScene(it);
  }

  // ---- wallpaper colour for the taskbar ------------------------------------------------------

  let lastColorSrc = '';
  function colourOf(img) {
    const d = smallPixels(img, 48, 27);
    let wr = 0, wg = 0, wb = 0, wk = 0, pr = 0, pg = 0, pb = 0;
    const n = d.length / 4;
    for (let i = 0; i < d.length; i += 4) {
      const r = d[i] / 255, gg = d[i + 1] / 255, b = d[i + 2] / 255;
      const mx = Math.max(r, gg, b), mn = Math.min(r, gg, b);
      const l = (mx + mn) / 2;
      const s = mx === mn ? 0 : (mx - mn) / (1 - Math.abs(2 * l - 1));
      const k = s * s * (1 - Math.abs(l - 0.5) * 1.4);
      wr += r * k; wg += gg * k; wb += b * k; wk += k;
      pr += r; pg += gg; pb += b;
    }
    const [r, gg, b] = wk > 0.5 ? [wr / wk, wg / wk, wb / wk] : [pr / n, pg / n, pb / n];
    const hex = (x) => Math.round(Math.max(0, Math.min(1, x)) * 255).toString(16).padStart(2, '0');
    return '#' + hex(r) + hex(gg) + hex(b);
  }

  function updateWallColor() {
    const m = S.monitors.find((x) => x.primary) || S.monitors[0];
    if (!m) return Promise.resolve();
    const item = itemById(assignments()[monitorKey(m.index)]);
    if (!item) return Promise.resolve();
    const src = cachedScene(item) || (item.thumb ? assetUrl(item.thumb) : '') || (item.kind === 'image' && !item.builtin ? assetUrl(item.src) : '');
    if (!src || src === lastColorSrc) return Promise.resolve();
    return new Promise((resolve) => {
      const img = new Image();
      img.crossOrigin = 'anonymous';
      img.onload = () => {
        try {
          const colour = colourOf(img);
          lastColorSrc = src;
          S.config.taskbarColor = colour;
          renderSettings();
          invoke('taskbar_color', { color: colour }).catch(() => {});
        } catch (e) { /* unreadable: everything stays */ }
        resolve();
      };
      img.onerror = () => resolve();
      img.src = src;
    });
  }

  // ---- settings views ------------------------------------------------------------------------

  let upd = null;
  let startApps = null;
  let dockIcons = new Map();
  let pinsKey = null;

  const num = (v, dflt) => (typeof v === 'number' && Number.isFinite(v) ? v : dflt);
  const SEG_DEFAULTS = { wallQuality: 'auto', islaStyle: 'auto', taskbar: 'off', dockAutohide: 'smart', dockPosition: 'bottom', dockTint: 'auto', lang: '' };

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
    const range = (key) => document.querySelector(`input[type=range][data-key="${key}"]`);
    const vol = range('volume');
    vol.value = String(num(c.volume, 0.5));
    vol.disabled = c.sound !== true;
    const size = range('dockSize');
    const sz = num(c.dockSize, 0) || 52;
    if (document.activeElement !== size) { size.value = String(sz); $('dockSize-val').textContent = String(sz); }
    const mag = range('dockMag');
    const mg = num(c.dockMag, 0) || 1.8;
    if (document.activeElement !== mag) { mag.value = String(mg); $('dockMag-val').textContent = mg.toFixed(1) + '×'; }
    mag.disabled = c.dockMagnify !== true;
    const glass = range('glassLevel');
    glass.value = String(num(c.glassLevel, 0.5));
    glass.disabled = c.glass !== true;
    $('ai-preset').value = c.aiPreset || 'gemini';
    for (const input of document.querySelectorAll('input[data-text]')) {
      if (document.activeElement !== input) input.value = typeof c[input.dataset.text] === 'string' ? c[input.dataset.text] : '';
    }
    $('hide-taskbar').checked = c.hideTaskbar === true;
    $('desktop-icons').checked = c.desktopMacIcons === true;
    const layout = Array.isArray(c.widgetLayout) ? c.widgetLayout.length : 0;
    const count = layout || (Array.isArray(c.widgets) ? c.widgets.length : 0);
    $('widget-count').textContent = count ? tr('{n} en el escritorio', { n: count }) : tr('Ninguno todavía.');
    const colour = typeof c.taskbarColor === 'string' && /^#[0-9a-f]{6}$/i.test(c.taskbarColor) ? c.taskbarColor : '';
    $('swatch').style.background = colour || 'var(--bg)';
    $('swatch-text').textContent = colour || '—';
    renderPins();
  }

  async function renderPins() {
    if (S.platform !== 'windows') return;
    const c = shownConfig();
    const pinned = Array.isArray(c.dockPinned) ? c.dockPinned : [];
    const key = pinned.join('|') + String(c.dockMacIcons) + String(c.dock);
    if (key === pinsKey) return;
    pinsKey = key;
    dockIcons = new Map();
    const box = $('pins');
    if (pinned.length === 0) {
      box.replaceChildren(h('p', { class: 'hint', text: tr('Todavía no hay apps ancladas.') }));
      return;
    }
    let names = [];
    try {
      const st = await invoke('dock_state');
      names = Array.isArray(st) ? st : st && Array.isArray(st.items) ? st.items : [];
    } catch (e) { names = []; }
    if (key !== pinsKey) return;
    box.replaceChildren();
    for (const k of pinned) {
      const found = names.find((n) => n && n.key === k);
      const name = found && found.name ? found.name : String(k).split(/[\\/]/).pop().replace(/\.(lnk|exe)$/i, '');
      const img = h('img', { class: 'app-icon', alt: '' });
      iconFor(k, c.dockMacIcons === true).then((url) => { if (url) img.src = url; });
      box.append(h('span', { class: 'pin' }, img, h('span', { text: name }),
        h('button', { class: 'pin-x', title: tr('Quitar del Dock'), onclick: () => invoke('dock_menu', { key: k, action: 'unpin' }).catch((e) => toast(errText(e), true)) }, '×')));
    }
  }

  function iconFor(key, mac) {
    if (!dockIcons.has(key)) {
      dockIcons.set(key, invoke('dock_icon', { key, mac }).then((u) => (typeof u === 'string' && u.startsWith('data:image/') ? u : ''), () => ''));
    }
    return dockIcons.get(key);
  }

  async function searchApps(text) {
    const q = text.trim().toLowerCase();
    const box = $('app-results');
    if (!q) { box.replaceChildren(); return; }
    if (!startApps) {
      try {
        const list = await invoke('dock_apps');
        startApps = Array.isArray(list) ? list : null;
      } catch (e) { startApps = null; }
      if (!startApps) { box.replaceChildren(); return; }
    }
    if ($('app-search').value.trim().toLowerCase() !== q) return;
    const hits = startApps.filter((a) => a && String(a.name || '').toLowerCase().includes(q)).slice(0, 24);
    box.replaceChildren();
    if (!hits.length) { box.append(h('p', { class: 'hint', text: tr('No encontré esa app en el menú Inicio.') })); return; }
    for (const a of hits) {
      const img = h('img', { class: 'app-icon', alt: '' });
      iconFor(a.key, shownConfig().dockMacIcons === true).then((url) => { if (url) img.src = url; });
      box.append(h('button', { class: 'app-hit', onclick: () => pinApp(a) }, img, h('span', { text: a.name || '' })));
    }
  }

  async function pinApp(a) {
    if (shownConfig().dock !== true) await saveConfig({ dock: true });
    try { await call('dock_menu', { key: a.key, action: 'pin' }); } catch (e) { return; }
    toast(tr('{name} añadida al Dock', { name: a.name || '' }));
  }

  // The update row; the new-version text keeps its bold part, the versions go in as text.
  function renderUpdate() {
    const text = $('update-text');
    const btn = $('btn-update');
    const notes = $('update-notes');
    if (!upd || typeof upd !== 'object') return;
    const cur = String(upd.current || '');
    notes.hidden = true;
    btn.hidden = false;
    btn.classList.remove('primary');
    if (upd.store) {
      text.textContent = tr('Versión {v} · las actualizaciones llegan solas por la Microsoft Store.', { v: cur });
      btn.hidden = true;
      return;
    }
    if (upd.available) {
      const nv = String(upd.available);
      text.replaceChildren(...markupAsNodes(tr('Tienes la {cur}. <b>Hay una versión nueva: {new}</b>. Se descarga, se instala y Quillbeam se reinicia sola.'), { cur, new: nv }));
      btn.textContent = tr('Actualizar a {v}', { v: nv });
      btn.classList.add('primary');
      if (upd.notes) { notes.textContent = String(upd.notes); notes.hidden = false; }
    } else {
      const key = !upd.checked ? 'Versión {v} · comprobando si hay una nueva…'
        : upd.error ? 'Versión {v}. No pude comprobar ahora (¿sin internet?).'
          : 'Versión {v} · estás al día. Quillbeam busca versiones nuevas sola.';
      text.textContent = tr(key, { v: cur });
      btn.textContent = tr('Buscar ahora');
    }
  }

  // A translated text whose only markup is <b>…</b>, as nodes, with the values put in as text.
  function markupAsNodes(template, values) {
    const fill = (s) => s.replace(/\{([A-Za-z0-9_]+)\}/g, (m, k) => (Object.prototype.hasOwnProperty.call(values, k) ? String(values[k]) : m));
    const out = [];
    const re = /<b>([\s\S]*?)<\/b>/g;
    let last = 0;
    for (let m = re.exec(template); m; m = re.exec(template)) {
      if (m.index > last) out.push(document.createTextNode(fill(template.slice(last, m.index))));
      out.push(h('b', { text: fill(m[1]) }));
      last = re.lastIndex;
    }
    if (last < template.length) out.push(document.createTextNode(fill(template.slice(last))));
    return out;
  }

  let updating = false;
  async function onUpdateClick() {
    if (updating) return;
    updating = true;
    const btn = $('btn-update');
    btn.disabled = true;
    try {
      if (upd && upd.available) {
        btn.textContent = tr('Descargando…');
        await invoke('update_install');
      } else {
        btn.textContent = tr('Buscando…');
        const r = await invoke('update_check');
        if (r && typeof r === 'object') upd = r;
        if (r && !r.available && !r.error) toast(tr('Ya tienes la última versión'));
      }
    } catch (e) {
      toast(tr(UPDATE_FAILED), true);
    }
    btn.disabled = false;
    updating = false;
    renderUpdate();
  }

  async function onTaskbarMode(mode) {
    if (mode === 'color') {
      lastColorSrc = '';
      await updateWallColor();
    }
    try {
      const stored = await call('taskbar_set', { mode });
      if (stored && typeof stored === 'object') S.config = stored;
    } catch (e) { renderSettings(); return; }
    renderSettings();
    toast(tr(mode === 'off' ? 'Barra de tareas como antes' : 'Barra de tareas actualizada'));
  }

  function onLang(code) {
    S.config.lang = code;
    renderSettings();
    call('set_lang', { lang: code }).catch(() => {});
  }

  function islaGuard() {
    if (shownConfig().isla !== true) { toast(tr('Enciende la Isla primero'), true); return false; }
    return true;
  }

  async function pickToConvert() {
    if (!islaGuard()) return;
    let paths = [];
    try { paths = await invoke('convert_pick'); } catch (e) { paths = []; }
    if (Array.isArray(paths) && paths.length) invoke('isla_convert_files', { paths }).catch(() => {});
  }

  async function onDesktopIcons(input) {
    const on = input.checked;
    input.disabled = true;
    try {
      const n = await call('desktop_icons', { on });
      toast(tr(on ? '{n} iconos del escritorio con estilo Mac' : '{n} iconos devueltos a como estaban', { n: Number(n) || 0 }));
    } catch (e) {
      input.checked = !on;
    }
    input.disabled = false;
  }

  function bindSettings() {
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
      const key = r.dataset.key;
      r.addEventListener('input', () => {
        if (key === 'dockSize') $('dockSize-val').textContent = r.value;
        if (key === 'dockMag') $('dockMag-val').textContent = Number(r.value).toFixed(1) + '×';
      });
      r.addEventListener('change', () => saveConfig({ [key]: Number(r.value) }));
    }
    for (const input of document.querySelectorAll('input[data-text]')) {
      input.addEventListener('change', () => saveConfig({ [input.dataset.text]: input.value.trim() }));
    }
    $('ai-preset').addEventListener('change', (e) => saveConfig({ aiPreset: e.target.value }));
    $('hide-taskbar').addEventListener('change', (e) => {
      if (e.target.checked) {
        if (shownConfig().dock !== true) toast(tr('Se desactiva en cuanto enciendas el Dock'));
        saveConfig({ hideTaskbar: true, controlCenter: true, dockAutohide: 'smart' });
      } else {
        saveConfig({ hideTaskbar: false });
      }
    });
    $('desktop-icons').addEventListener('change', (e) => onDesktopIcons(e.target));
    $('btn-optimize').addEventListener('click', async () => {
      try {
        const n = await call('optimize_videos');
        if (n === 0) toast(tr('No tienes videos propios todavía'));
      } catch (e) { /* toast shown */ }
    });
    $('btn-rotate').addEventListener('click', () => call('rotate_now').catch(() => {}));
    $('btn-tbsettings').addEventListener('click', () => call('taskbar_settings').catch(() => {}));
    $('btn-convert').addEventListener('click', pickToConvert);
    $('btn-alert').addEventListener('click', () => {
      if (!islaGuard()) return;
      call('isla_alert', { icon: 'bell', title: tr('Hola desde Quillbeam'), text: tr('Así se ven los avisos en la Isla') }).catch(() => {});
    });
    $('btn-aikey').addEventListener('click', () => call('ai_key_page', { preset: shownConfig().aiPreset || 'gemini' }).catch(() => {}));
    $('btn-widgets').addEventListener('click', () => call('widgets_edit').catch(() => {}));
    $('app-search').addEventListener('input', (e) => searchApps(e.target.value));
    $('btn-update').addEventListener('click', onUpdateClick);
    $('btn-learn2').addEventListener('click', () => window.Tour && window.Tour.menu());
    $('btn-tour').addEventListener('click', () => window.Tour && window.Tour.start());
  }

  // ---- frame of the page ---------------------------------------------------------------------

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
    if (!shell) return;
    const show = () => { overlay.hidden = false; };
    const hide = () => { overlay.hidden = true; };
    shell.event.listen('shell:drag-enter', show).catch(() => {});
    shell.event.listen('shell:drag-over', show).catch(() => {});
    shell.event.listen('shell:drag-leave', hide).catch(() => {});
    shell.event.listen('shell:drag-drop', (e) => {
      hide();
      const paths = e && e.payload && Array.isArray(e.payload.paths) ? e.payload.paths.filter((p) => typeof p === 'string') : [];
      if (paths.length) importPaths(paths);
    }).catch(() => {});
  }

  function bindPage() {
    for (const b of document.querySelectorAll('.nav-btn')) b.addEventListener('click', () => goView(b.dataset.view));
    for (const c of document.querySelectorAll('#chips .chip')) {
      c.addEventListener('click', () => {
        S.filter = c.dataset.filter;
        for (const o of document.querySelectorAll('#chips .chip')) o.classList.toggle('active', o === c);
        renderGrid();
      });
    }
    $('q').addEventListener('input', (e) => { S.q = e.target.value; renderGrid(); });
    $('btn-import').addEventListener('click', () => importFiles(false));
    $('btn-scene').addEventListener('click', () => importFiles(true));
    $('btn-learn').addEventListener('click', () => window.Tour && window.Tour.menu());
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
      renderSettings();
      toast(tr(hidden === true ? 'Barra de Windows oculta' : 'Barra de Windows visible'));
    });
    $('btn-quit').addEventListener('click', openQuit);
    $('quit-cancel').addEventListener('click', closeQuit);
    $('quit').addEventListener('click', (e) => { if (e.target === $('quit')) closeQuit(); });
    $('quit-ok').addEventListener('click', () => { invoke('app_quit').catch(() => {}); });
    $('preview-close').addEventListener('click', closePreview);
    $('preview-set').addEventListener('click', () => { const id = previewId; closePreview(); if (id) setWallpaper(id); });
    document.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape') return;
      if (!$('quit').hidden) closeQuit();
      else if (!$('preview').hidden) closePreview();
    });
    bindSettings();
    bindDrops();
  }

  // ---- events and start-up -------------------------------------------------------------------

  async function onLangChanged() {
    try {
      const st = await invoke('get_state');
      if (st && typeof st === 'object') {
        if (Array.isArray(st.library)) S.library = st.library;
        if (st.config && typeof st.config === 'object') S.config = st.config;
      }
    } catch (e) { /* keep what we have */ }
    pinsKey = null;
    renderAll();
    renderUpdate();
  }

  async function listenAll() {
    if (!shell) return;
    const on = (name, fn) => shell.event.listen(name, (e) => fn(e.payload)).catch(() => {});
    await on('tovask:status', (list) => {
      if (!Array.isArray(list)) return;
      S.statuses = list;
      renderLive();
      renderScreens();
      renderHero();
    });
    await on('tovask:config', (cfg) => {
      if (!cfg || typeof cfg !== 'object') return;
      const changed = JSON.stringify(cfg.assignments || {}) !== JSON.stringify(assignments());
      S.config = cfg;
      renderLive();
      renderSettings();
      if (changed) {
        renderHero();
        renderGrid();
        renderScreens();
        updateWallColor();
      }
    });
    await on('tovask:optimized', (item) => {
      if (!item || typeof item !== 'object') return;
      const i = S.library.findIndex((x) => x.id === item.id);
      if (i < 0) return;
      S.library[i] = item;
      renderGrid();
    });
    await on('tovask:toast', (text) => toast(String(text), true));
    await on('tovask:goto', (name) => goView(String(name)));
  }

  // Set at once: the core's language may arrive before the page has finished loading.
  let started = false;
  if (window.I18N) window.I18N.onchange = () => { if (started) onLangChanged(); };

  async function start() {
    started = true;
    if (window.I18N) window.I18N.apply();
    readSceneThumbs();
    bindPage();
    if (shell) {
      shell.event.listen('tovask:update', (e) => { if (e.payload && typeof e.payload === 'object') { upd = e.payload; renderUpdate(); } }).catch(() => {});
      shell.event.listen('tovask:update-progress', (e) => {
        const p = Math.max(0, Math.min(100, Math.round(Number(e.payload) || 0)));
        $('btn-update').textContent = tr('Descargando… {p} %', { p });
      }).catch(() => {});
      invoke('update_last').then((r) => { if (r && typeof r === 'object') { upd = r; renderUpdate(); } }, () => {});
    }
    try {
      const st = await call('get_state');
      if (st && typeof st === 'object') {
        if (Array.isArray(st.library)) S.library = st.library;
        if (st.config && typeof st.config === 'object') S.config = st.config;
        if (Array.isArray(st.monitors)) S.monitors = st.monitors;
        if (Array.isArray(st.statuses)) S.statuses = st.statuses;
        if (typeof st.platform === 'string') S.platform = st.platform;
      }
    } catch (e) { /* the page still works with what it has */ }
    if (S.platform === undefined) S.platform = 'windows';
    document.body.classList.toggle('is-windows', S.platform === 'windows');
    S.target = primaryIndex();
    renderAll();
    await listenAll();
    if (window.Tour) window.Tour.maybeFirstRun();
    await makeMissingThumbs();
    updateWallColor();
  }

  Object.assign(window, { S, invoke, toast, call, saveConfig, goView });
  window.QB = { renderAll, renderSettings, setWallpaper, updateWallColor, openPreview };

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
