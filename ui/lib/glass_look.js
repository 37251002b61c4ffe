// The frosted-glass look on this page: the root element gets the class `glass` and the variable
// `--gl` (0 nearly opaque, 1 very transparent) from a settings record.
const DEFAULT_LEVEL = 0.5;

export function applyGlass(cfg) {
  if (!cfg || typeof cfg !== 'object') return;
  const root = document.documentElement;
  root.classList.toggle('glass', cfg.glass === true);
  const level = typeof cfg.glassLevel === 'number' ? cfg.glassLevel : DEFAULT_LEVEL;
  root.style.setProperty('--gl', String(level));
}
