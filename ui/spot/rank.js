// Ranking of the installed applications for a query: accents and letter case ignored, prefixes
// first, then word starts, then initials, then any containment.

// Lower case without accents (combining marks after a canonical decomposition).
export const normalise = (s) => String(s).toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');

const WORD_BREAK = /[\s\-_.]+/;
export const APP_ROWS = 6;

// The list as ranking reads it; normalising once per list keeps a keystroke cheap.
export function prepareApps(list) {
  return list.map((app, at) => {
    const norm = normalise(app.name);
    const words = norm.split(WORD_BREAK);
    const initials = words.map((w) => (w ? String.fromCodePoint(w.codePointAt(0)) : '')).join('');
    return { app, at, norm, words, initials };
  });
}

// The score of a prepared name for the normalised query `q`, or null when it does not match.
export function score(p, q) {
  if (p.norm.startsWith(q)) return 0;
  if (p.words.some((w) => w.startsWith(q))) return 1;
  if (p.norm.includes(q)) return 2;
  if ([...q].length >= 2 && p.initials.startsWith(q)) return 1.5;
  return null;
}

// The best applications for `q`: by score, then shorter names, then the list's own order.
export function rankApps(prepared, q, limit = APP_ROWS) {
  const hits = [];
  for (const p of prepared) {
    const s = score(p, q);
    if (s !== null) hits.push({ s, p });
  }
  hits.sort((a, b) => a.s - b.s || a.p.app.name.length - b.p.app.name.length || a.p.at - b.p.at);
  return hits.slice(0, limit).map((x) => x.p.app);
}
