// The widget catalogue: thirty more kinds of desktop widget (system, clocks, progress, weather,
// money, accounts) that the widget layer draws beside its own. The layer calls `install` once,
// with its `QuillbeamWidgets` object, before it draws.
import { I18N } from './lib/texts.js';
import { accountKinds } from './widgets_more/accounts.js';
import { clockKinds, progressKinds } from './widgets_more/clocks.js';
import { moneyKinds } from './widgets_more/money.js';
import { systemKinds } from './widgets_more/system.js';
import { TEXTS } from './widgets_more/texts.js';
import { weatherKinds } from './widgets_more/weather.js';

const STYLE_ID = 'widgets-more-css';

// The cards' own look, beside the layer's style sheet.
function addStyle() {
  if (typeof document === 'undefined' || document.getElementById(STYLE_ID)) return;
  const link = document.createElement('link');
  link.id = STYLE_ID;
  link.rel = 'stylesheet';
  link.href = new URL('./widgets_more.css', import.meta.url).href;
  document.head.append(link);
}

// Registers every kind, in gallery order, with `W.register(kind, definition)`.
export function install(W) {
  I18N.extend(TEXTS);
  addStyle();
  const kinds = [systemKinds(), clockKinds(), progressKinds(), weatherKinds(), moneyKinds(), accountKinds()].flat();
  for (const [kind, def] of kinds) W.register(kind, def);
}
