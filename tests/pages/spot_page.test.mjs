// The launcher's page on the test host with its commands faked: application ranking, the
// calculator, the AI row's states and messages, file hits and stale answers, the keys and the
// mouse, the result area's height, opening again, names kept as text and every language.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { PNG, app, startSpot, openSpot, callsOf, forget, emit, search, settled, drawn, appNames, clipboard, done, until } from './spot_harness.mjs';

let stop;
before(async () => { stop = await startSpot(); });
after(async () => { await stop?.(); });

const APPS = [
  'Devvscope', 'Visual Studio Code', 'Open VSC Tools', 'VSCodium', 'Café Central', 'Mi Cafe', 'Cafeteria',
  'Zeta Two', 'Zeta One', 'A Bab', 'Xaby', 'A Bcd', 'Notepad++', 'Notes', 'snake_case.tool-kit',
].map((n) => app(n));
const held = (page, cmd) => page.evaluate((c) => window.held.filter((h) => h.cmd === c).length, cmd);
const release = (page, cmd, how, value) => page.evaluate(([c, k, v]) => {
  const i = window.held.findIndex((h) => h.cmd === c);
  const [h] = window.held.splice(i, 1);
  h[k](v);
}, [cmd, how, value]);

test('applications rank by prefix, word start, initials, then containment, shorter names first', async () => {
  const page = await openSpot({ apps: APPS });
  const CASES = [
    ['vsc', ['VSCodium', 'Open VSC Tools', 'Visual Studio Code', 'Devvscope']],
    ['v', ['VSCodium', 'Visual Studio Code', 'Open VSC Tools', 'Devvscope']],  // one letter: no initials
    ['cafe', ['Cafeteria', 'Café Central', 'Mi Cafe']],
    ['CAFÉ', ['Cafeteria', 'Café Central', 'Mi Cafe']],
    ['ab', ['A Bcd', 'Xaby', 'A Bab']],  // containing it outranks matching by initials
    ['zeta', ['Zeta Two', 'Zeta One']],  // equal scores and lengths keep the list's order
    ['note', ['Notes', 'Notepad++']],
    ['kit', ['snake_case.tool-kit']],
    ['sct', ['snake_case.tool-kit']],
    ['zzz', []],
  ];
  for (const [q, names] of CASES) {
    await search(page, q);
    assert.deepEqual(await appNames(page), names, q);
  }
  await search(page, 'e');
  assert.equal((await appNames(page)).length, 6, 'at most six applications');
  const icons = await callsOf(page, 'dock_icon');
  assert.deepEqual(icons.slice(0, 2), [{ key: APPS[3].key, mac: true }, { key: APPS[1].key, mac: true }], 'asked for as the rows show');
  assert.equal(new Set(icons.map((a) => a.key)).size, icons.length, 'each icon asked for once');
  assert.equal(await page.locator('#list .row[data-key] img').first().getAttribute('src'), PNG);
  assert.equal((await callsOf(page, 'spot_apps')).length, 1, 'the list is asked for once');
  await done(page);
});

test('arithmetic gives a calculator row first; Enter copies its plain value and hides', async () => {
  const page = await openSpot();
  const CASES = [
    ['2+3*4', '= 14', '14'], ['2^3^2', '= 512', '512'], ['7%3', '= 1', '1'], ['3,5*2', '= 7', '7'],
    ['0.1+0.2', '= 0.3', '0.3'], ['2 / 3', '= 0.6666666667', '0.6666666667'], ['(1+2)*-3', '= -9', '-9'],
    ['1000*1000', '= 1,000,000', '1000000'],
    ['1/0', null], ['2+', null], ['12', null], ['2*(3', null], ['1.5.2+1', null], ['2+x', null],
  ];
  for (const [q, shown, copied] of CASES) {
    await search(page, q);
    const rows = await drawn(page);
    if (!shown) {
      assert.ok(!rows.some(([t]) => t === 'Calculator'), q);
      continue;
    }
    assert.deepEqual(rows.slice(0, 2), [['#', 'Calculator'], [shown + ' | Enter to copy', 'on']], q);
    await forget(page);
    await page.keyboard.press('Enter');
    await until(async () => (await callsOf(page, 'spot_hide')).length === 1, `${q}: hidden`);
    assert.equal(await clipboard(page), copied, q);
  }
  await done(page);
});

test('the AI row asks once, shows the answer as text to copy, and turns each failure into a message', async () => {
  const page = await openSpot({ fakes: { ai_ask: { hold: true } } });
  await search(page, 'why <b>sky</b>');
  const aiRow = async () => (await drawn(page)).at(-1);
  assert.deepEqual(await aiRow(), ['Ask the AI: why <b>sky</b>']);
  await page.keyboard.press('ArrowUp');  // from the first row round to the last
  assert.deepEqual(await aiRow(), ['Ask the AI: why <b>sky</b>', 'on']);
  await page.keyboard.press('Enter');
  assert.deepEqual(await aiRow(), ['Thinking…', 'on']);
  await page.keyboard.press('Enter');
  assert.deepEqual(await callsOf(page, 'ai_ask'), [{ q: 'why <b>sky</b>' }], 'asked once while it thinks');

  const answer = '<img src=x onerror="window.hit=1">Scattering.\nShort waves.';
  await release(page, 'ai_ask', 'resolve', answer);
  await until(async () => (await aiRow())[0] !== 'Thinking…', 'the answer');
  assert.deepEqual(await aiRow(), [answer + ' | Enter to copy', 'on', 'big']);
  assert.equal(await page.locator('#list img').count(), 0);
  const height = () => page.locator('#res').evaluate((el) => parseFloat(el.style.height));
  await page.keyboard.press('Enter');
  await until(async () => (await callsOf(page, 'spot_hide')).length === 1, 'hidden after copying');
  assert.equal(await clipboard(page), answer);
  assert.ok(await height() > 0);

  const FAILURES = [
    ['no_key', 'AI key missing (free with Gemini): Quillbeam › Settings › Dock › Get a free key'],
    ['HTTP 401', 'The key is invalid or lacks permission'],
    ['HTTP 403', 'The key is invalid or lacks permission'],
    ['HTTP 429', 'Too many questions in a row: wait a moment'],
    ['empty', 'Could not ask: the AI gave no answer'],
    ['preset', "Could not ask: the chosen AI service doesn't exist"],
    ['HTTP 500', 'Could not ask: the service refused the question (HTTP 500)'],
    // Worded by the core in the user's language.
    ['no connection to the service (Failed to connect)', 'Could not ask: no connection to the service (Failed to connect)'],
  ];
  for (const [code, text] of FAILURES) {
    await search(page, 'q ' + code);
    await page.keyboard.press('ArrowUp');
    await forget(page);
    await page.keyboard.press('Enter');
    await release(page, 'ai_ask', 'reject', code);
    await until(async () => (await aiRow())[0] !== 'Thinking…', code);
    assert.deepEqual(await aiRow(), [text, 'on'], code);
    // Enter clears the failure; the next one asks again.
    await page.keyboard.press('Enter');
    assert.deepEqual(await aiRow(), ['Ask the AI: q ' + code, 'on'], code);
    await page.keyboard.press('Enter');
    assert.equal((await callsOf(page, 'ai_ask')).length, 2, code);
    await release(page, 'ai_ask', 'resolve', 'ok');
  }
  assert.deepEqual(await page.evaluate(() => window.hit), undefined);
  await done(page);
});

test('files come after the applications under one header, and an older answer never replaces a newer search', async () => {
  const FILES = [
    { name: 'Informe anual.docx', path: 'C:\\Users\\ana\\Documents\\Informe anual.docx', dir: false },
    { name: 'Informes', path: 'C:\\Users\\ana\\Documents\\Informes', dir: true },
  ];
  const page = await openSpot({ apps: [app('Informática')], fakes: { spot_files: { hold: true } } });
  await page.keyboard.type('inf');
  await until(async () => await held(page, 'spot_files') === 3, 'three file searches');
  await page.keyboard.press('ArrowDown');
  // The answer of "in" comes last-but-one, after "inf" started: dropped.
  await release(page, 'spot_files', 'resolve', []);
  await release(page, 'spot_files', 'resolve', FILES);
  assert.deepEqual(await drawn(page), [['#', 'Applications'], ['Informática'], ['#', 'Web'], ['Search the web: inf', 'on'], ['#', 'AI'], ['Ask the AI: inf']]);
  await release(page, 'spot_files', 'resolve', FILES);
  await until(async () => (await drawn(page)).length > 6, 'the files');
  assert.deepEqual(await drawn(page), [
    ['#', 'Applications'], ['Informática'], ['#', 'Files'],
    ['Informe anual.docxC:\\Users\\ana\\Documents', 'on'], ['InformesC:\\Users\\ana\\Documents'],
    ['#', 'Web'], ['Search the web: inf'], ['#', 'AI'], ['Ask the AI: inf'],
  ], 'the selection keeps its index');
  assert.deepEqual(await page.locator('#list .row .ic use').evaluateAll((els) => els.map((u) => u.getAttribute('href'))), ['#i-file', '#i-folder', '#i-web', '#i-ai']);
  assert.deepEqual((await callsOf(page, 'spot_files')).map((a) => a.q), ['i', 'in', 'inf'], 'asked with the raw text, one letter too');
  await forget(page);
  await page.keyboard.press('Enter');
  assert.deepEqual(await callsOf(page, 'spot_open'), [{ key: FILES[0].path }]);
  await done(page);
});

test('Enter opens the selected row, the arrows wrap, the mouse selects and opens, Escape and a click outside hide', async () => {
  const apps = [app('Notes', 'shell:AppsFolder\\Notes!App'), app('Notepad', 'C:\\Apps\\notepad.lnk')];
  const page = await openSpot({ apps });
  await search(page, 'note & co?');
  await page.keyboard.press('Enter');
  assert.deepEqual(await callsOf(page, 'spot_open'), [{ key: 'https://www.google.com/search?q=note%20%26%20co%3F' }], 'no application: the web row first');
  await forget(page);
  await search(page, '  not');
  const sel = () => page.evaluate(() => window.QuillbeamSpot.state().sel);
  const keys = [['ArrowDown', 1], ['ArrowDown', 2], ['ArrowDown', 3], ['ArrowDown', 0], ['ArrowUp', 3], ['ArrowUp', 2]];
  for (const [key, at] of keys) {
    await page.keyboard.press(key);
    assert.equal(await sel(), at, key);
  }
  assert.equal(await page.locator('#q').inputValue(), '  not', 'the arrows leave the field alone');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  assert.deepEqual(await callsOf(page, 'spot_open'), [{ key: 'C:\\Apps\\notepad.lnk' }]);

  await page.locator('.row[data-i="0"]').hover();
  assert.equal(await sel(), 0);
  assert.deepEqual((await drawn(page))[1], ['Notes', 'on']);
  await page.locator('.row[data-i="0"]').click();
  assert.deepEqual((await callsOf(page, 'spot_open')).at(-1), { key: 'shell:AppsFolder\\Notes!App' });

  await page.locator('#q').click();
  assert.equal((await callsOf(page, 'spot_hide')).length, 0, 'a click in the panel keeps it');
  await page.mouse.click(10, 10);
  await page.keyboard.press('Escape');
  assert.equal((await callsOf(page, 'spot_hide')).length, 2);
  await done(page);
});

test('the result area grows with the rows up to its limit, and opening the launcher again starts afresh', async () => {
  const files = Array.from({ length: 8 }, (_, i) => ({ name: `plan ${i}.txt`, path: `C:\\Users\\ana\\plan ${i}.txt`, dir: false }));
  const page = await openSpot({ apps: [app('Planner')], files, fakes: { spot_hotkey: 'Ctrl+Alt+Space' } });
  assert.equal(await page.locator('#hk').textContent(), 'Ctrl+Alt+Space', 'the hint from the first load');
  const area = () => page.locator('#res').evaluate((el) => [parseFloat(el.style.height), el.style.overflowY, el.classList.contains('has')]);
  assert.deepEqual(await area(), [0, 'hidden', false]);
  await search(page, 'plan');
  assert.deepEqual(await area(), [380, 'auto', true]);
  for (let i = 0; i < 10; i++) await page.keyboard.press('ArrowDown');
  const inView = () => page.evaluate(() => {
    const res = document.getElementById('res').getBoundingClientRect();
    const on = document.querySelector('.row.on').getBoundingClientRect();
    return on.top >= res.top && on.bottom <= res.bottom;
  });
  await until(inView, 'the selected row scrolled into view');
  await page.keyboard.press('Enter');  // the last row: the AI's
  await until(async () => (await drawn(page)).at(-1).includes('big'), 'the answer');
  assert.deepEqual(await area(), [460, 'auto', true], 'taller with an answer');
  await page.locator('#q').fill('pl');
  await settled(page);

  await page.locator('#q').blur();
  await forget(page);
  await emit(page, 'spot:open');
  await until(() => page.evaluate(() => document.activeElement?.id === 'q'), 'the field focused');
  assert.equal(await page.locator('#q').inputValue(), '');
  assert.deepEqual(await drawn(page), []);
  assert.deepEqual(await area(), [0, 'hidden', false]);
  assert.deepEqual((await callsOf(page, 'spot_hotkey')).length, 1);
  assert.deepEqual(await callsOf(page, 'spot_apps'), [], 'the list is kept');
  assert.ok(await page.evaluate(() => document.body.classList.contains('open')));
  await done(page);
});

test('when the first application list fails the page keeps none; a failed file search shows no files', async () => {
  const page = await openSpot({ fakes: { spot_apps: { error: 'boom' }, spot_files: { error: 'boom' }, spot_hotkey: { error: 'x' } } });
  assert.equal(await page.locator('#hk').textContent(), '');
  await search(page, '1+1');
  assert.deepEqual(await drawn(page), [['#', 'Calculator'], ['= 2 | Enter to copy', 'on'], ['#', 'Web'], ['Search the web: 1+1'], ['#', 'AI'], ['Ask the AI: 1+1']]);
  await emit(page, 'spot:open');
  await search(page, 'a');
  assert.equal((await callsOf(page, 'spot_apps')).length, 1);
  assert.deepEqual(page.errors, []);
  await done(page);
});

test('names and paths with markup are shown as text', async () => {
  const HOSTILE = '<img src=x onerror="window.hit=1">';
  const files = [{ name: HOSTILE + '.txt', path: 'C:\\Users\\' + HOSTILE + '\\' + HOSTILE + '.txt', dir: false }];
  const page = await openSpot({ apps: [app(HOSTILE + ' App', 'C:\\' + HOSTILE)], files, fakes: { dock_icon: 'javascript:window.hit=2' } });
  await search(page, '<img');
  assert.deepEqual(await drawn(page), [
    ['#', 'Applications'], [HOSTILE + ' App', 'on'], ['#', 'Files'], [HOSTILE + '.txt' + 'C:\\Users\\' + HOSTILE],
    ['#', 'Web'], ['Search the web: <img'], ['#', 'AI'], ['Ask the AI: <img'],
  ]);
  assert.equal(await page.locator('#list img').count(), 0, 'no element from a name, and no picture from a non-image answer');
  assert.equal(await page.evaluate(() => window.hit), undefined);
  await done(page);
});

test('the page is in the language of the core', async () => {
  const TEXTS = {
    es: ['Buscar apps, archivos o en la web', [['#', 'Calculadora'], ['= 15.000 | Intro para copiar', 'on'], ['#', 'Web'], ['Buscar en la web: 10000*1,5'], ['#', 'IA'], ['Preguntar a la IA: 10000*1,5']]],
    fr: ['Rechercher des apps, des fichiers ou sur le web', [['#', 'Calculatrice'], ['= 15\u202f000 | Entrée pour copier', 'on'], ['#', 'Web'], ['Rechercher sur le web: 10000*1,5'], ['#', 'IA'], ["Demander à l'IA: 10000*1,5"]]],
  };
  for (const [lang, [placeholder, rows]] of Object.entries(TEXTS)) {
    const page = await openSpot({ lang });
    assert.equal(await page.locator('#q').getAttribute('placeholder'), placeholder);
    await search(page, '10000*1,5');
    assert.deepEqual(await drawn(page), rows, lang);
    await done(page);
  }
});
