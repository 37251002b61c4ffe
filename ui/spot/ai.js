// The AI row's question: the core asks the provider chosen in the settings; its short error
// codes become messages here.
import { invoke, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';

export function aiFailure(error) {
  const e = errText(error);
  if (e === 'no_key') return tr('Falta la clave de la IA (gratis con Gemini): Quillbeam › Ajustes › Dock › Conseguir clave gratis');
  if (e.startsWith('HTTP 401') || e.startsWith('HTTP 403')) return tr('La clave no vale o no tiene permiso');
  if (e.startsWith('HTTP 429')) return tr('Demasiadas preguntas seguidas: espera un poco');
  return tr('No pude preguntar') + ' (' + e + ')';
}

// Asks the row's question; `done` runs once the answer or the failure is on the row.
export async function askAi(row, done) {
  row.busy = true;
  try {
    const answer = await invoke('ai_ask', { q: row.label });
    row.answer = typeof answer === 'string' ? answer : String(answer ?? '');
  } catch (e) {
    row.failure = aiFailure(e);
  }
  row.busy = false;
  done();
}
