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
    // The view stops answering once the exit is under way, and the stop signals are then the
    // system's own again.
    const ended = () => app.child.exitCode !== null || app.child.signalCode !== null;
    await until(async () => ended() || (await app.api('scene').then(() => false, () => true)), 'the exit under way');
    if (!ended()) app.child.kill('SIGTERM');
    const { r, elapsed } = await exitWithin(app, 1500);
    assert.ok(r, 'the process ended');
    assert.ok(elapsed < 1000, `ended ${elapsed} ms after the signal`);
  } finally {
    await browser.close();
    if (app.child.exitCode === null && app.child.signalCode === null) app.child.kill('SIGKILL');
    await app.stop();
  }
});
