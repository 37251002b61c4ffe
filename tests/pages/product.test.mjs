// Quillbeam itself on the simulated desktop: it prints the desktop view's address and shows its
// main window in place.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startHost, launchBrowser, openWindowPage } from './harness.mjs';

test('Quillbeam starts with its main window centred on the primary monitor', async () => {
  const app = await startHost({ product: true });
  const browser = await launchBrowser();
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
