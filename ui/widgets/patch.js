// Bringing a card on the page to what a card drawn anew shows, changing only what differs: the
// browser then styles, lays out and paints again just those parts. Where the two differ in shape
// (another element, another number of children), the new part takes the old one's place whole.

function attributes(el, next) {
  for (const a of next.attributes) {
    if (el.getAttributeNS(a.namespaceURI, a.localName) === a.value) continue;
    if (a.namespaceURI) el.setAttributeNS(a.namespaceURI, a.name, a.value);
    else el.setAttribute(a.name, a.value);
  }
  // Holding all of next's, el holds no more when it holds as many.
  if (el.attributes.length === next.attributes.length) return;
  for (const name of el.getAttributeNames()) if (!next.hasAttribute(name)) el.removeAttribute(name);
}

// Makes `el` equal to `next` (as isEqualNode has it); `next` is taken apart on the way.
export function patch(el, next) {
  attributes(el, next);
  const olds = [...el.childNodes];
  const news = [...next.childNodes];
  if (olds.length !== news.length) {
    el.replaceChildren(...news);
    return;
  }
  for (let i = 0; i < news.length; i++) {
    const a = olds[i];
    const b = news[i];
    if (a.isEqualNode(b)) continue;
    if (a.nodeType !== b.nodeType || a.nodeName !== b.nodeName || a.namespaceURI !== b.namespaceURI) el.replaceChild(b, a);
    else if (a.nodeType === Node.ELEMENT_NODE) patch(a, b);
    else if (a.nodeValue !== b.nodeValue) a.nodeValue = b.nodeValue;
  }
}
