// SIGTERM ends Quillbeam on the simulated desktop, also when it comes while the exit is already
// under way and something still holds it up.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startHost, launchBrowser, openWindowPage, until, together } from './harness.mjs';

async function exitWithin(app, ms) {
  const t0 = Date.now();
  const r = await Promise.race([app.exited, new Promise((resolve) => setTimeout(() => resolve(null), ms))]);
  return { r, elapsed: Date.now() - t0 };
}

test('a SIGTERM while the exit waits on an open dialog ends the process at once', async () => {
  const [app, browser] = await together(startHost({ product: true }), launchBrowser());
  try {
    const page = await openWindowPage(browser, app, 'main');
    page.evaluate(() => window.__SHELL__.core.invoke('pick_files', { folder: false })).catch(() => {});
    await until(async () => (await app.api('scene')).dialogs.length > 0, 'the open-file dialog');
    page.evaluate(() => window.__SHELL__.core.invoke('app_quit', {})).catch(() => {});
    await new Promise((r) => setTimeout(r, 300));
    if (app.child.exitCode === null && app.child.signalCode === null) app.child.kill('SIGTERM');
    const { r, elapsed } = await exitWithin(app, 1500);
    assert.ok(r, 'the process ended');
    assert.ok(elapsed < 1000, `ended ${elapsed} ms after the signal`);
  } finally {
    await browser.close();
    if (app.child.exitCode === null && app.child.signalCode === null) app.child.kill('SIGKILL');
    await app.stop();
  }
});
