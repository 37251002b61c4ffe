// The view's connection to the web shell: scenes pushed over the WebSocket, calls with replies,
// fire-and-forget messages, and the HTTP API.

export class Link {
  constructor(baseUri) {
    this.base = baseUri;
    this.socket = null;
    this.nextId = 1;
    this.pending = new Map();
    this.queue = [];
    this.retryMs = 200;
    this.sceneHandlers = [];
    this.stateHandlers = [];
    this.connected = false;
  }

  onScene(cb) { this.sceneHandlers.push(cb); }
  onState(cb) { this.stateHandlers.push(cb); }

  connect() {
    const url = new URL('ws', this.base);
    url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
    const ws = new WebSocket(url.href);
    this.socket = ws;
    ws.onopen = () => {
      this.retryMs = 200;
      this.setConnected(true);
      while (this.queue.length && ws.readyState === WebSocket.OPEN) ws.send(this.queue.shift());
    };
    ws.onmessage = (m) => {
      let f;
      try { f = JSON.parse(m.data); } catch (e) { return; }
      if (f.t === 'scene') {
        for (const cb of this.sceneHandlers) {
          try { cb(f.scene); } catch (e) { console.error(e); }
        }
      } else if (f.t === 'reply') {
        const p = this.pending.get(f.id);
        if (!p) return;
        this.pending.delete(f.id);
        if (f.ok) p.resolve(f.value === undefined ? null : f.value);
        else p.reject(new Error(f.error || 'failed'));
      } else if (f.t === 'error') {
        console.error('web shell:', f.error);
      }
    };
    ws.onclose = () => {
      if (this.socket !== ws) return;
      this.socket = null;
      this.setConnected(false);
      for (const [, p] of this.pending) p.reject(new Error('the connection to the shell closed'));
      this.pending.clear();
      this.queue.length = 0;
      setTimeout(() => this.connect(), this.retryMs);
      this.retryMs = Math.min(this.retryMs * 2, 3000);
    };
  }

  setConnected(on) {
    this.connected = on;
    for (const cb of this.stateHandlers) cb(on);
  }

  // No reply asked for; dropped while disconnected (cursor moves are stale by then anyway).
  send(op, args) {
    const ws = this.socket;
    if (ws && ws.readyState === WebSocket.OPEN) ws.send(JSON.stringify({ op, args: args || {} }));
  }

  // A call with a reply; waits for the socket when it is connecting.
  call(op, args) {
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.pending.set(id, { resolve, reject });
      const text = JSON.stringify({ op, args: args || {}, id });
      const ws = this.socket;
      if (ws && ws.readyState === WebSocket.OPEN) ws.send(text);
      else this.queue.push(text);
    });
  }

  control(op, args) { return this.call('control', { op, args: args || {} }); }

  async api(op, args) {
    const res = await fetch(new URL('api/' + encodeURIComponent(op), this.base), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(args || {}),
    });
    let body;
    try { body = await res.json(); } catch (e) { throw new Error('the shell answered ' + res.status); }
    if (!body.ok) throw new Error(body.error || 'failed');
    return body.value;
  }
}
