// The shell's global page object, injected at the start of every page the shell serves.
(function () {
  'use strict';
  const boot = window.__SHELL_BOOT__;
  delete window.__SHELL_BOOT__;
  if (!boot || window.__SHELL__) return;

  const pending = new Map();  // call id -> {resolve, reject}
  const handlers = new Map(); // event name -> Map(handler id -> callback)
  const queue = [];           // frames waiting for the socket
  let nextId = 1;
  let socket = null;
  let retryMs = 100;

  function connect() {
    const url = (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + boot.ipc;
    const ws = new WebSocket(url);
    socket = ws;
    ws.onopen = () => {
      retryMs = 100;
      // A reconnected page listens again to what it listened to before.
      for (const name of handlers.keys()) send({ t: 'call', id: nextId++, cmd: 'plugin:event|listen', args: { event: name } }, true);
      while (queue.length && ws.readyState === WebSocket.OPEN) ws.send(queue.shift());
    };
    ws.onmessage = (m) => {
      let f;
      try { f = JSON.parse(m.data); } catch (e) { return; }
      if (f.t === 'reply') {
        const p = pending.get(f.id);
        if (!p) return;
        pending.delete(f.id);
        if (f.ok) p.resolve(f.value === undefined ? null : f.value);
        else p.reject(f.error);
      } else if (f.t === 'event') {
        const hs = handlers.get(f.event);
        if (!hs) return;
        for (const [id, cb] of [...hs]) {
          try { cb({ event: f.event, id, payload: f.payload }); } catch (e) { console.error(e); }
        }
      } else if (f.t === 'error') {
        console.error('shell:', f.error);
      }
    };
    ws.onclose = (ev) => {
      if (socket !== ws) return;
      socket = null;
      const why = 'the connection to the shell closed' + (ev.reason ? ': ' + ev.reason : '');
      for (const [, p] of pending) p.reject(why);
      pending.clear();
      if (ev.code === 1000 || ev.code === 1001) return;  // the window or the shell is closing
      setTimeout(connect, retryMs);
      retryMs = Math.min(retryMs * 2, 2000);
    };
  }

  function sendText(text, internal) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(text);
    else if (!internal) queue.push(text);
  }
  const send = (frame, internal) => sendText(JSON.stringify(frame), internal);

  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      let text;
      try {
        text = JSON.stringify({ t: 'call', id, cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (e) {
        reject('the arguments cannot be sent: ' + e.message);
        return;
      }
      pending.set(id, { resolve, reject });
      sendText(text);
    });
  }

  let nextHandler = 1;
  async function listen(event, cb) {
    const name = String(event);
    let hs = handlers.get(name);
    const first = !hs;
    if (first) { hs = new Map(); handlers.set(name, hs); }
    const id = nextHandler++;
    hs.set(id, cb);
    if (first) await invoke('plugin:event|listen', { event: name });
    return () => unlisten(name, id);
  }

  function unlisten(event, id) {
    const hs = handlers.get(event);
    if (!hs) return;
    hs.delete(id);
    if (hs.size === 0) {
      handlers.delete(event);
      invoke('plugin:event|unlisten', { event }).catch(() => {});
    }
  }

  function op(area, name, args) { return invoke('plugin:' + area + '|' + name, args || {}); }

  function windowHandle(label) {
    const a = (extra) => Object.assign({ label }, extra || {});
    return {
      label,
      minimize: () => op('window', 'minimize', a()),
      toggleMaximize: () => op('window', 'toggle_maximize', a()),
      internalToggleMaximize: () => op('window', 'internal_toggle_maximize', a()),
      close: () => op('window', 'close', a()),
      isMaximized: () => op('window', 'is_maximized', a()),
      isMinimized: () => op('window', 'is_minimized', a()),
      isVisible: () => op('window', 'is_visible', a()),
      isFocused: () => op('window', 'is_focused', a()),
      startDragging: () => op('window', 'start_dragging', a()),
      title: () => op('window', 'title', a()),
      scaleFactor: () => op('window', 'scale_factor', a()),
      innerSize: () => op('window', 'inner_size', a()),
      outerPosition: () => op('window', 'outer_position', a()),
      listen: (event, cb) => listen(event, cb),
      // Any other window operation by its shell name.
      call: (name, args) => op('window', name, a(args)),
    };
  }

  function convertFileSrc(path) {
    const parts = String(path).split('/').map(encodeURIComponent);
    const joined = parts.join('/');
    return boot.assetBase + (joined.startsWith('/') ? '' : '/') + joined;
  }

  // Drag regions: pressing an element marked data-shell-drag-region drags the window, a double
  // press toggles maximize.
  document.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return;
    const el = e.target instanceof Element ? e.target.closest('[data-shell-drag-region]') : null;
    if (!el || e.target.closest('button, input, select, textarea, a, [data-no-drag]')) return;
    if (e.detail === 2) op('window', 'internal_toggle_maximize', { label: boot.label }).catch(() => {});
    else op('window', 'start_dragging', { label: boot.label }).catch(() => {});
  }, true);

  window.__SHELL__ = {
    label: boot.label,
    core: { invoke },
    // Pages hear events and send none: every event a page hears is the core's.
    event: {
      listen,
      unlisten: (event, id) => unlisten(String(event), id),
    },
    window: {
      getCurrent: () => windowHandle(boot.label),
      label: boot.label,
    },
    path: {
      convertFileSrc,
      basename: (path) => op('path', 'basename', { path }),
      dirname: (path) => op('path', 'dirname', { path }),
      extname: (path) => op('path', 'extname', { path }),
      join: (...paths) => op('path', 'join', { paths }),
      appDataDir: () => op('path', 'resolve_directory', { directory: 'AppData' }),
    },
    app: {
      getName: () => op('app', 'name'),
      getVersion: () => op('app', 'version'),
    },
  };
  connect();
})();
