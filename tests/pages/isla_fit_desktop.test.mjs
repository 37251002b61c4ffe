// The island's texts as a person reads them in the desktop view, in Spanish, English and French:
// the converter wheel's labels and hints for a photo and a video, and the main window's test alert,
// each whole inside the pill.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { cutTexts } from './text_fit.mjs';

let d, desk;
before(async () => {
  d = await startDesktop();
  desk = path.join(d.app.root, 'Users/alex/Desktop');
  mkdirSync(desk, { recursive: true });
  writeFileSync(path.join(desk, 'foto.png'), 'png');
  writeFileSync(path.join(desk, 'clip.mp4'), 'mp4');
  await d.view.waitForSelector('iframe[data-label="isla"]');
});
after(async () => { await d?.stop(); });

const LANGS = ['es', 'en', 'fr'];
const islaFrame = () => d.frameOf('isla');
const modeIs = async (mode) => {
  const f = await islaFrame();
  await until(() => f.evaluate((m) => window.QuillbeamIsla?.state().mode === m, mode), 'the island in ' + mode);
};
async function setLang(lang) {
  await d.invokeMain('set_lang', { lang });
  for (const label of ['isla', 'main']) {
    const f = await d.frameOf(label);
    await until(() => f.evaluate((l) => window.I18N.lang === l, lang), `${label} in ${lang}`);
  }
}
const shot = async (name) => {
  if (!process.env.QB_SHOTS_DIR) return;
  const f = await islaFrame();
  await f.evaluate(() => Promise.all(document.getAnimations().filter((a) => a.effect?.getTiming().iterations !== Infinity).map((a) => a.finished)));
  const clip = await d.view.evaluate(() => {
    const r = document.querySelector('iframe[data-label="isla"]').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  await d.view.screenshot({ path: path.join(process.env.QB_SHOTS_DIR, name + '.png'), clip });
};

test('the converter wheel shows every format\'s label and hint whole', async () => {
  const faults = [];
  for (const lang of LANGS) {
    await setLang(lang);
    for (const file of ['foto.png', 'clip.mp4']) {
      await d.invokeMain('isla_convert_files', { paths: [path.join(desk, file)] });
      await modeIs('ring');
      const f = await islaFrame();
      assert.equal(await f.locator('.conv-fmt').count(), 6);
      for (const fault of await cutTexts(f, '.conv-ring')) faults.push(`${lang} ${file} ${fault}`);
      await shot(`isla-ring-${file}-${lang}`);
      const close = await d.view.evaluate(() => {
        const fr = document.querySelector('iframe[data-label="isla"]');
        const r = fr.contentDocument.querySelector('.conv-close').getBoundingClientRect();
        const o = fr.getBoundingClientRect();
        return window.__VIEW__.toScreen(o.left + r.left + r.width / 2, o.top + r.top + r.height / 2);
      });
      await d.moveTo(close.x, close.y);
      await d.cursorAt(close.x, close.y);
      await until(() => d.takesMouse('isla'), 'the island taking the mouse');
      await d.view.mouse.down();
      await d.view.mouse.up();
      await modeIs('expanded');
      await d.moveTo(1400, 700, 12);
      await modeIs('compact');
    }
  }
  assert.deepEqual(faults, []);
});

test('the main window\'s test alert reads whole on the island', async () => {
  const faults = [];
  await d.control('activate', { hwnd: (await d.simWindow('main')).hwnd });
  const main = await d.frameOf('main');
  await main.locator('.nav-btn[data-view="isla"]').click();
  for (const lang of LANGS) {
    await setLang(lang);
    await main.locator('#btn-alert').click();
    await modeIs('alert');
    const f = await islaFrame();
    // Once the pill has grown to the alert's size.
    await until(() => f.evaluate(() => {
      const clip = document.getElementById('clip').getBoundingClientRect();
      const layer = document.getElementById('layer-alert').getBoundingClientRect();
      return Math.abs(clip.width - layer.width) < 1 && Math.abs(clip.height - layer.height) < 1;
    }), 'the pill at the alert\'s size');
    for (const fault of await cutTexts(f, '#layer-alert')) faults.push(`${lang} ${fault}`);
    await shot(`isla-alert-${lang}`);
    await modeIs('compact');
  }
  assert.deepEqual(faults, []);
});
