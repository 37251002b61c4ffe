// The launcher's AI row in the desktop view against the real core, on a desktop whose scenario
// points the five providers' hosts at an HTTPS fake on 127.0.0.1: each provider answers with the
// user's key in its own header; a rate limit, a missing key and a service out of reach become
// messages, and the missing key's message leads to the main window's key field.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { until } from './harness.mjs';
import { startDesktop } from './desktop_session.mjs';
import { startFakeHttps } from './fake_https.mjs';
import { launcherOf } from './spot_harness.mjs';
import { cutTexts } from './text_fit.mjs';

const PROVIDERS = [
  ['gemini', 'generativelanguage.googleapis.com', '/v1beta/openai/chat/completions', 'gemini-2.0-flash'],
  ['openai', 'api.openai.com', '/v1/chat/completions', 'gpt-4o-mini'],
  ['deepseek', 'api.deepseek.com', '/chat/completions', 'deepseek-chat'],
  ['anthropic', 'api.anthropic.com', '/v1/messages', 'claude-haiku-4-5'],
  ['groq', 'api.groq.com', '/openai/v1/chat/completions', 'llama-3.3-70b-versatile'],
];

const asked = [];

function answerAi(req, res) {
  let text = '';
  req.on('data', (c) => { text += c; });
  req.on('end', () => {
    const body = JSON.parse(text);
    const host = req.headers.host.replace(/:\d+$/, '');
    asked.push({ host, path: req.url, headers: req.headers, body });
    const question = body.messages.at(-1).content;
    if (question === 'límite') {
      res.writeHead(429);
      return res.end();
    }
    const answer = `\n Luz dispersada, dice ${host}. \n`;
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end(JSON.stringify(req.url === '/v1/messages' ? { content: [{ type: 'text', text: answer }] } : { choices: [{ message: { role: 'assistant', content: answer } }] }));
  });
}

test('the AI row is answered by each provider with the user\'s key, and a missing key, a rate limit or a service out of reach becomes a message', async () => {
  const service = await startFakeHttps(PROVIDERS.map(([, host]) => host), answerAi);
  const s = await startDesktop({ scenario: { services: service.services } });
  try {
    const A = launcherOf(s);
    await until(async () => (await s.scene()).sim.hotKeys.registered.length === 1, 'the hot key registered');
    const aiRow = async () => (await A.rows()).at(-1);
    const askAi = async (question) => {
      await A.ask(question);
      await s.view.keyboard.press('ArrowUp');
      await s.view.keyboard.press('Enter');
      await until(async () => !['Pensando…', 'Preguntar a la IA: ' + question].includes((await aiRow())[0]), 'the answer of ' + question, 15000);
      return aiRow();
    };
    for (const [preset, host, path, model] of PROVIDERS) {
      await s.setConfig({ aiPreset: preset, aiKey: '  sk-' + preset + ' ', aiModel: '' });
      asked.length = 0;
      assert.deepEqual(await askAi('¿cielo <b>azul</b>?'), [`Luz dispersada, dice ${host}. | Intro para copiar`, 'on', 'big'], preset);
      const [r] = asked;
      assert.deepEqual([r.host, r.path, r.body.model, r.body.messages.at(-1)], [host, path, model, { content: '¿cielo <b>azul</b>?', role: 'user' }], preset);
      if (preset === 'anthropic') assert.deepEqual([r.headers['x-api-key'], r.headers.authorization], ['sk-anthropic', undefined]);
      else assert.equal(r.headers.authorization, 'Bearer sk-' + preset, preset);
    }
    assert.deepEqual(await askAi('límite'), ['Demasiadas preguntas seguidas: espera un poco', 'on']);
    await s.setConfig({ aiKey: ' ' });
    asked.length = 0;
    assert.deepEqual(await askAi('hola'), ['Falta la clave de la IA (gratis con Gemini): Quillbeam › Ajustes › Dock › Conseguir clave gratis', 'on']);
    assert.deepEqual(asked, [], 'nothing sent without a key');

    // A service out of reach is said so in the user's words, with the client's own text after them.
    await s.setConfig({ aiKey: 'sk-groq' });
    service.close();
    const [offline, state] = await askAi('¿sigues ahí?');
    assert.match(offline, /^No pude preguntar: sin conexión con el servicio \(.+\)$/);
    assert.equal(state, 'on');
  } finally {
    await s.stop();
    service.close();
  }
});

test('without a key the message reads whole in every language, and its path opens the main window where the key goes', async () => {
  const s = await startDesktop();
  try {
    const A = launcherOf(s);
    await until(async () => (await s.scene()).sim.hotKeys.registered.length === 1, 'the hot key registered');
    await s.setConfig({ aiKey: '' });
    const main = await s.frameOf('main');
    await main.locator('#tb-close').click();
    await until(async () => !(await s.simWindow('main')).visible, 'the main window closed to the tray');
    const faults = [];
    for (const lang of ['es', 'en', 'fr']) {
      await s.invokeMain('set_lang', { lang });
      await A.ask('hola');
      const spot = await s.frameOf('spot');
      await until(() => spot.evaluate((l) => window.I18N.lang === l, lang), 'the launcher in ' + lang);
      await s.view.keyboard.press('ArrowUp');
      await s.view.keyboard.press('Enter');
      await spot.waitForSelector('.row .err .go');
      for (const fault of await cutTexts(spot, '#list .row')) faults.push(`${lang} ${fault}`);
      // The rows fit the grown result area, so none is left scrolled half out of it.
      await until(() => spot.evaluate(() => document.getElementById('res').getAnimations().length === 0), 'the results at rest');
      const outOfView = await spot.evaluate(() => {
        const area = document.getElementById('res').getBoundingClientRect();
        return [...document.querySelectorAll('#list .row')]
          .filter((el) => { const b = el.getBoundingClientRect(); return b.top < area.top - 0.5 || b.bottom > area.bottom + 0.5; })
          .map((el) => el.textContent.trim().slice(0, 40));
      });
      for (const row of outOfView) faults.push(`${lang} row out of view: ${row}`);
      if (process.env.QB_SHOTS_DIR) await s.view.screenshot({ path: `${process.env.QB_SHOTS_DIR}/spot-no-key-${lang}.png` });
    }
    assert.deepEqual(faults, []);

    // The main window, closed to the tray, comes back on its Desktop view, which holds the key field.
    // Pressed where it is once it stands still: the rows under the moving hand are selected and
    // drawn anew on its way.
    await (await s.frameOf('spot')).locator('.row .err .go').click();
    await A.hidden();
    await until(async () => (await s.simWindow('main')).visible, 'the main window shown');
    assert.equal((await s.scene()).sim.foreground, (await s.simWindow('main')).hwnd);
    await main.waitForFunction(() => document.getElementById('view-dock').classList.contains('active'));
    assert.equal(await main.evaluate(() => document.getElementById('view-dock').contains(document.getElementById('ai-key'))), true);
    if (process.env.QB_SHOTS_DIR) await s.view.screenshot({ path: `${process.env.QB_SHOTS_DIR}/spot-key-main.png` });
  } finally {
    await s.stop();
  }
});
