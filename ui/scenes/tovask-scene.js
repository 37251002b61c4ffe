// Shared helpers of the built-in scenes: the animation loop that obeys the wallpaper's play,
// pause and frame-rate messages, a full-window 2D canvas, off-screen layers, a seeded random
// generator, cartoon clouds and a full-window fragment shader.
(function () {
  'use strict';

  const now = () => performance.now();

  function fullWindow(canvas) {
    canvas.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;display:block';
    document.body.appendChild(canvas);
    return canvas;
  }

  // Calls draw(t) with the scene time in seconds, at most `fps` times a second. Scene time stands
  // still while paused. Returns a small handle so a helper can repaint a still frame.
  function start(draw) {
    let running = true;
    let fps = 30;
    let last = 0;
    let pausedAt = 0;
    let pausedFor = 0;
    let request = 0;
    const t0 = now();
    const time = (at) => (at - t0 - pausedFor) / 1000;

    function frame() {
      if (!running) return;
      request = requestAnimationFrame(frame);
      const at = now();
      if (at - last < 1000 / fps - 2) return;
      last = at;
      draw(time(at));
    }

    addEventListener('message', (e) => {
      const m = e.data;
      if (!m || typeof m !== 'object') return;
      const f = Number(m.fps);
      if (Number.isFinite(f) && f !== 0) fps = Math.min(144, Math.max(15, f));
      if (m.tovask === 'pause' && running) {
        running = false;
        pausedAt = now();
        cancelAnimationFrame(request);
      } else if (m.tovask === 'play' && !running) {
        pausedFor += now() - pausedAt;
        running = true;
        request = requestAnimationFrame(frame);
      }
    });
    request = requestAnimationFrame(frame);

    return {
      running: () => running,
      time: () => time(running ? now() : pausedAt),
    };
  }

  // A full-window 2D canvas at device resolution (scale capped by maxScale). setup runs at start
  // and after every resize so static parts are drawn once per size; draw paints every frame.
  function canvas2d(setup, draw, options) {
    const maxScale = options && options.maxScale > 0 ? options.maxScale : 2;
    const canvas = fullWindow(document.createElement('canvas'));
    const ctx = canvas.getContext('2d', { alpha: false });
    let W = 2;
    let H = 2;
    let prev = null;
    let loop = null;

    function size() {
      const s = Math.min(window.devicePixelRatio || 1, maxScale);
      W = Math.max(2, Math.round(innerWidth * s));
      H = Math.max(2, Math.round(innerHeight * s));
      canvas.width = W;
      canvas.height = H;
      setup(ctx, W, H);
    }

    size();
    addEventListener('resize', () => {
      size();
      // Resizing clears the canvas; a paused scene shows its still frame at the new size.
      if (loop && !loop.running()) draw(ctx, loop.time(), 0, W, H);
    });
    loop = api.start((t) => {
      const dt = prev === null ? 0 : Math.min(0.1, Math.max(0, t - prev));
      prev = t;
      draw(ctx, t, dt, W, H);
    });
    return canvas;
  }

  // An off-screen canvas of ceil(w) by ceil(h) pixels (at least 1 by 1), painted once.
  function layer(w, h, paint) {
    const c = document.createElement('canvas');
    c.width = Math.max(1, Math.ceil(w) || 1);
    c.height = Math.max(1, Math.ceil(h) || 1);
    paint(c.getContext('2d'), c.width, c.height);
    return c;
  }

  // Mulberry32: the same seed always gives the same sequence in [0, 1).
  function rng(seed) {
    let a = (seed === undefined ? 1 : seed) >>> 0;
    return function () {
      a = (a + 0x6d2b79f5) | 0;
      let t = Math.imul(a ^ (a >>> 15), 1 | a);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }

  // One cartoon cloud: a row of puffs over a flat base, a shadow, a body and highlights. The
  // tallest puffs can rise above the top of a w by h box, so the canvas has 0.3 h of headroom:
  // it is w by 1.3 h and the box is its lower part.
  function cloud(w, h, seed, colours) {
    const c = Object.assign({ shadow: '#c98bb0', body: '#ffe3ea', light: '#fff8f2' }, colours || {});
    const r = rng(seed);
    const n = 9 + Math.floor(6 * r());
    const puffs = [];
    for (let i = 0; i < n; i++) {
      const k = i / (n - 1);
      const x = w * (0.12 + 0.76 * k) + (r() - 0.5) * 0.06 * w;
      const mid = 1 - 2 * Math.abs(k - 0.5);
      const radius = h * (0.16 + 0.22 * mid + 0.1 * r());
      const y = 0.72 * h - radius * (0.55 + 0.35 * r());
      puffs.push({ x, y, radius });
    }
    const blob = (ctx, dy, grow) => {
      ctx.beginPath();
      for (const p of puffs) {
        ctx.moveTo(p.x + p.radius * grow, p.y + dy);
        ctx.arc(p.x, p.y + dy, p.radius * grow, 0, Math.PI * 2);
      }
      ctx.rect(0.12 * w, 0.55 * h + dy, 0.76 * w, 0.17 * h);
      ctx.fill('nonzero');
    };
    return layer(w, 1.3 * h, (ctx) => {
      ctx.translate(0, 0.3 * h);
      ctx.fillStyle = c.shadow;
      blob(ctx, 0, 1);
      ctx.fillStyle = c.body;
      blob(ctx, -0.07 * h, 0.96);
      ctx.globalCompositeOperation = 'source-atop';
      ctx.fillStyle = c.light;
      ctx.beginPath();
      for (const p of puffs) {
        const rr = 0.7 * p.radius;
        const cx = p.x - 0.1 * p.radius;
        const cy = p.y - 0.38 * p.radius;
        ctx.moveTo(cx + rr, cy);
        ctx.arc(cx, cy, rr, 0, Math.PI * 2);
      }
      ctx.fill();
      ctx.globalCompositeOperation = 'source-over';
    });
  }

  const VERTEX = 'attribute vec2 p;void main(){gl_Position=vec4(p,0.0,1.0);}';
  const PREFIX = 'precision mediump float;\nuniform vec2 R;\nuniform float T;\n';

  function compile(gl, type, source) {
    const s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) {
      console.error('scene shader:', gl.getShaderInfoLog(s));
      return null;
    }
    return s;
  }

  // A full-window WebGL canvas that runs `fragment` at `scale` of the device resolution; the page
  // stretches it. The picture is kept between frames only for a thumbnail capture.
  function shader(fragment, scale) {
    const k = scale > 0 ? scale : 0.5;
    const canvas = fullWindow(document.createElement('canvas'));
    const gl = canvas.getContext('webgl', {
      alpha: false, antialias: false, depth: false, stencil: false,
      powerPreference: 'low-power', preserveDrawingBuffer: location.search.includes('thumb'),
    });
    if (!gl) return canvas;
    const vs = compile(gl, gl.VERTEX_SHADER, VERTEX);
    const fs = compile(gl, gl.FRAGMENT_SHADER, PREFIX + fragment);
    if (!vs || !fs) return canvas;
    const prog = gl.createProgram();
    gl.attachShader(prog, vs);
    gl.attachShader(prog, fs);
    gl.linkProgram(prog);
    if (!gl.getProgramParameter(prog, gl.LINK_STATUS)) {
      console.error('scene shader:', gl.getProgramInfoLog(prog));
      return canvas;
    }
    gl.useProgram(prog);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    const at = gl.getAttribLocation(prog, 'p');
    gl.enableVertexAttribArray(at);
    gl.vertexAttribPointer(at, 2, gl.FLOAT, false, 0, 0);
    const uR = gl.getUniformLocation(prog, 'R');
    const uT = gl.getUniformLocation(prog, 'T');

    function size() {
      const s = (window.devicePixelRatio || 1) * k;
      canvas.width = Math.max(2, Math.round(innerWidth * s));
      canvas.height = Math.max(2, Math.round(innerHeight * s));
      gl.viewport(0, 0, canvas.width, canvas.height);
    }
    function render(t) {
      gl.uniform2f(uR, canvas.width, canvas.height);
      gl.uniform1f(uT, t);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    }

    size();
    let loop = null;
    addEventListener('resize', () => {
      size();
      if (loop && !loop.running()) render(loop.time());
    });
    loop = api.start(render);
    return canvas;
  }

  const api = { start, canvas2d, layer, rng, cloud, shader };
  window.TovaskScene = api;
})();
