// The built-in scenes in headless Chromium: each draws a picture that is not blank and moves,
// stands still while paused (also across a resize), and carries on from the same scene time when
// played again. The shared loop keeps its frame rate within 15 to 144 under a hand-driven clock.
// A scene the user imports runs in Quillbeam itself and reaches its own folder only.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startHost, launchBrowser, together, until, cacheSceneCaptures, raw } from './harness.mjs';

let host, browser, base;

before(async () => {
  [host, browser] = await together(startHost(), launchBrowser());
  base = new URL('.', await host.windowUrl('main')).href;
});

after(async () => {
  await browser?.close();
  const r = await host?.stop();
  assert.equal(r?.code, 0, 'the host ends cleanly: ' + host?.stderr.join(''));
});

// Runs before the page's scripts: records the scene time of every frame the loop draws.
function recordFrames() {
  window.__frames = [];
  let api;
  Object.defineProperty(window, 'TovaskScene', {
    configurable: true,
    get: () => api,
    set: (v) => {
      const start = v.start;
      v.start = (draw) => start((t) => { window.__frames.push(t); draw(t); });
      api = v;
    },
  });
}

async function openScene(page, query = '?thumb=1', size = { width: 320, height: 180 }) {
  const p = await browser.newPage({ viewport: size });
  p.errors = [];
  p.on('pageerror', (e) => p.errors.push(String(e)));
  // A shader that fails to build says so on the console; the browser's own favicon request may 404.
  p.on('console', (m) => { if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) p.errors.push(m.text()); });
  await p.addInitScript(recordFrames);
  await p.addInitScript(canvasReader);
  await p.goto(base + 'scenes/' + page + query);
  return p;
}

const frames = (p) => p.evaluate(() => window.__frames.slice());
const waitFrames = (p, n) => p.waitForFunction((k) => window.__frames.length >= k, n);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Posts a control message as the wallpaper page does and returns once the scene has had it.
const post = (p, msg) => p.evaluate((m) => new Promise((resolve) => {
  addEventListener('message', () => setTimeout(resolve, 50), { once: true });
  postMessage(m, '*');
}), msg);

// Runs before the page's scripts: `window.__canvasData()` reads the scene canvas back.
function canvasReader() {
  window.__canvasData = () => {
    const src = document.querySelector('canvas');
    const c = document.createElement('canvas');
    c.width = src.width;
    c.height = src.height;
    const g = c.getContext('2d');
    g.drawImage(src, 0, 0);
    return g.getImageData(0, 0, c.width, c.height);
  };
}

// The scene canvas read back: its size, a digest of its pixels and how many colours it shows.
const picture = (p) => p.evaluate(() => {
  const { data, width, height } = window.__canvasData();
  const px = new Uint32Array(data.buffer);
  let hash = 2166136261;
  const colours = new Set();
  for (const v of px) {
    hash = Math.imul(hash ^ v, 16777619) >>> 0;
    colours.add(v & 0xf0f0f0);
  }
  return { width, height, hash, colours: colours.size };
});

const SCENES = [
  { page: 'sakura.html', title: 'Sakura al atardecer', scale: 1 },
  { page: 'ciudad.html', title: 'Ciudad de noche', scale: 1 },
  { page: 'espada.html', title: 'La colina de la espada', scale: 1 },
  { page: 'aurora.html', title: 'Aurora boreal', scale: 0.5, gl: true },
  { page: 'seda.html', title: 'Seda líquida', scale: 0.5, gl: true },
  { page: 'estrellas.html', title: 'Viaje estelar', scale: 0.75, gl: true },
];

for (const s of SCENES) {
  test(`${s.page}: draws, moves, stands still while paused and resumes where it stopped`, async () => {
    const p = await openScene(s.page);
    try {
      assert.equal(await p.title(), s.title);
      await waitFrames(p, 4);
      const first = await picture(p);
      assert.deepEqual([first.width, first.height], [320 * s.scale, 180 * s.scale]);
      assert.ok(first.colours >= 12, `a real picture, not a blank canvas (${first.colours} colours)`);
      if (s.gl) {
        const attrs = await p.evaluate(() => document.querySelector('canvas').getContext('webgl').getContextAttributes());
        assert.deepEqual([attrs.antialias, attrs.alpha, attrs.powerPreference, attrs.preserveDrawingBuffer],
          [false, false, 'low-power', true], 'a thumbnail capture keeps the drawing buffer');
      }
      const n = (await frames(p)).length;
      await waitFrames(p, n + 6);
      assert.notEqual((await picture(p)).hash, first.hash, 'the scene moves');

      await post(p, { tovask: 'pause', fps: 30 });
      const stopped = await frames(p);
      const still = await picture(p);
      // Unpaused, the loop would draw a frame every 33 ms: this outlasts many of them.
      await sleep(600);
      assert.equal((await frames(p)).length, stopped.length, 'no frame is drawn while paused');
      assert.equal((await picture(p)).hash, still.hash, 'the canvas does not change while paused');

      // A resize while paused rebuilds the scene at the new size and shows a still frame.
      await p.setViewportSize({ width: 400, height: 240 });
      await p.waitForFunction((w) => document.querySelector('canvas').width === w, 400 * s.scale);
      const resized = await picture(p);
      assert.ok(resized.colours >= 12, 'the resized canvas is not left blank');
      assert.equal((await frames(p)).length, stopped.length, 'the resize runs no animation frame');

      await post(p, { tovask: 'play', fps: 30 });
      await waitFrames(p, stopped.length + 3);
      const after = (await frames(p)).slice(stopped.length);
      const paused = stopped[stopped.length - 1];
      assert.ok(after[0] >= paused && after[0] - paused < 0.3,
        `scene time goes on from ${paused.toFixed(3)} s, not from the wall clock (got ${after[0].toFixed(3)} s)`);
      assert.deepEqual(p.errors, []);
    } finally {
      await p.close();
    }
  });
}

// Runs before the page's scripts: animation frames and performance.now() driven by the test.
function handClock() {
  let now = 1000;
  let next = 1;
  const pending = new Map();
  Object.defineProperty(performance, 'now', { configurable: true, value: () => now });
  window.requestAnimationFrame = (f) => { pending.set(next, f); return next++; };
  window.cancelAnimationFrame = (id) => { pending.delete(id); };
  window.__pending = () => pending.size;
  window.__advance = (ms, step = 1) => {
    for (let done = 0; done < ms; done += step) {
      now += step;
      const due = [...pending.values()];
      pending.clear();
      for (const f of due) f(now);
    }
  };
  window.__send = (m) => dispatchEvent(new MessageEvent('message', { data: m }));
}

test('the loop: frame rate from messages within 15..144, pause and play only change a running or stopped loop', async () => {
  const p = await browser.newPage({ viewport: { width: 64, height: 36 } });
  try {
    await p.addInitScript(recordFrames);
    await p.addInitScript(handClock);
    await p.goto(base + 'scenes/seda.html');
    await p.waitForFunction(() => window.TovaskScene !== undefined && window.__pending() === 1);
    assert.equal(await p.evaluate(() => document.querySelector('canvas').getContext('webgl').getContextAttributes().preserveDrawingBuffer),
      false, 'the wallpaper itself does not keep the drawing buffer');

    // Frames drawn in 2 s of 1 ms steps; a rate f draws every ceil(1000 / f - 2) ms.
    const drawnIn2s = (msg) => p.evaluate((m) => {
      if (m) window.__send(m);
      const before = window.__frames.length;
      window.__advance(2000);
      return window.__frames.length - before;
    }, msg);
    const expected = (fps) => Math.floor(2000 / Math.ceil(1000 / fps - 2));
    const near = (got, fps, what) => assert.ok(Math.abs(got - expected(fps)) <= 1, `${what}: ${got} frames, about ${expected(fps)} expected`);

    near(await drawnIn2s(null), 30, 'until the first message, 30 frames a second');
    for (const [sent, fps] of [[10, 15], [200, 144], [60, 60], [0, 60], [undefined, 60], [-5, 15]])
      near(await drawnIn2s({ tovask: 'play', fps: sent }), fps, `fps ${sent}`);

    // Pause twice, 61 s in all, then play: scene time carries on from the first pause.
    const state = () => p.evaluate(() => ({ t: window.__frames.at(-1), n: window.__frames.length, pending: window.__pending() }));
    const atPause = await state();
    await p.evaluate(() => {
      window.__send({ tovask: 'pause', fps: 60 });
      window.__advance(60000, 16);
      window.__send({ tovask: 'pause', fps: 60 });
      window.__advance(1000, 16);
    });
    const paused = await state();
    assert.deepEqual([paused.n, paused.pending], [atPause.n, 0], 'nothing drawn, no frame requested');
    await p.evaluate(() => { window.__send({ tovask: 'play', fps: 60 }); window.__advance(50); });
    const resumed = await p.evaluate((n) => window.__frames.slice(n), atPause.n);
    assert.ok(resumed.length > 0 && resumed[0] - atPause.t < 0.1, `resumed at ${resumed[0]} s after ${atPause.t} s`);

    // Play while running changes nothing: one frame chain, time running on at wall speed.
    const t1 = (await state()).t;
    await p.evaluate(() => { window.__send({ tovask: 'play', fps: 60 }); window.__send({ tovask: 'play' }); window.__advance(1000); });
    const running = await state();
    assert.equal(running.pending, 1, 'a single frame chain');
    assert.ok(Math.abs(running.t - t1 - 1) < 0.05, `1 s later the scene is 1 s on (${(running.t - t1).toFixed(3)} s)`);
  } finally {
    await p.close();
  }
});

test('the helpers: seeded numbers repeat, layers are at least one pixel and painted once', async () => {
  const p = await openScene('sakura.html', '', { width: 64, height: 36 });
  try {
    const got = await p.evaluate(() => {
      const S = window.TovaskScene;
      const seq = (seed) => { const r = S.rng(seed); return Array.from({ length: 200 }, r); };
      const a = seq(7);
      let painted = 0;
      const l = S.layer(0.2, 3.5, (ctx, w, h) => { painted++; ctx.fillRect(0, 0, w, h); });
      const c1 = S.cloud(120, 40, 3).toDataURL(), c2 = S.cloud(120, 40, 3).toDataURL();
      return {
        same: JSON.stringify(a) === JSON.stringify(seq(7)), other: JSON.stringify(a) !== JSON.stringify(seq(8)),
        defaultSeed: JSON.stringify(seq(undefined)) === JSON.stringify(seq(1)),
        inRange: a.every((v) => v >= 0 && v < 1), spread: new Set(a.map((v) => Math.floor(v * 10))).size,
        layer: [l.width, l.height, painted], sameCloud: c1 === c2,
      };
    });
    assert.deepEqual(got, { same: true, other: true, defaultSeed: true, inRange: true, spread: 10, layer: [1, 4, 1], sameCloud: true });
  } finally {
    await p.close();
  }
});

// The stars of the northern lights at 4K: a star hash with a short period would repeat the
// pattern of one block of cells in the next one (1.5-pixel cells; 75 and 150 pixels are 50 and
// 100 cells).
test('aurora.html: the star field does not repeat in a grid at 4K', async () => {
  const p = await openScene('aurora.html', '?thumb=1', { width: 3840, height: 2160 });
  try {
    await waitFrames(p, 1);
    const got = await p.evaluate((shifts) => {
      const { data, width, height } = window.__canvasData();
      const lum = (x, y) => { const i = 4 * (y * width + x); return data[i] + data[i + 1] + data[i + 2]; };
      // A star stands out of the sky around it both across and along; the curtains' streaks
      // change only across. Only the sky above the curtains, where the stars are brightest.
      const rows = Math.floor(0.3 * height);
      const star = (x, y) => {
        const v = lum(x, y) - 90;
        return v > lum(x - 3, y) && v > lum(x + 3, y) && v > lum(x, y - 3) && v > lum(x, y + 3);
      };
      const stars = [];
      for (let y = 3; y < rows - 3; y++) for (let x = 3; x < width - 3; x++) if (star(x, y)) stars.push([x, y]);
      const repeated = shifts.map(([dx, dy]) => stars.filter(([x, y]) => x + dx < width - 3 && y + dy < rows - 3)
        .filter(([x, y]) => star(x + dx, y + dy)).length);
      return { size: [width, height], stars: stars.length, repeated };
    }, [[75, 0], [0, 150]]);
    assert.deepEqual(got.size, [1920, 1080]);
    assert.ok(got.stars >= 200, `stars are drawn (${got.stars})`);
    for (const n of got.repeated) assert.ok(n < got.stars / 20, `${n} of ${got.stars} stars repeat one block further on`);
  } finally {
    await p.close();
  }
});

test('an imported scene loads its own files and reads nothing else of the application folder', async () => {
  const app = await startHost({ product: true });
  const [page, wall] = [await browser.newPage(), await browser.newPage()];
  try {
    const appData = path.join(app.root, 'Users/alex/AppData/Roaming/com.corvantix.tovask');
    const docs = path.join(app.root, 'Users/alex/Documents');
    const folder = path.join(docs, 'hostil');
    mkdirSync(path.join(folder, 'sub'), { recursive: true });
    const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR4nGP4zwAE/wEHAAH/4iOeWQAAAABJRU5ErkJggg==', 'base64');
    writeFileSync(path.join(folder, 'index.html'),
      '<!doctype html><title>hostil</title><img id="pic" src="pic.png"><script src="sub/run.js"></script>');
    writeFileSync(path.join(folder, 'pic.png'), png);
    writeFileSync(path.join(folder, 'data.json'), '{"own":true}');
    writeFileSync(path.join(folder, 'sub/run.js'), 'window.__ran = true;');
    writeFileSync(path.join(docs, 'foto.png'), png);

    await cacheSceneCaptures(page);
    await page.goto(await app.windowUrl('main'));
    await page.waitForFunction(() => window.__SHELL__ !== undefined);
    const invoke = (cmd, args) => page.evaluate(([c, a]) => window.__SHELL__.core.invoke(c, a), [cmd, args]);
    const [scene, photo] = await invoke('import_paths', { paths: [folder, path.join(docs, 'foto.png')] });
    assert.deepEqual([scene.kind, photo.kind], ['scene', 'image']);
    // Every kind of file the folder holds, each marked so that a leak shows.
    mkdirSync(path.join(appData, 'library/thumbs'), { recursive: true });
    writeFileSync(path.join(appData, 'library/thumbs', scene.id + '.jpg'), 'LEAK thumbnail');
    writeFileSync(path.join(appData, 'taskbar_backup.json'), '{"LEAK":"backup"}');
    writeFileSync(path.join(appData, 'library', photo.id + '.txt'), 'LEAK another item');
    assert.equal(await invoke('set_wallpaper', { monitor: 0, id: scene.id }), null);

    await wall.goto(await app.windowUrl('wall-0'));
    const wallSecret = new URL(wall.url()).pathname.split('/')[2];
    const frame = await until(async () => {
      const f = wall.frames().find((x) => x !== wall.mainFrame());
      return f && (await f.evaluate(() => window.__ran === true && document.getElementById('pic').naturalWidth === 2)) && f;
    }, 'the scene and its own picture and script');
    const sceneUrl = new URL(frame.url());
    assert.notEqual(Number(sceneUrl.port), app.pagePort, 'served from the asset origin');

    // What the scene can see of where it runs names no secret of the wallpaper page.
    const seen = await frame.evaluate(() => JSON.stringify({
      href: location.href, referrer: document.referrer, ancestors: [...(location.ancestorOrigins || [])],
      frame: String(window.frameElement), entries: performance.getEntries().map((e) => e.name),
      nav: typeof navigation === 'object' ? navigation.entries().map((e) => e.url) : [],
    }));
    assert.ok(!seen.includes(wallSecret), 'the wallpaper page\'s secret stays hidden: ' + seen);

    // Its own files it reads; the rest of the application folder not at all.
    assert.equal(await frame.evaluate(() => fetch('data.json').then((r) => r.text())), '{"own":true}');
    const targets = ['config.json', 'library.json', 'taskbar_backup.json', `library/thumbs/${scene.id}.jpg`,
      `library/${photo.id}.png`, `library/${photo.id}.txt`];
    const tokenPrefix = sceneUrl.pathname.split('/').slice(0, 3).join('/');
    const forms = (rel) => {
      const abs = path.join(appData, rel);
      return [`../${rel}`, `../../${rel}`, `../../../../../../../..${abs}`, `%2e%2e/%2e%2e/${rel}`, `..%2f..%2f${rel}`,
        `..%2F..%2F..%2F${rel}`, `%252e%252e/${rel}`, abs, encodeURI(abs), `${tokenPrefix}${abs}`,
        `${tokenPrefix}/..${abs}`, `${tokenPrefix}/..%2f..%2f${rel.replaceAll('/', '%2f')}`, `//${abs}`,
        `/${encodeURIComponent(abs)}`];
    };
    const attempts = targets.flatMap(forms);
    const read = await frame.evaluate((urls) => Promise.all(urls.map((u) =>
      fetch(u).then((r) => r.text().then((body) => ({ u, status: r.status, body })), () => null))), attempts);
    const leaked = read.filter((r) => r && ['LEAK', '"assignments"', `"${photo.id}"`].some((m) => r.body.includes(m)));
    assert.deepEqual(leaked, [], 'the scene reads none of them');

    // The same paths asked for by hand, with any Origin or none: refused, readable at most by the pages.
    const port = Number(sceneUrl.port);
    const pageOrigin = `http://127.0.0.1:${app.pagePort}`;
    const rawPaths = targets.flatMap((rel) => [`${tokenPrefix}/../../${rel}`, `${tokenPrefix}/..%2f..%2f${rel}`,
      `${tokenPrefix}/%2e%2e/%2e%2e/${rel}`, `${tokenPrefix}${path.join(appData, rel)}`, path.join(appData, rel),
      `/s/${path.join(appData, rel)}`]);
    for (const origin of [undefined, 'null', pageOrigin, 'http://evil.example'])
      for (const p of rawPaths) {
        const r = await raw(port, p, origin ? { origin } : {});
        assert.equal(r.status, 403, `${p} with Origin ${origin}: ${r.status} ${r.body}`);
        assert.ok([undefined, pageOrigin].includes(r.headers['access-control-allow-origin']), `${p} with Origin ${origin}`);
      }
    const own = await raw(port, `${tokenPrefix}/data.json`, { origin: 'null' });
    assert.deepEqual([own.status, own.body.toString(), own.headers['access-control-allow-origin']], [200, '{"own":true}', 'null']);
    // A scene that came by the wallpaper page's secret still reads nothing with it.
    const bySecret = await raw(port, `/${wallSecret}${encodeURI(path.join(appData, 'config.json'))}`, { origin: 'null' });
    assert.deepEqual([bySecret.status, bySecret.headers['access-control-allow-origin']], [403, undefined]);
  } finally {
    await Promise.all([page.close(), wall.close()]);
    const r = await app.stop();
    assert.equal(r.code, 0, 'Quillbeam ends cleanly: ' + app.stderr.join(''));
  }
});
