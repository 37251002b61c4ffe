// The page texts: translation, and the language changes the pages follow.
import { I18N, tr } from '../i18n.js';

export { I18N, tr };

const listeners = [];

// Calls `fn(code)` after each language change, once the page's fixed texts are translated. A page
// that registers nothing is reloaded in the new language instead.
export function onLanguage(fn) {
  listeners.push(fn);
  if (listeners.length === 1) I18N.onchange = (code) => { for (const f of listeners) f(code); };
}
