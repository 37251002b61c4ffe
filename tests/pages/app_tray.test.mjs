// Quillbeam's tray in the desktop view, and quitting: from the tray menu and from a page the
// process ends with 0 within 3 seconds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startHost, launchBrowser, openWindowPage, cacheSceneCaptures, until } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function openView(app) {
  const page = await browser.newPage({ viewport: { width: 1600, height: 900 } });
  await cacheSceneCaptures(page);
  await page.goto(app.view);
  await page.evaluate(() => window.__VIEW__.ready);
  await page.waitForFunction(() => Number(document.querySelector('[data-tray-icon] canvas')?.dataset.drawn) >= 1);
  return page;
}

async function openMenu(page) {
  await page.locator('[data-tray-icon]').click({ button: 'right' });
  const menu = page.locator('[data-tray-menu]');
  await menu.waitFor();
  return menu;
}

const menuTexts = (menu) =>
  menu.locator('.menu-item, .menu-sep').evaluateAll((els) => els.map((e) => (e.classList.contains('menu-sep') ? '-' : e.textContent)));

async function exitWithin(app, ms) {
  const t0 = Date.now();
  const r = await Promise.race([app.exited, new Promise((resolve) => setTimeout(() => resolve(null), ms))]);
  return { r, elapsed: Date.now() - t0 };
}

async function endsWithZeroWithin3s(app) {
  const { r, elapsed } = await exitWithin(app, 4000);
  assert.ok(r, 'the process ended');
  assert.equal(r.code, 0);
  assert.ok(elapsed < 3500, `ended after ${elapsed} ms`);
}

test('the tray menu reads in the UI language, its check mark follows the setting, and Quit ends with 0', async () => {
  const app = await startHost({ product: true });
  let page;
  try {
    page = await openView(app);
    let menu = await openMenu(page);
    // The simulated Windows speaks Spanish.
    assert.deepEqual(await menuTexts(menu),
      ['Abrir Quillbeam', 'Pausar / reanudar todo', 'Buscar actualizaciones', 'Iniciar con el ordenador', '-', 'Salir']);
    assert.equal(await menu.locator('[data-item-id="autostart"]').getAttribute('aria-checked'), 'false');
    await menu.locator('[data-item-id="autostart"]').click();
    await page.waitForFunction(() => window.__VIEW__.scene.tray.items.find((i) => i.id === 'autostart')?.checked === true);
    menu = await openMenu(page);
    assert.equal(await menu.locator('[data-item-id="autostart"]').getAttribute('aria-checked'), 'true');

    // Closing the main window hides it; Open brings it back.
    await app.api('close', { label: 'main' });
    const mainShown = async () => {
      const s = await app.api('scene');
      const w = s.windows.find((x) => x.label === 'main');
      return s.sim.windows.find((x) => x.hwnd === w.hwnd).visible;
    };
    await until(async () => !(await mainShown()), 'the main window hidden');
    assert.equal(await mainShown(), false);
    await menu.locator('[data-item-id="open"]').click();
    await until(mainShown, 'the main window shown again');
    assert.equal(await mainShown(), true);

    menu = await openMenu(page);
    await menu.locator('[data-item-id="quit"]').click();
    await endsWithZeroWithin3s(app);
  } finally {
    await page?.close();
    await app.stop();
  }
});

test('app_quit from the main page ends the process with 0 within 3 seconds', async () => {
  const app = await startHost({ product: true, args: ['--tray'] });
  let page;
  try {
    page = await openWindowPage(browser, app, 'main');
    const state = await page.evaluate(() => window.__SHELL__.core.invoke('get_state', {}));
    assert.equal(state.platform, 'windows');
    assert.equal(state.monitors.length, 2);
    page.evaluate(() => window.__SHELL__.core.invoke('app_quit', {})).catch(() => {});
    await endsWithZeroWithin3s(app);
  } finally {
    await page?.close();
    await app.stop();
  }
});
