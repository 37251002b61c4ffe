// The AI row's question: the core asks the provider chosen in the settings; its short error
// codes become messages here.
import { invoke, errText } from '../lib/shell.js';
import { tr } from '../lib/texts.js';

export function aiFailure(error) {
  const e = errText(error);
  if (e === 'no_key') return tr('Falta la clave de la IA (gratis con Gemini): Quillbeam › Ajustes › Dock › Conseguir clave gratis');
  if (e.startsWith('HTTP 401') || e.startsWith('HTTP 403')) return tr('La clave no vale o no tiene permiso');
  if (e.startsWith('HTTP 429')) return tr('Demasiadas preguntas seguidas: espera un poco');
  return tr('No pude preguntar: {why}', { why: reason(e) });
}

// The codes in words; any other failure comes from the core already worded, in the user's language.
function reason(e) {
  if (/^HTTP \d+$/.test(e)) return tr('el servicio rechazó la pregunta ({status})', { status: e });
  if (e === 'empty') return tr('la IA no dio ninguna respuesta');
  if (e === 'preset') return tr('el servicio de IA elegido no existe');
  return e;
}

// Asks the row's question; `done` runs once the answer or the failure is on the row.
export async function askAi(row, done) {
  row.busy = true;
  try {
    const answer = await invoke('ai_ask', { q: row.label });
    row.answer = typeof answer === 'string' ? answer : String(answer ?? '');
  } catch (e) {
    row.failure = aiFailure(e);
    row.noKey = errText(e) === 'no_key';
  }
  row.busy = false;
  done();
}
