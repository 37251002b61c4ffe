// A card's markup seen as its shape (its tags and attribute names, in order) and its values (its
// texts and attribute values). Once a card on the page is known to hold exactly what its markup
// says, node for token, a new markup of the same shape changes just the values that differ on
// those nodes, with no parsing and no walk over the card. Markup the browser would not read token
// for token (comments, raw text, implied or dropped tags, other quoting or entities) gets no slots,
// and its card is built and patched as before.

// A closing tag, an opening tag with its attributes, or a text.
const TOKEN = /<\/([a-zA-Z][\w-]*)\s*>|<([a-zA-Z][\w-]*)((?:\s+[^\s"'<>/=]+(?:="[^"<]*")?)*)\s*(\/?)>|([^<]+)/y;
const ATTR = /\s+([^\s"'<>/=]+)(?:="([^"<]*)")?/g;
const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
// Tags whose content the browser reads otherwise (raw text, a dropped first line break, tables'
// moved text, options' implied ends).
const OTHER = new Set([
  'script', 'style', 'textarea', 'title', 'noscript', 'xmp', 'iframe', 'noembed', 'noframes', 'plaintext', 'template',
  'pre', 'listing', 'table', 'tbody', 'thead', 'tfoot', 'tr', 'td', 'th', 'caption', 'colgroup', 'select', 'option', 'optgroup',
  'head', 'body', 'html', 'frameset', 'math',
]);
const ENTITY = { amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'" };

// The text a value of the markup stands for, or null where the browser could read it otherwise.
function decode(raw) {
  if (/[\r\0]/.test(raw)) return null;
  if (!raw.includes('&')) return raw;
  let bad = false;
  const text = raw.replace(/&([a-z]+|#39);|&/g, (all, name) => {
    if (name && Object.hasOwn(ENTITY, name)) return ENTITY[name];
    bad = true;
    return all;
  });
  return bad ? null : text;
}

// The tokens of `html`: { shape, values: [{ text } | { attr }] }, or null.
function tokens(html) {
  const shape = [];
  const values = [];
  TOKEN.lastIndex = 0;
  while (TOKEN.lastIndex < html.length) {
    const m = TOKEN.exec(html);
    if (!m) return null;
    if (m[1] !== undefined) shape.push('/' + m[1].toLowerCase());
    else if (m[2] !== undefined) {
      const tag = m[2].toLowerCase();
      if (OTHER.has(tag)) return null;
      const names = [];
      for (const a of m[3].matchAll(ATTR)) {
        const value = decode(a[2] ?? '');
        if (value === null || a[1].includes(':')) return null;
        names.push(a[1].toLowerCase());
        values.push({ attr: value });
      }
      shape.push(`<${tag} ${names.join(' ')}${m[4]}`);
    } else {
      const text = decode(m[5]);
      // A text of blanks alone may be dropped where it stands.
      if (text === null || !text.trim()) return null;
      shape.push('#');
      values.push({ text });
    }
  }
  return { shape: shape.join('>'), values };
}

// The slots of `card`, whose children were built from `html`: for each value, the node (and the
// attribute) holding it; null unless the card holds the markup's tokens exactly, one for one.
export function slotsOf(card, html) {
  const t = tokens(html);
  if (!t) return null;
  const parts = t.shape.split('>');
  const nodes = [];
  const stack = [];
  let parent = card;
  let next = card.firstChild;
  let v = 0;
  for (const part of parts) {
    if (part === '#') {
      if (!next || next.nodeType !== Node.TEXT_NODE || next.data !== t.values[v].text) return null;
      nodes.push(next);
      v++;
      next = next.nextSibling;
    } else if (part[0] === '/') {
      if (next || !stack.length || parent.localName.toLowerCase() !== part.slice(1)) return null;
      next = parent.nextSibling;
      parent = stack.pop();
    } else {
      const [tag, ...names] = part.slice(1).split(' ');
      const closed = names.length && names[names.length - 1].endsWith('/');
      if (closed) names[names.length - 1] = names[names.length - 1].slice(0, -1);
      const attrs = names.filter(Boolean);
      if (!next || next.nodeType !== Node.ELEMENT_NODE || next.localName.toLowerCase() !== tag) return null;
      if (next.attributes.length !== attrs.length) return null;
      for (let i = 0; i < attrs.length; i++) {
        const a = next.attributes[i];
        if (a.namespaceURI || a.name.toLowerCase() !== attrs[i] || a.value !== t.values[v].attr) return null;
        nodes.push([next, a.name]);
        v++;
      }
      // A void element, or one closed by its own tag in SVG, has no end tag; else its children follow.
      const svgClosed = closed && next.namespaceURI === 'http://www.w3.org/2000/svg';
      if (VOID.has(tag) || svgClosed) {
        if (next.firstChild || (closed && !svgClosed && !VOID.has(tag))) return null;
        next = next.nextSibling;
      } else {
        if (closed) return null;
        stack.push(parent);
        parent = next;
        next = next.firstChild;
      }
    }
  }
  if (stack.length || next) return null;
  return { shape: t.shape, values: t.values.map((x) => x.text ?? x.attr), nodes };
}

// Brings the card of `slots` to what `html` would parse into, when it has the same shape: true
// then (and `slots` holds the new values), false when the card must be built anew.
export function refill(slots, html) {
  const t = tokens(html);
  if (!t || t.shape !== slots.shape) return false;
  const { values, nodes } = slots;
  for (let i = 0; i < values.length; i++) {
    const value = t.values[i].text ?? t.values[i].attr;
    if (value === values[i]) continue;
    const node = nodes[i];
    if (Array.isArray(node)) node[0].setAttribute(node[1], value);
    else node.data = value;
    values[i] = value;
  }
  return true;
}
