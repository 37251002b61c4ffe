// The page text system: the dictionary itself, translation of texts and of the page's fixed
// texts, and following the core's language, on the test host's windows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { startHost, launchBrowser, openWindowPage, together } from './harness.mjs';

const source = readFileSync(path.resolve(import.meta.dirname, '../../ui/i18n.js'), 'utf8');
const entries = vm.runInNewContext(source.slice(source.indexOf('const ENTRIES = [') + 'const ENTRIES = '.length, source.indexOf('\n];') + 3));

test('every entry has an English and a French text that keep its placeholders, markup and edge blanks', () => {
  assert.ok(entries.length >= 553, `${entries.length} entries`);
  assert.equal(new Set(entries.map((e) => e[0])).size, entries.length, 'each key stands once');
  const holes = (t) => [...t.matchAll(/\{[A-Za-z0-9_]+\}/g)].map((m) => m[0]).sort().join();
  const tags = (t) => [...t.matchAll(/<\/?[a-z]+>/g)].map((m) => m[0]).join();
  const edges = (t) => [t.match(/^\s*/)[0], t.match(/\s*$/)[0]].join('|');
  for (const e of entries) {
    assert.equal(e.length, 3, e[0]);
    for (const t of e.slice(1)) {
      assert.ok(typeof t === 'string' && t.trim() !== '', `${e[0]}: empty translation`);
      assert.equal(holes(t), holes(e[0]), `${e[0]} -> ${t}: placeholders`);
      assert.equal(tags(t), tags(e[0]), `${e[0]} -> ${t}: markup`);
      assert.equal(edges(t), edges(e[0]), `${e[0]} -> ${t}: leading and trailing blanks`);
    }
    assert.doesNotMatch(e[2].replace(/https?:\/\/\S+/g, ''), /[^\s\u00a0][?!:](\s|$)/u, `${e[0]} -> ${e[2]}: French blank before ? ! :`);
  }
});

test('every text the main window builds or shows is a dictionary key, character for character', () => {
  const keys = new Set(entries.map((e) => e[0]));
  const ui = (f) => readFileSync(path.resolve(import.meta.dirname, '../../ui', f), 'utf8');
  // The page's own modules and the shared ones it imports.
  const sources = ['app.js', ...['main', 'lib'].flatMap((d) => readdirSync(path.resolve(import.meta.dirname, '../../ui', d)).map((f) => `${d}/${f}`))];
  // Texts the page adds itself with extend.
  const app = sources.map(ui).join('\n');
  const extended = [...app.slice(app.indexOf('I18N.extend(['), app.indexOf(']);', app.indexOf('I18N.extend(['))).matchAll(/^\s*\['([^']+)',/gm)].map((m) => m[1]);
  for (const k of extended) keys.add(k);
  const unknown = [];
  for (const f of sources) {
    for (const m of ui(f).matchAll(/\btr\(\s*'((?:[^'\\]|\\.)*)'/g)) if (!keys.has(m[1])) unknown.push(`${f}: ${m[1]}`);
  }
  // The tables of kinds, reasons, sides and statuses, and the texts kept in constants.
  const block = (text, start) => text.slice(text.indexOf(start), text.indexOf('};', text.indexOf(start)));
  const mac = ui('main/island_panels.js');
  const tables = [
    ...[...block(app, 'const KIND = {').matchAll(/label: '([^']+)'/g)].map((m) => m[1]),
    ...[...block(app, 'const REASON = {').matchAll(/: '([^']+)'/g)].map((m) => m[1]),
    ...[...mac.matchAll(/\['\w+', '([^']+)'\]/g)].map((m) => m[1]),
    ...[...block(mac, 'const STATUS = {').matchAll(/: '([^']+)'/g)].map((m) => m[1]),
    mac.match(/const HELP = '([^']+)'/)[1],
    app.match(/const UPDATE_FAILED = '([^']+)'/)[1] + app.match(/const DOWNLOAD_SITE = '([^']+)'/)[1],
  ];
  assert.ok(tables.length >= 18, tables.join());
  for (const t of tables) if (!keys.has(t)) unknown.push('table: ' + t);
  const html = ui('index.html').replace(/<svg[\s\S]*?<\/svg>/g, '').replace(/<script[\s\S]*?<\/script>/g, '');
  for (const m of html.matchAll(/>([^<>]+)</g)) {
    const t = m[1].trim();
    if (t && /[a-záéíóúñ]{3}/i.test(t) && !keys.has(t) && !NOT_KEYS.has(t)) unknown.push('index.html: ' + t);
  }
  for (const m of html.matchAll(/ (?:title|placeholder|aria-label)="([^"]+)"/g)) if (!keys.has(m[1]) && !NOT_KEYS.has(m[1])) unknown.push('index.html attribute: ' + m[1]);
  assert.deepEqual(unknown, []);
});

// Names and values the page shows the same in every language.
const NOT_KEYS = new Set(['Dravo OS Quillbeam', 'Quillbeam', 'Liquid Glass', 'Widgets', 'Normal', 'DeepSeek', 'OpenAI', 'Claude',
  'Español', 'English', 'Français', '1080p', '1440p', '4K', '5 min', '15 min', '30 min', '1 h', '3 h']);

let host, browser, page;

before(async () => {
  [host, browser] = await together(startHost(), launchBrowser());
  await host.api('window_url', { label: 'main' });
  page = await openWindowPage(browser, host, 'main');
  await page.evaluate(() => window.__SHELL__.core.invoke('open_window', { label: 'dock', page: 'dock.html' }));
});

after(async () => {
  await browser?.close();
  await host?.stop();
});

// A fresh page of the dock window (a page without a repaint hook) in a given stored language,
// stored before the page's first load only.
async function dockPage(stored, { locale } = {}) {
  const ctx = await browser.newContext(locale ? { locale } : {});
  await ctx.addInitScript((s) => {
    if (sessionStorage.getItem('stored-lang-set')) return;
    sessionStorage.setItem('stored-lang-set', '1');
    if (s === null) localStorage.removeItem('quillbeam-lang'); else localStorage.setItem('quillbeam-lang', s);
  }, stored);
  const p = await ctx.newPage();
  await p.goto(await host.windowUrl('dock'));
  await p.waitForFunction(() => window.I18N !== undefined);
  return p;
}

test('tr picks the language, keeps context keys apart and fills only the values it is given', async () => {
  const p = await dockPage('es');
  const cases = await p.evaluate(() => {
    const sample = [['Ver@menu'], ['Ver'], ['Imágenes@carpeta'], ['Pantalla {n}', { n: 2 }], ['Pantalla {n}'],
      ['Ayuda de {n}', { n: 'Word' }], ['Máx. {max}° · Mín. {min}°', { max: 21, min: 9 }], [' · cargando'],
      ['No es una clave {n}', { n: 1 }], ['Quedan unas {h} h {m} min con la batería.', { h: '<b>', m: 5 }]];
    return sample.map(([t, v]) => window.I18N.tr(t, v));
  });
  assert.deepEqual(cases, ['Ver', 'Ver', 'Imágenes', 'Pantalla 2', 'Pantalla {n}', 'Ayuda de Word', 'Máx. 21° · Mín. 9°',
    ' · cargando', 'No es una clave 1', 'Quedan unas <b> h 5 min con la batería.']);
  await p.context().close();

  // The same texts in English and French, through a page whose stored language is that one.
  for (const [lang, want] of [
    ['en', ['View', 'View', 'Pictures', 'Display 2', 'Display {n}', 'Word Help', 'High 21° · Low 9°', ' · charging']],
    ['fr', ['Présentation', 'Voir', 'Images', 'Écran 2', 'Écran {n}', 'Aide de Word', 'Max. 21° · Min. 9°', ' · en charge']],
  ]) {
    const q = await dockPage(lang);
    const got = await q.evaluate(() => [['Ver@menu'], ['Ver'], ['Imágenes@carpeta'], ['Pantalla {n}', { n: 2 }], ['Pantalla {n}'],
      ['Ayuda de {n}', { n: 'Word' }], ['Máx. {max}° · Mín. {min}°', { max: 21, min: 9 }], [' · cargando']].map(([t, v]) => window.I18N.tr(t, v)));
    assert.deepEqual(got, want, lang);
    assert.equal(await q.evaluate(() => window.I18N.lang), lang);
    await q.context().close();
  }
});

// A page adds its own texts in the dictionary's shape, and a command asked where there is no shell
// is refused in the page's language.
test('a page adds rows of its own, and a command without the shell is refused in the page language', async () => {
  for (const [lang, want] of [['es', ['uno', 'sin conexión']], ['en', ['one', 'no connection']], ['fr', ['un', 'pas de connexion']]]) {
    const p = await dockPage(lang);
    const got = await p.evaluate(async () => {
      window.I18N.extend([['uno', 'one', 'un'], ['dos', 'two'], 'tres']);
      const kept = window.__SHELL__;
      window.__SHELL__ = undefined;
      const alone = await import(new URL('lib/shell.js?alone', location.href).href);
      window.__SHELL__ = kept;
      const refused = await alone.invoke('get_state').then(() => 'answered', (e) => e);
      return [window.I18N.tr('uno'), refused, window.I18N.tr('dos')];
    });
    assert.deepEqual(got, [...want, 'dos'], lang);
    await p.context().close();
  }
});

test('the first language is the stored one, else the web view language', async () => {
  for (const [stored, locale, want] of [[null, 'fr-FR', 'fr'], [null, 'es-MX', 'es'], [null, 'de-DE', 'en'], ['fr', 'es-ES', 'fr'], ['ES', 'fr-FR', 'fr']]) {
    const p = await dockPage(stored, { locale });
    assert.equal(await p.evaluate(() => window.I18N.lang), want, `${stored} ${locale}`);
    const loc = await p.evaluate(() => window.I18N.locale());
    assert.equal(loc, { fr: locale.startsWith('fr') ? locale : 'fr-FR', es: locale.startsWith('es') ? locale : 'es-ES', en: 'en-GB' }[want]);
    await p.context().close();
  }
});

test('apply translates fixed texts and attributes from their Spanish source, any number of times', async () => {
  const p = await dockPage('es');
  await p.evaluate(() => {
    document.body.insertAdjacentHTML('beforeend', `
      <div id="t">
        <p id="a">
          Biblioteca
        </p>
        <button id="b" title=" Borrar " placeholder="x" aria-label="Cerrar">Ver@menu</button>
        <span id="c">Nada que traducir</span>
        <script>/* Buscar */</script><style>/* Buscar */</style>
        <svg><text id="s">Buscar</text></svg>
        <input id="late" title="no es clave">
      </div>`);
    window.I18N.onchange = () => {};
    window.I18N.apply();
  });
  const snap = () => p.evaluate(() => ({
    a: document.getElementById('a').textContent,
    b: document.getElementById('b').textContent,
    title: document.getElementById('b').title,
    aria: document.getElementById('b').getAttribute('aria-label'),
    ph: document.getElementById('b').getAttribute('placeholder'),
    c: document.getElementById('c').textContent,
    s: document.getElementById('s').textContent,
    late: document.getElementById('late').title,
    lang: document.documentElement.lang,
  }));
  const es = await snap();
  assert.deepEqual(es, { a: '\n          Biblioteca\n        ', b: 'Ver', title: ' Borrar ', aria: 'Cerrar', ph: 'x', c: 'Nada que traducir', s: 'Buscar', late: 'no es clave', lang: 'es' });

  const to = async (lang) => {
    await p.evaluate((l) => window.__SHELL__.core.invoke('emit_to', { label: window.__SHELL__.label, event: 'tovask:lang', payload: l }), lang);
    await p.waitForFunction((l) => window.I18N.lang === l, lang);
  };
  // An attribute that becomes a key after the element was first seen stays as it is.
  await p.evaluate(() => { document.getElementById('late').title = 'Buscar'; });
  await to('en');
  const en = await snap();
  assert.deepEqual(en, { ...es, a: '\n          Library\n        ', b: 'View', title: ' Delete ', aria: 'Close', late: 'Buscar', lang: 'en' });
  await to('fr');
  const fr = await snap();
  assert.deepEqual(fr, { ...es, a: '\n          Bibliothèque\n        ', b: 'Présentation', title: ' Supprimer ', aria: 'Fermer', late: 'Buscar', lang: 'fr' });
  await to('es');
  assert.deepEqual(await snap(), { ...es, late: 'Buscar' });
  await p.context().close();
});

test('a language change repaints a page with a hook, reloads one without, and the same language does nothing', async () => {
  const p = await dockPage('es');
  let loads = 0;
  p.on('load', () => { loads++; });
  const send = (l) => p.evaluate((x) => window.__SHELL__.core.invoke('emit_to', { label: window.__SHELL__.label, event: 'tovask:lang', payload: x }), l);

  await send('es');
  await p.evaluate(() => window.__SHELL__.core.invoke('echo', {}));
  // The echo comes back after the event, and a reload would start in the call that takes it: this
  // gives the reload's load time to show; a busy machine can only hide one, never make one up.
  await p.waitForTimeout(150);
  assert.equal(loads, 0, 'the current language changes nothing');

  // Normalised. The page may reload before the reply to the sending call reaches it.
  await send('FR-ca').catch((e) => { if (!/context was destroyed/.test(e.message)) throw e; });
  await p.waitForFunction(() => window.I18N && window.I18N.lang === 'fr');
  assert.equal(loads, 1, 'a page without a hook reloads once, into the stored language');
  assert.equal(await p.evaluate(() => localStorage.getItem('quillbeam-lang')), 'fr');

  await p.evaluate(() => { window.calls = []; window.I18N.onchange = (c) => window.calls.push(c); });
  await send('en');
  await p.waitForFunction(() => window.calls.length === 1);
  await send('en');
  await p.evaluate(() => window.__SHELL__.core.invoke('echo', {}));
  // As above: the hook would be called in the call that takes the event, a reload shortly after.
  await p.waitForTimeout(100);
  assert.deepEqual(await p.evaluate(() => window.calls), ['en']);
  assert.equal(loads, 1);
  await p.context().close();
});

test('without a working store a page without a hook translates in place instead of reloading', async () => {
  const ctx = await browser.newContext();
  await ctx.addInitScript(() => {
    Storage.prototype.setItem = () => { throw new Error('full'); };
  });
  const p = await ctx.newPage();
  await p.goto(await host.windowUrl('dock'));
  await p.waitForFunction(() => window.I18N !== undefined);
  let loads = 0;
  p.on('load', () => { loads++; });
  await p.evaluate(() => { document.body.insertAdjacentHTML('beforeend', '<p id="x">Ajustes</p>'); window.I18N.apply(); });
  const other = (await p.evaluate(() => window.I18N.lang)) === 'fr' ? 'es' : 'fr';
  await p.evaluate((x) => window.__SHELL__.core.invoke('emit_to', { label: window.__SHELL__.label, event: 'tovask:lang', payload: x }), other);
  await p.waitForFunction((l) => window.I18N.lang === l, other);
  // A reload would start in the call that took the language: this gives its load time to show.
  await p.waitForTimeout(200);
  assert.equal(loads, 0);
  assert.equal(await p.evaluate(() => document.getElementById('x').textContent), other === 'fr' ? 'Réglages' : 'Ajustes');
  await ctx.close();
});
