// The launcher's application ranking in headless Chromium on the page's own module: 500
// installed applications, queries typed a letter at a time, the time each keystroke's ranking
// takes beside the same keystrokes over no applications, and its target (under 1 ms).
// Run with scripts/bench.
import { report } from './machine_load.mjs';
import { startHost, launchBrowser, openWindowPage } from '../tests/pages/harness.mjs';

const APPS = 500;
const ROUNDS = Number(process.env.QB_BENCH_ROUNDS || 200);
const TARGET_MS = 1;
const QUERIES = ['visual studio', 'code', 'ph', 'écl', 'mw', 'adobe acrobat', 'notes', 'zz'];

const browser = await launchBrowser();
const host = await startHost();
try {
  const main = await openWindowPage(browser, host, 'main');
  await main.evaluate(() => window.__SHELL__.core.invoke('open_window', { label: 'spot', page: 'spot.html', width: 780, height: 640 }));
  await main.close();
  const page = await openWindowPage(browser, host, 'spot');
  const r = await page.evaluate(async ([count, rounds, queries]) => {
    const { prepareApps, rankApps, normalise } = await import('./spot/rank.js');
    const vendors = ['Microsoft', 'Adobe', 'Google', 'Mozilla', 'JetBrains', 'Autodesk', 'Éclair', 'Valve', 'Oracle', 'Zoom'];
    const products = ['Word', 'Excel', 'Photoshop', 'Acrobat Reader', 'Chrome', 'Firefox', 'Visual Studio Code', 'Notes',
      'Paint', 'Media Player', 'Steam', 'Terminal', 'PowerShell', 'Calculator', 'Camera', 'Mail', 'Maps', 'Photos',
      'Studio', 'Développeur', 'Sync Center', 'Remote Desktop', 'Task Manager', 'Snipping Tool', 'Sticky Notes'];
    const apps = [];
    for (let i = 0; apps.length < count; i++) {
      const name = `${vendors[i % vendors.length]} ${products[Math.floor(i / vendors.length) % products.length]}${i >= 250 ? ' ' + (2000 + i) : ''}`;
      apps.push({ name, key: 'C:\\Apps\\' + i + '.lnk' });
    }
    // Every keystroke of every query, as the field holds it after that key.
    const strokes = queries.flatMap((q) => [...q].map((_, i) => normalise(q.slice(0, i + 1))));
    const time = (prepared) => {
      let kept = 0;
      for (const q of strokes) kept += rankApps(prepared, q).length;  // warm-up
      const t = performance.now();
      for (let r = 0; r < rounds; r++) for (const q of strokes) kept += rankApps(prepared, q).length;
      return { ms: (performance.now() - t) / (rounds * strokes.length), kept };
    };
    const t0 = performance.now();
    const prepared = prepareApps(apps);
    const prepareMs = performance.now() - t0;
    return { strokes: strokes.length, full: time(prepared), empty: time(prepareApps([])), prepareMs };
  }, [APPS, ROUNDS, QUERIES]);
  const us = (ms) => `${(ms * 1000).toFixed(1)} us`;
  report(`launcher ranking of ${APPS} applications: ${us(r.full.ms)} a keystroke vs ${us(r.empty.ms)} over none ` +
    `(target < ${TARGET_MS} ms; ${r.strokes} keystrokes x ${ROUNDS}; the list prepared once in ${us(r.prepareMs)})`, r.full.ms < TARGET_MS);
} finally {
  await browser.close();
  await host.stop();
}
