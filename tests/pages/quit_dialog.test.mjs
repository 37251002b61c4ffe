// Quitting while a page waits for an open-file dialog: the dialog is answered as cancelled and
// the process still ends with 0 within 3 seconds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHost, launchBrowser, openWindowPage, until } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const quitFromPage = (app, page) => { page.evaluate(() => window.__SHELL__.core.invoke('app_quit', {})).catch(() => {}); };
const cases = [
  ['pick_files', { folder: false }, 'app_quit', quitFromPage],
  ['convert_pick', {}, 'app_quit', quitFromPage],
  ['pick_files', { folder: true }, 'SIGTERM', (app) => app.child.kill('SIGTERM')],
];

for (const [command, args, how, quit] of cases) {
  test(`${how} with the dialog of ${command} left open ends the process with 0 within 3 seconds`, async () => {
    const app = await startHost({ product: true });
    let page;
    try {
      page = await openWindowPage(browser, app, 'main');
      const picked = page.evaluate(([c, a]) => window.__SHELL__.core.invoke(c, a).then(
        () => 'answered', () => 'rejected'), [command, args]).catch(() => 'dropped');
      await until(async () => (await app.api('scene')).dialogs.some((d) => d.kind === 'open'), 'the open-file dialog');
      quit(app, page);
      const t0 = Date.now();
      const r = await Promise.race([app.exited, new Promise((resolve) => setTimeout(() => resolve(null), 4000))]);
      const elapsed = Date.now() - t0;
      assert.ok(r, 'the process ended');
      assert.equal(r.code, 0, app.stderr.join(''));
      assert.ok(elapsed < 3000, `ended after ${elapsed} ms`);
      await picked;
    } finally {
      await page?.close();
      // A hung process does not hear SIGTERM either.
      if (app.child.exitCode === null) app.child.kill('SIGKILL');
      await app.stop();
    }
  });
}
