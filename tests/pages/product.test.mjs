// Quillbeam itself on the simulated desktop: it prints the desktop view's address and shows its
// main window in place.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startHost, launchBrowser, openWindowPage, buildDir, together } from './harness.mjs';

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
    for (let i = 0; i < 100 && (await mainOf()).sim.visible; i++) await new Promise((r) => setTimeout(r, 20));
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

test('the icon run ends with its result as exit code, -1 arriving as 255', async () => {
  const root = mkdtempSync(path.join(tmpdir(), 'qb-sim-'));
  const run = spawnSync(path.join(buildDir, 'src/app/quillbeam'), ['--mac-icons-public', 'on'], {
    env: { ...process.env, QB_SIM_ROOT: root },
  });
  assert.equal(run.status, 255);
  const restore = spawnSync(path.join(buildDir, 'src/app/quillbeam'), ['--restore-taskbar'], {
    env: { ...process.env, QB_SIM_ROOT: root },
  });
  assert.equal(restore.status, 0);
  rmSync(root, { recursive: true, force: true });
});
