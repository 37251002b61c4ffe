// Quillbeam itself on the simulated desktop: it prints the desktop view's address and shows its
// main window in place.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startHost, launchBrowser, openWindowPage, buildDir, together, until } from './harness.mjs';

test('Quillbeam starts with its main window centred on the primary monitor', async () => {
  const [app, browser] = await together(startHost({ product: true }), launchBrowser());
  try {
    assert.match(app.view, /^http:\/\/127\.0\.0\.1:\d+\/\?k=[0-9a-f]{32}$/);
    const scene = await app.api('scene');
    const main = scene.windows.find((w) => w.label === 'main');
    assert.ok(main, 'the main window exists');
    const sim = scene.sim.windows.find((w) => w.hwnd === main.hwnd);
    assert.deepEqual(sim.rect, { left: 360, top: 150, right: 1560, bottom: 930 });
    assert.equal(sim.title, 'Dravo OS Quillbeam');
    assert.equal(sim.visible, true);

    const view = await browser.newPage();
    await view.goto(app.view);
    assert.equal(await view.title(), 'Quillbeam desktop');

    const page = await openWindowPage(browser, app, 'main');
    assert.equal(await page.evaluate(() => window.__SHELL__.label), 'main');
    assert.equal(await page.evaluate(() => document.querySelector('h1')?.textContent), 'Quillbeam');
  } finally {
    await browser.close();
    assert.equal((await app.stop()).code, 0);
  }
});

test('a second copy brings the first one forward and ends without building anything', async () => {
  const app = await startHost({ product: true });
  try {
    const mainOf = async () => {
      const scene = await app.api('scene');
      const w = scene.windows.find((x) => x.label === 'main');
      return { sim: scene.sim.windows.find((x) => x.hwnd === w.hwnd), foreground: scene.sim.foreground };
    };
    await app.api('close', { label: 'main' });  // closing only hides it
    await until(async () => !(await mainOf()).sim.visible, 'the main window hidden');
    assert.equal((await mainOf()).sim.visible, false);

    const second = spawn(path.join(buildDir, 'src/app/quillbeam'), [], {
      env: { ...process.env, QB_SIM_ROOT: app.root, QB_PAGE_PORT: '0', QB_ASSET_PORT: '0' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    second.stdout.on('data', (d) => { out += d; });
    const code = await new Promise((resolve) => second.on('exit', resolve));
    assert.equal(code, 0);
    assert.equal(out, '', 'the second copy prints no address: it built no shell');
    const now = await mainOf();
    assert.equal(now.sim.visible, true);
    assert.equal(now.foreground, now.sim.hwnd);
  } finally {
    await app.stop();
  }
});

test('the icon run without administrator rights ends with -1 at once: its store cannot be closed to other users', async () => {
  const root = mkdtempSync(path.join(tmpdir(), 'qb-sim-'));
  const run = spawnSync(path.join(buildDir, 'src/app/quillbeam'), ['--mac-icons-public', 'on'], {
    env: { ...process.env, QB_SIM_ROOT: root },
  });
  assert.equal(run.status, 255, 'the exit code -1, as Linux hands it on');
  assert.equal(String(run.stdout) + String(run.stderr), '');
  const restore = spawnSync(path.join(buildDir, 'src/app/quillbeam'), ['--restore-taskbar'], {
    env: { ...process.env, QB_SIM_ROOT: root },
  });
  assert.equal(restore.status, 0);
  rmSync(root, { recursive: true, force: true });
});

test('a port in use ends the start with 101 and names the port', async () => {
  const busy = net.createServer();
  await new Promise((r) => busy.listen(0, '127.0.0.1', r));
  const port = String(busy.address().port);
  try {
    for (const taken of ['QB_PAGE_PORT', 'QB_ASSET_PORT']) {
      const root = mkdtempSync(path.join(tmpdir(), 'qb-sim-'));
      const run = spawnSync(path.join(buildDir, 'src/app/quillbeam'), [], {
        env: { ...process.env, QB_SIM_ROOT: root, QB_PAGE_PORT: '0', QB_ASSET_PORT: '0', [taken]: port },
      });
      rmSync(root, { recursive: true, force: true });
      assert.equal(run.status, 101, `${taken}: ${run.stderr}`);
      assert.match(String(run.stderr), new RegExp(`cannot listen on 127\\.0\\.0\\.1:${port}`), taken);
    }
  } finally {
    busy.close();
  }
});

test('a stop asked for the moment the address is out ends Quillbeam cleanly', async () => {
  // Whoever reads the address may ask for the stop at once; several times over, as the window
  // of a stop that comes too early is a short one.
  for (let i = 0; i < 6; i++) {
    const app = await startHost({ product: true });
    assert.deepEqual(await app.stop(), { code: 0, signal: null }, app.stderr.join(''));
  }
});

test('Quillbeam starts with the most open files the system lets it have', async () => {
  const app = await startHost({ product: true, launcher: ['sh', '-c', 'ulimit -Sn 256; exec "$0" "$@"'] });
  try {
    const [soft, hard] = /Max open files\s+(\d+)\s+(\d+)/.exec(readFileSync(`/proc/${app.child.pid}/limits`, 'utf8')).slice(1);
    assert.equal(soft, hard);
  } finally {
    assert.equal((await app.stop()).code, 0);
  }
});

test('scripts/run opens the desktop view through a page only its user can read, never by its address', async () => {
  const app = await startHost({ product: true });
  const work = mkdtempSync(path.join(tmpdir(), 'qb-open-view-'));
  const browser = await launchBrowser();
  try {
    // A chromium that records what it was started with, as `ps` would show it to every user.
    const bin = path.join(work, 'bin');
    mkdirSync(bin);
    const argvFile = path.join(work, 'argv');
    writeFileSync(path.join(bin, 'chromium'), `#!/bin/sh\nprintf '%s\\n' "$@" > '${argvFile}.part' && mv '${argvFile}.part' '${argvFile}'\n`, { mode: 0o755 });
    const env = { ...process.env, PATH: `${bin}:${process.env.PATH}`, DISPLAY: ':99', TMPDIR: work };
    delete env.XDG_RUNTIME_DIR;
    delete env.WAYLAND_DISPLAY;
    const script = spawn(path.join(import.meta.dirname, '../../scripts/open-view'), [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    script.stdout.on('data', (d) => { out += d; });
    const ended = new Promise((resolve) => script.on('exit', resolve));
    const lines = `starting\n${app.view}\nready\n`;
    script.stdin.write(lines);
    await until(() => existsSync(argvFile) && out === lines, 'the browser started and every line passed on');
    assert.equal(out, lines, 'every line passes through unchanged, the address line included');

    const argv = readFileSync(argvFile, 'utf8').trim().split('\n');
    assert.ok(!argv.some((a) => a.includes(app.token)), `no argument holds the token: ${argv}`);
    const page = argv.at(-1);
    assert.match(page, /^file:\/\//);
    const file = new URL(page).pathname;
    assert.equal(statSync(file).mode & 0o777, 0o600);
    assert.equal(statSync(path.dirname(file)).mode & 0o777, 0o700);

    // The page leads to the desktop view; the printed address still opens it afterwards.
    const view = await browser.newPage();
    await view.goto(page);
    await view.waitForURL(app.view);
    assert.equal(await view.title(), 'Quillbeam desktop');
    const again = await browser.newPage();
    await again.goto(app.view);
    assert.equal(await again.title(), 'Quillbeam desktop');

    script.stdin.end();
    assert.equal(await ended, 0);
    assert.equal(existsSync(path.dirname(file)), false, 'the page goes when Quillbeam ends');
  } finally {
    await browser.close();
    rmSync(work, { recursive: true, force: true });
    await app.stop();
  }
});
