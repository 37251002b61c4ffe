// What a scene wallpaper costs the browser while it is seen, covered by a maximised window and
// paused by the user from the tray, in Quillbeam itself with the wallpaper's page open alone in
// headless Chromium: the CPU of every browser process, as a share of one core. Three scenes: one
// of the user drawn on WebGL by animation frames, one of the user drawn on a 2D canvas by a timer,
// both hearing no message, and the built-in sakura, which pauses on the wallpaper's message.
// A scene of the user's frame is hidden at once when paused and unloaded after ten seconds of
// pause (the only thing that stops a timer), so the timer's scene is measured both before and
// after that. Target: once paused (for the timer's scene, once unloaded), a scene costs at most
// 5 % of what it costs seen. QB_SCENE_SECONDS sets the length of each measure (5 s).
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { report, note } from './machine_load.mjs';
import { cpuNs, descendants } from './proc_cpu.mjs';
import { startHost, launchBrowser, openWindowPage, until } from '../tests/pages/harness.mjs';

const SECONDS = Number(process.env.QB_SCENE_SECONDS || 5);
const SHARE = 0.05;
const VIEWPORT = { width: 1280, height: 720 };

const WEBGL = `<!doctype html><title>0</title><style>html,body{margin:0;height:100%;overflow:hidden}canvas{width:100%;height:100%;display:block}</style>
<canvas></canvas><script>
const c = document.querySelector('canvas'); c.width = innerWidth; c.height = innerHeight;
const g = c.getContext('webgl');
const shader = (type, src) => { const s = g.createShader(type); g.shaderSource(s, src); g.compileShader(s); return s; };
const p = g.createProgram();
g.attachShader(p, shader(g.VERTEX_SHADER, 'attribute vec2 a; void main() { gl_Position = vec4(a, 0, 1); }'));
g.attachShader(p, shader(g.FRAGMENT_SHADER, 'precision mediump float; uniform float T; void main() { vec2 u = gl_FragCoord.xy / 300.; float v = 0.;' +
  ' for (int i = 0; i < 24; i++) { u += vec2(sin(u.y * 1.3 + T), cos(u.x * 1.7 - T)) * .3; v += sin(u.x + u.y); }' +
  ' gl_FragColor = vec4(.5 + .5 * sin(v), .5 + .5 * cos(v * .7), .5, 1); }'));
g.linkProgram(p); g.useProgram(p);
g.bindBuffer(g.ARRAY_BUFFER, g.createBuffer());
g.bufferData(g.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), g.STATIC_DRAW);
g.enableVertexAttribArray(0); g.vertexAttribPointer(0, 2, g.FLOAT, false, 0, 0);
const T = g.getUniformLocation(p, 'T'); let n = 0;
const frame = (t) => { g.uniform1f(T, t / 1000); g.drawArrays(g.TRIANGLES, 0, 3); document.title = String(++n); requestAnimationFrame(frame); };
requestAnimationFrame(frame);
</script>`;
const TIMER = `<!doctype html><title>0</title><style>html,body{margin:0;height:100%;overflow:hidden}</style><canvas></canvas><script>
const c = document.querySelector('canvas'); c.width = innerWidth; c.height = innerHeight;
const g = c.getContext('2d'); let n = 0;
setInterval(() => {
  for (let i = 0; i < 3000; i++) {
    g.fillStyle = 'hsl(' + ((i * 7 + n) % 360) + ',80%,50%)';
    g.beginPath(); g.arc((i * 37 + n * 3) % c.width, (i * 53 + n) % c.height, 8, 0, 7); g.fill();
  }
  document.title = String(++n);
}, 16);
</script>`;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The browser's CPU over SECONDS, as a share of one core in %: the time of every process of it
// that lives at the end (a frame's process that ends meanwhile takes its time along).
async function measure() {
  const times = () => new Map(descendants(process.pid, 'chromium').map((pid) => {
    try { return [pid, cpuNs(pid)]; } catch { return [pid, 0]; }
  }));
  const before = times();
  const t0 = process.hrtime.bigint();
  await sleep(SECONDS * 1000);
  let ns = 0;
  for (const [pid, t] of times()) ns += t - (before.get(pid) ?? 0);
  return ns / (Number(process.hrtime.bigint() - t0) / 1e9) / 1e7;
}

const [app, browser] = [await startHost({ product: true }), await launchBrowser()];
try {
  const docs = path.join(app.root, 'Users/alex/Documents');
  const folders = Object.entries({ webgl: WEBGL, timer: TIMER }).map(([name, html]) => {
    mkdirSync(path.join(docs, name), { recursive: true });
    writeFileSync(path.join(docs, name, 'index.html'), html);
    return path.join(docs, name);
  });
  const main = await openWindowPage(browser, app, 'main');
  const invoke = (cmd, args) => main.evaluate(([c, a]) => window.__SHELL__.core.invoke(c, a), [cmd, args]);
  const [webgl, timer] = await invoke('import_paths', { paths: folders });
  const scene = await app.api('scene');
  const hwndOf = (label) => scene.windows.find((w) => w.label === label).hwnd;
  const notepad = scene.sim.windows.find((w) => w.class === 'Notepad').hwnd;
  const control = (op, args) => app.api('control', { op, args });
  await control('minimize', { hwnd: hwndOf('main') });
  await main.close();

  const scenes = [
    { what: 'a WebGL scene of the user, drawn by animation frames', id: webgl.id, user: true },
    { what: 'a 2D canvas scene of the user, drawn by a timer', id: timer.id, user: true, unloadedOnly: true },
    { what: 'the built-in sakura, paused by its message', id: 'builtin-sakura' },
  ];
  for (const s of scenes) {
    const setter = await openWindowPage(browser, app, 'main');
    await setter.evaluate((id) => window.__SHELL__.core.invoke('set_wallpaper', { monitor: 0, id }), s.id);
    await setter.close();
    const wall = await browser.newPage({ viewport: VIEWPORT });
    await wall.goto(await app.windowUrl('wall-0'));
    const playing = (want) => until(() => wall.evaluate((w) => window.QuillbeamWall?.state().playing === w, want), want ? 'playing' : 'paused');
    const sceneFrame = () => wall.frames().find((f) => f !== wall.mainFrame());
    const unloaded = () => until(() => sceneFrame()?.url() === 'about:blank', 'the scene unloaded', 30000);
    // The count a scene of the user writes in its title; none while it loads.
    const count = async () => {
      const n = Number(await sceneFrame()?.title());
      return Number.isFinite(n) ? n : null;
    };
    const drawing = async () => {
      if (!s.user) return until(() => wall.evaluate(() => document.querySelector('#stage iframe.on') !== null), 'the scene');
      const at = await until(async () => { const n = await count(); return n !== null && { n }; }, 'the scene');
      return until(async () => (await count()) > at.n + 3, 'the scene drawing');
    };
    await playing(true);
    await drawing();
    await sleep(1000);
    const seen = await measure();
    const rows = [['seen', seen]];
    // Paused one way or the other: its cost at once and, for a scene of the user, once unloaded.
    const paused = async (how, pause, resume) => {
      await pause();
      await playing(false);
      await sleep(1000);
      rows.push([how, await measure()]);
      if (s.user) {
        await unloaded();
        rows.push([`${how}, unloaded`, await measure()]);
      }
      await resume();
      await playing(true);
      await drawing();
    };
    await paused('covered', () => control('maximize', { hwnd: notepad }), () => control('restore', { hwnd: notepad }));
    await paused('paused from the tray', () => app.api('tray', { kind: 'menu', id: 'pause' }), () => app.api('tray', { kind: 'menu', id: 'pause' }));
    await wall.close();

    console.log(`${s.what}:`);
    for (const [how, pct] of rows) {
      const line = `  ${how}: ${pct.toFixed(1)} % of one core` + (how === 'seen' ? '' : ` (${(100 * pct / seen).toFixed(1)} % of seen)`);
      // The timer's scene runs on until it is unloaded: that figure is told, not held to the target.
      const held = how === 'seen' || (s.unloadedOnly && !how.endsWith('unloaded')) ? null : pct <= SHARE * seen;
      if (held === null) note(line);
      else report(`${line} (target <= ${100 * SHARE} % of seen)`, held);
    }
  }
} finally {
  await browser.close();
  await app.stop();
}
