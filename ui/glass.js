// The frosted-glass look shared by the dock, menu bar, control centre and start panel: the root
// element gets the class `glass` and the variable `--gl` (0 nearly opaque, 1 very transparent)
// from the settings. Each page styles `html.glass` itself.
import { invoke, listen } from './lib/shell.js';

const DEFAULT_LEVEL = 0.5;

export function applyGlass(cfg) {
  if (!cfg || typeof cfg !== 'object') return;
  const root = document.documentElement;
  root.classList.toggle('glass', cfg.glass === true);
  const level = typeof cfg.glassLevel === 'number' ? cfg.glassLevel : DEFAULT_LEVEL;
  root.style.setProperty('--gl', String(level));
}

listen('tovask:config', applyGlass);
invoke('get_state').then((st) => applyGlass(st && st.config), () => {});
