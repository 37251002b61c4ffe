// The cards of the catalogue kinds, built from their markup. The markup each item's card was last
// built from is kept; seen a second time, it is built once more into a card of its own that later
// cards of the same markup are cloned from, which is far cheaper than parsing it again. That card
// is never shown, so what is done to a card on the page never reaches the next one.
import { h } from '../lib/dom.js';

const kept = new Map();

function build(id, cls, style, html) {
  const card = h('div', { class: cls, 'data-id': id, style });
  card.insertAdjacentHTML('beforeend', html);
  return card;
}

// A new card of item `id` with this class and style, holding what `html` parses into.
export function markupCard(id, cls, style, html) {
  const last = kept.get(id);
  if (!last || last.html !== html) {
    kept.set(id, { html, card: null });
    return build(id, cls, style, html);
  }
  last.card ||= build(id, cls, style, html);
  const card = last.card.cloneNode(true);
  if (card.className !== cls) card.className = cls;
  if (card.getAttribute('style') !== style) card.setAttribute('style', style);
  return card;
}

// Forgets the markup of every item not in `items`.
export function keepOnly(items) {
  if (kept.size <= items.length) return;
  const ids = new Set(items.map((it) => it.id));
  for (const id of kept.keys()) if (!ids.has(id)) kept.delete(id);
}
