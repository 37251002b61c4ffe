// The web shell seen from real pages: calls, events, permissions, assets and hostile input.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { mkdirSync, writeFileSync, symlinkSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { startHost, launchBrowser, openWindowPage, until, together, raw } from './harness.mjs';

let host, browser, main;

before(async () => {
  [host, browser] = await together(startHost(), launchBrowser());
  main = await openWindowPage(browser, host, 'main');
});

after(async () => {
  await browser?.close();
  const r = await host?.stop();
  assert.equal(r.code, 0, 'the host ends cleanly: ' + host.stderr.join(''));
});

const invoke = (page, cmd, args) =>
  page.evaluate(([c, a]) => window.__SHELL__.core.invoke(c, a).then((v) => ({ ok: v }), (e) => ({ err: String(e) })), [cmd, args]);

// A connection that sends `text` and then nothing; `ended` settles when the server ends it.
function idleSocket(port, text = '') {
  const socket = net.connect(port, '127.0.0.1', () => socket.write(text));
  socket.on('error', () => {});
  return {
    socket,
    connected: new Promise((r) => socket.once('connect', r)),
    ended: new Promise((r) => socket.once('close', r)),
  };
}

// Asks for a file and stops reading as soon as the answer begins; gives the status line.
function stalledRequest(port, reqPath, range) {
  return new Promise((resolve, reject) => {
    const s = net.connect(port, '127.0.0.1', () =>
      s.write(`GET ${reqPath} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nRange: ${range}\r\n\r\n`));
    s.once('data', (d) => { s.pause(); resolve({ socket: s, status: Number(String(d).split(' ')[1]) }); });
    s.on('error', reject);
  });
}

const residentBytes = (pid) => Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) * 1024;
const windowSecret = async (h, label) => new URL(await h.windowUrl(label)).pathname.split('/')[2];
const pattern = (n) => { const b = Buffer.alloc(n); for (let i = 0; i < n; i++) b[i] = i % 251; return b; };

test('a call reaches the core with the caller label and comes back', async () => {
  assert.deepEqual(await invoke(main, 'echo', { a: [1, 'é', null] }), { ok: { args: { a: [1, 'é', null] }, label: 'main' } });
  assert.deepEqual(await invoke(main, 'slow', { ms: 30 }), { ok: 30 });
  assert.deepEqual(await invoke(main, 'no_such_command', {}), { err: 'Command no_such_command not found' });

  await invoke(main, 'open_window', { label: 'dock', page: 'dock.html' });
  const dock = await openWindowPage(browser, host, 'dock');
  assert.equal((await invoke(dock, 'echo', {})).ok.label, 'dock');
  await dock.close();
});

test('events go to every window or to one label, only to pages that listen', async () => {
  await invoke(main, 'open_window', { label: 'isla', page: 'isla.html' });
  const isla = await openWindowPage(browser, host, 'isla');
  const listen = (page) =>
    page.evaluate(async () => {
      window.got = [];
      await window.__SHELL__.event.listen('test:ping', (e) => window.got.push(e.payload));
    });
  await listen(main);
  await listen(isla);
  await invoke(main, 'emit_all', { event: 'test:ping', payload: { n: 1 } });
  await invoke(main, 'emit_to', { label: 'isla', event: 'test:ping', payload: { n: 2 } });
  await invoke(main, 'emit_to', { label: 'isla', event: 'test:other', payload: { n: 3 } });
  await invoke(main, 'emit_to_each', { labels: ['isla', 'nobody'], event: 'test:ping', payload: { n: 4 } });
  await isla.waitForFunction(() => window.got.length === 3);
  await invoke(main, 'echo', {});  // events sent before this reply have arrived
  assert.deepEqual(await main.evaluate(() => window.got), [{ n: 1 }]);
  assert.deepEqual(await isla.evaluate(() => window.got), [{ n: 1 }, { n: 2 }, { n: 4 }]);
  await isla.close();
});

test('shell operations follow the permission table', async () => {
  for (const name of ['plugin:updater|check', 'plugin:window|set_ignore_cursor_events', 'plugin:window|set_size',
    'plugin:event|emit', 'plugin:event|emit_to'])
    assert.deepEqual(await invoke(main, name, {}), { err: `Command ${name} not allowed by ACL` });
  assert.deepEqual(await invoke(main, 'plugin:window|is_maximized', {}), { ok: false });
  assert.deepEqual(await main.evaluate(() => window.__SHELL__.updater.check().catch(String)),
    'Command plugin:updater|check not allowed by ACL');

  // A label outside the granted patterns keeps its program commands but no shell operation.
  await invoke(main, 'open_window', { label: 'main2', page: 'index.html' });
  const other = await openWindowPage(browser, host, 'main2');
  assert.equal((await invoke(other, 'echo', {})).ok.label, 'main2');
  assert.deepEqual(await invoke(other, 'plugin:event|listen', { event: 'x' }), { err: 'Command plugin:event|listen not allowed by ACL' });
  await other.close();
  await invoke(main, 'close_window', { label: 'main2' });
});

test('alert and confirm become native boxes answered by the desktop', async () => {
  await main.evaluate(() => { window.alert('hola'); window.answer = window.confirm('¿Seguro?'); });
  let dialogs;
  await until(async () => (dialogs = (await host.api('scene')).dialogs).length === 2, 'both boxes');
  assert.deepEqual(dialogs.map((d) => [d.kind, d.text]), [['message', 'hola'], ['confirm', '¿Seguro?']]);
  await host.api('dialog', { id: dialogs[1].id, answer: true });
  assert.equal(await main.evaluate(() => window.answer), true);
  await host.api('dialog', { id: dialogs[0].id, answer: null });
  assert.deepEqual((await host.api('scene')).dialogs, []);
});

test('the boxes of a page that went away, or whose window closed, are answered as cancelled', async () => {
  const dialogs = async () => (await host.api('scene')).dialogs;
  const ask = (page) => page.evaluate(() => {
    window.alert('¿Sigues ahí?');
    window.confirm('¿Borrar?');
    window.__SHELL__.dialog.open({ title: 'Elige' });
  });
  // The core's own box belongs to no page and stays.
  const own = invoke(main, 'confirm', { text: 'del núcleo' });
  // The control centre may open every kind of box.
  await invoke(main, 'open_window', { label: 'control', page: 'control.html' });
  let page = await openWindowPage(browser, host, 'control');
  await ask(page);
  await until(async () => (await dialogs()).length === 4, 'the page\'s three boxes and the core\'s');
  await page.close();
  await until(async () => (await dialogs()).length === 1, 'the closed page\'s boxes to go');

  page = await openWindowPage(browser, host, 'control');
  await ask(page);
  await until(async () => (await dialogs()).length === 4, 'the new page\'s boxes');
  await invoke(main, 'close_window', { label: 'control' });
  const left = await until(async () => { const d = await dialogs(); return d.length === 1 && d; }, 'the closed window\'s boxes to go');
  assert.equal(left[0].text, 'del núcleo');
  await page.close();
  await host.api('dialog', { id: left[0].id, answer: true });
  assert.deepEqual(await own, { ok: true });
});

test('assets load from the application folder only, with ranges and readable pixels', async () => {
  const roaming = path.dirname(host.appData);
  mkdirSync(path.join(host.appData, 'library', 'thumbs'), { recursive: true });
  mkdirSync(path.join(roaming, 'com.corvantix.tovask-other'), { recursive: true });
  // A 2x1 PNG: one red, one blue pixel.
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAAEElEQVR4nGP4z8DAwMDAAAAM/wH/ukJ6WQAAAABJRU5ErkJggg==', 'base64');
  const inside = path.join(host.appData, 'library', 'thumbs', 'a.png');
  writeFileSync(inside, png);
  writeFileSync(path.join(roaming, 'com.corvantix.tovask-other', 'a.png'), png);
  writeFileSync(path.join(roaming, 'secret.txt'), 'secret');
  symlinkSync(path.join(roaming, 'secret.txt'), path.join(host.appData, 'out.txt'));
  const video = Buffer.alloc(4096, 0);
  for (let i = 0; i < video.length; i++) video[i] = i % 251;
  writeFileSync(path.join(host.appData, 'library', 'v.mp4'), video);

  const pixel = await main.evaluate(async (p) => {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.src = window.__SHELL__.path.convertFileSrc(p);
    await img.decode();
    const c = document.createElement('canvas');
    c.width = 2; c.height = 1;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return Array.from(g.getImageData(0, 0, 2, 1).data);
  }, inside);
  assert.equal(pixel.length, 8);

  const status = (p) => main.evaluate((u) => fetch(u).then((r) => r.status, () => 0), p);
  const url = (p) => main.evaluate((x) => window.__SHELL__.path.convertFileSrc(x), p);
  assert.equal(await status(await url(inside)), 200);
  assert.equal(await status(await url(path.join(roaming, 'com.corvantix.tovask-other', 'a.png'))), 403);
  assert.equal(await status(await url(path.join(host.appData, 'out.txt'))), 403);
  assert.equal(await status(await url(path.join(host.appData, 'library', 'missing.png'))), 403);

  const base = new URL(await url(inside));
  const secretPrefix = base.pathname.split('/').slice(0, 2).join('/');
  const port = Number(base.port);
  assert.equal((await raw(port, `${secretPrefix}${host.appData}/library/../../secret.txt`)).status, 403);
  assert.equal((await raw(port, `${secretPrefix}${encodeURI(inside)}%00.png`)).status, 403);
  assert.equal((await raw(port, `/0000/${encodeURI(inside)}`)).status, 403, 'without the window secret');

  const v = path.join(host.appData, 'library', 'v.mp4');
  const ranged = await raw(port, `${secretPrefix}${encodeURI(v)}`, { range: 'bytes=100-199' });
  assert.equal(ranged.status, 206);
  assert.equal(ranged.headers['content-range'], 'bytes 100-199/4096');
  assert.deepEqual(ranged.body, video.subarray(100, 200));
  assert.equal((await raw(port, `${secretPrefix}${encodeURI(v)}`, { range: 'bytes=5000-' })).status, 416);
});

test('requests without the secret, or from a foreign Host or Origin, are refused', async () => {
  const mainUrl = new URL(await host.windowUrl('main'));
  const port = Number(mainUrl.port);
  assert.equal((await raw(port, mainUrl.pathname)).status, 200);
  assert.equal((await raw(port, '/w/not-a-secret/index.html')).status, 403);
  assert.equal((await raw(port, '/index.html')).status, 404);
  assert.equal((await raw(port, mainUrl.pathname, { origin: 'http://evil.example' })).status, 403);
  assert.equal((await raw(port, mainUrl.pathname, { host: 'evil.example' })).status, 403);
  assert.equal((await raw(port, '/')).status, 403, 'the desktop view needs its token');
});

test('a page the shell did not serve is refused every call', async () => {
  const mainUrl = await host.windowUrl('main');
  const ipc = mainUrl.replace('http:', 'ws:').replace(/\/index\.html$/, '/~ipc');
  const foreign = http.createServer((req, res) => {
    res.setHeader('content-type', 'text/html');
    res.end('<!doctype html><title>x</title>');
  });
  await new Promise((r) => foreign.listen(0, '127.0.0.1', r));
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${foreign.address().port}/`);
  const result = await page.evaluate(async ([ipcUrl, pageUrl]) => {
    const ws = await new Promise((resolve) => {
      const s = new WebSocket(ipcUrl);
      s.onopen = () => resolve('open');
      s.onerror = () => resolve('refused');
    });
    const read = await fetch(pageUrl).then((r) => r.status, () => 'blocked');
    return { ws, read, shell: typeof window.__SHELL__ };
  }, [ipc, mainUrl]);
  assert.deepEqual(result, { ws: 'refused', read: 'blocked', shell: 'undefined' });
  await page.close();
  foreign.close();
});

test('bad input gets a clear answer and never takes the shell down', async () => {
  const mainUrl = await host.windowUrl('main');
  const ipc = mainUrl.replace('http:', 'ws:').replace(/\/index\.html$/, '/~ipc');
  const out = await main.evaluate(async (u) => {
    const open = () => new Promise((resolve) => { const s = new WebSocket(u); s.onopen = () => resolve(s); });
    const next = (s) => new Promise((resolve) => { s.onmessage = (m) => resolve(JSON.parse(m.data)); });
    const s = await open();
    const answers = [];
    // A value nested 100,000 deep is about 200 KB, far under the size limit.
    const deep = '{"t":"call","id":10,"cmd":"echo","args":{"a":' + '['.repeat(100000) + ']'.repeat(100000) + '}}';
    for (const frame of ['not json', '[1,2]', '{"t":"call","cmd":"echo"}', '{"t":"call","id":7}',
      '{"t":"call","id":8,"cmd":"echo","args":[1]}', '{"t":"call","id":9,"cmd":"nope","args":{}}', deep,
      '{"t":5,"id":11,"cmd":"echo"}']) {
      const p = next(s);
      s.send(frame);
      answers.push(await p);
    }
    // A flood: every call is answered, by its result or by a refusal.
    let answered = 0, refused = 0;
    await new Promise((resolve) => {
      s.onmessage = (m) => {
        const f = JSON.parse(m.data);
        answered++;
        if (!f.ok) refused++;
        if (answered === 3000) resolve();
      };
      for (let i = 0; i < 3000; i++) s.send(JSON.stringify({ t: 'call', id: 100 + i, cmd: 'echo', args: { i } }));
    });
    // An oversized message is answered as too big, and the connection stays.
    const big = next(s);
    s.send(JSON.stringify({ t: 'call', id: 5, cmd: 'echo', args: { x: 'x'.repeat(9 * 1024 * 1024) } }));
    const tooBig = await big;
    const after = next(s);
    s.send('{"t":"call","id":6,"cmd":"echo","args":{}}');
    const still = await after;
    return { answers, answered, refused, tooBig, still: still.ok };
  }, ipc);
  assert.equal(out.answers[0].t, 'error');
  assert.match(out.answers[0].error, /malformed/);
  assert.match(out.answers[1].error, /malformed/);
  assert.match(out.answers[2].error, /whole-number id/);
  assert.deepEqual([out.answers[3].id, out.answers[3].ok], [7, false]);
  assert.match(out.answers[4].error, /arguments must be an object/);
  assert.equal(out.answers[5].error, 'Command nope not found');
  assert.deepEqual(out.answers[6], { t: 'error', error: 'malformed message: nested more than 127 levels deep' });
  assert.deepEqual(out.answers[7], { t: 'reply', id: 11, ok: false, error: 'malformed message: unknown kind' });
  assert.equal(out.answered, 3000);
  assert.deepEqual(out.tooBig, { t: 'reply', id: 5, ok: false, error: 'the message is too big (over 8 MiB)' });
  assert.equal(out.still, true);
  assert.equal(await main.evaluate(() => window.__SHELL__.core.invoke('echo', { x: 'y'.repeat(9 << 20) }).catch(String)),
    'the message is too big (over 8 MiB)');
  // The shell and the page's own connection still work.
  assert.deepEqual(await invoke(main, 'echo', { after: true }), { ok: { args: { after: true }, label: 'main' } });
});

test('ranged requests that are never read hold little memory and only their own window\'s places', async () => {
  await invoke(main, 'open_window', { label: 'isla2', page: 'isla.html' });
  const [mainSecret, otherSecret] = [await windowSecret(host, 'main'), await windowSecret(host, 'isla2')];
  const big = path.join(host.appData, 'big.mp4');
  const bytes = pattern(24 << 20);
  writeFileSync(big, bytes);
  const url = (secret) => `/${secret}${encodeURI(big)}`;

  // Whole files and open-ended ranges arrive intact, the range in a piece of 8 MiB.
  assert.deepEqual((await raw(host.assetPort, url(mainSecret))).body, bytes);
  const open = await raw(host.assetPort, url(mainSecret), { range: 'bytes=1000-' });
  assert.equal(open.headers['content-range'], `bytes 1000-${1000 + (8 << 20) - 1}/${bytes.length}`);
  assert.deepEqual(open.body, bytes.subarray(1000, 1000 + (8 << 20)));

  const before = residentBytes(host.child.pid);
  const stalled = [];
  for (let i = 0; i < 24; i++) stalled.push(await stalledRequest(host.assetPort, url(mainSecret), `bytes=${i * 4096}-`));
  const grown = residentBytes(host.child.pid) - before;
  assert.ok(grown < 48 << 20, `the stalled answers hold ${grown >> 20} MiB`);
  assert.deepEqual(stalled.map((s) => s.status), [...Array(16).fill(206), ...Array(8).fill(503)]);
  // Other windows, and other pages, are served meanwhile.
  assert.deepEqual((await raw(host.assetPort, url(otherSecret), { range: 'bytes=0-99' })).body, bytes.subarray(0, 100));
  assert.deepEqual(await invoke(main, 'echo', {}), { ok: { args: {}, label: 'main' } });

  for (const s of stalled) s.socket.destroy();
  await until(async () => (await raw(host.assetPort, url(mainSecret), { range: 'bytes=0-9' })).status === 206,
    'the window\'s places to come back');
  await invoke(main, 'close_window', { label: 'isla2' });
});

test('connections that show no secret are closed soon and never crowd out the pages', async () => {
  const flood = await startHost({ args: ['--max-unadmitted', '8', '--unadmitted-idle-ms', '300'] });
  try {
    const pagePath = new URL(await flood.windowUrl('main')).pathname;
    const secret = await windowSecret(flood, 'main');
    const file = path.join(flood.appData, 'a.txt');
    writeFileSync(file, 'asset');
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    assert.equal((await raw(flood.pagePort, pagePath, {}, agent)).status, 200);

    // Silent connections, and ones that start a request and never finish it, on both origins.
    const sockets = [];
    for (let i = 0; i < 24; i++)
      for (const port of [flood.pagePort, flood.assetPort])
        sockets.push(idleSocket(port, i % 2 ? `GET /w/${secret}/index.html HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n` : ''));
    await Promise.all(sockets.map((s) => s.connected));
    assert.equal((await raw(flood.pagePort, pagePath)).status, 200);
    assert.equal((await raw(flood.assetPort, `/${secret}${encodeURI(file)}`)).body.toString(), 'asset');
    let open = sockets.length;
    for (const s of sockets) s.ended.then(() => open--);
    await until(() => open === 0, 'the server to close every idle connection');

    // A connection that showed its secret was left open.
    const again = await raw(flood.pagePort, pagePath, {}, agent);
    assert.deepEqual([again.status, again.reused], [200, true]);
    agent.destroy();
  } finally {
    assert.equal((await flood.stop()).code, 0);
  }
});

test('both servers accept again once a flood has used up the process\'s descriptors', async () => {
  const flood = await startHost({ args: ['--max-unadmitted', '1000'], launcher: ['sh', '-c', 'ulimit -Sn 128; exec "$0" "$@"'] });
  try {
    const pagePath = new URL(await flood.windowUrl('main')).pathname;
    const secret = await windowSecret(flood, 'main');
    const file = path.join(flood.appData, 'a.txt');
    writeFileSync(file, 'asset');
    const sockets = [];
    for (let i = 0; i < 100; i++) sockets.push(idleSocket(flood.pagePort), idleSocket(flood.assetPort));
    await Promise.all(sockets.map((s) => s.connected));
    await until(() => readdirSync(`/proc/${flood.child.pid}/fd`).length >= 127, 'the descriptors to run out');
    for (const s of sockets) s.socket.destroy();
    assert.equal((await raw(flood.pagePort, pagePath)).status, 200);
    assert.equal((await raw(flood.assetPort, `/${secret}${encodeURI(file)}`)).body.toString(), 'asset');
  } finally {
    assert.equal((await flood.stop()).code, 0);
  }
});

test("wrongly typed arguments of the shell's own operations get the dispatcher's argument errors", async () => {
  const stderr = host.stderr.length;
  // The reply, or the dialog that opened instead of a refusal.
  const answer = async (cmd, args) => {
    let reply;
    invoke(main, cmd, args).then((r) => { reply = r; });
    const dialogs = await until(async () => reply || (await host.api('scene')).dialogs.length > 0 && (await host.api('scene')).dialogs,
      'a reply or a dialog');
    return reply || { dialogs };
  };
  const open = 'plugin:dialog|open';
  const five = 'integer `5`';
  for (const [cmd, args, key, found = five, expected = 'a string'] of [['plugin:path|basename', { path: 5 }, 'path'],
    ['plugin:event|listen', { event: 5 }, 'event'], ['plugin:dialog|message', { title: 5 }, 'title'],
    [open, { filters: [{ name: 5 }] }, 'name'], [open, { filters: [5] }, 'filters', five, 'a map'],
    [open, { filters: [{ name: 'x', extensions: ['mp4'] }, 'x'] }, 'filters', 'string "x"', 'a map'],
    [open, { filters: 5 }, 'filters', five, 'a sequence'], [open, { filters: [{ name: 'x', extensions: 5 }] }, 'extensions', five, 'a sequence'],
    ['plugin:event|unlisten', { event: 5 }, 'event'], ['plugin:window|title', { label: 5 }, 'label']])
    assert.deepEqual(await answer(cmd, args),
      { err: `invalid args \`${key}\` for command \`${cmd}\`: invalid type: ${found}, expected ${expected}` }, JSON.stringify(args));
  assert.deepEqual((await host.api('scene')).dialogs, [], 'no dialog opened for any of them');
  // Nothing was reported as a crash.
  assert.equal(host.stderr.slice(stderr).join(''), '');
});
