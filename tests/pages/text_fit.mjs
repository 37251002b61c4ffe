// What a person would find cut or covered among the texts of a page: every element that holds text
// of its own, inside the boxes `within` selects, is checked for text that its element cuts (an
// ellipsis, or hidden past its edge), text that lies outside its box (clipped by it) and text that
// lies under one of the controls `covers` selects in the same box. Gives one line per fault.
export const cutTexts = (frame, within, { covers = [] } = {}) => frame.evaluate(([within, covers]) => {
  const faults = [];
  const meets = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
  const inside = (a, b) => a.left >= b.left - 1 && a.right <= b.right + 1 && a.top >= b.top - 1 && a.bottom <= b.bottom + 1;
  for (const box of document.querySelectorAll(within)) {
    const edge = box.getBoundingClientRect();
    const controls = covers.flatMap((sel) => [...box.querySelectorAll(sel)]);
    const name = box.dataset.id || box.className || box.id;
    for (const el of box.querySelectorAll('*')) {
      if (!el.getClientRects().length || controls.some((c) => c.contains(el))) continue;
      const own = [...el.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
      if (!own.length) continue;
      const text = el.textContent.trim();
      const cs = getComputedStyle(el);
      const clipsX = cs.display !== 'inline' && cs.overflowX !== 'visible';
      const clipsY = cs.display !== 'inline' && cs.overflowY !== 'visible';
      if ((clipsX && el.scrollWidth > el.clientWidth + 1) || (clipsY && el.scrollHeight > el.clientHeight + 1)) {
        faults.push(`${name}: "${text}" overflows its box (${el.scrollWidth}x${el.scrollHeight} in ${el.clientWidth}x${el.clientHeight})`);
        continue;
      }
      // The text's extent, but no taller than its element's lines: a large font's ascent and descent
      // reach past a line of height 1 without ink there.
      const line = el.getBoundingClientRect();
      const range = document.createRange();
      for (const n of own) {
        range.selectNodeContents(n);
        const t = range.getBoundingClientRect();
        const r = { left: t.left, right: t.right, top: Math.max(t.top, line.top), bottom: Math.min(t.bottom, line.bottom) };
        if (!inside(r, edge)) faults.push(`${name}: "${text}" lies outside its box`);
        else if (controls.some((c) => meets(r, c.getBoundingClientRect()))) faults.push(`${name}: "${text}" lies under a control`);
      }
    }
  }
  return faults;
}, [within, covers]);

// The boxes `boxes` selects that `over` lies on where the two meet (at the middle of their
// overlap), by their data-id.
export const coveredBy = (frame, over, boxes) => frame.evaluate(([over, boxes]) => {
  const top = document.querySelector(over);
  const t = top.getBoundingClientRect();
  return [...document.querySelectorAll(boxes)].filter((c) => {
    const r = c.getBoundingClientRect();
    const x = (Math.max(t.left, r.left) + Math.min(t.right, r.right)) / 2;
    const y = (Math.max(t.top, r.top) + Math.min(t.bottom, r.bottom)) / 2;
    if (x <= Math.max(t.left, r.left) || y <= Math.max(t.top, r.top)) return false;
    const stack = document.elementsFromPoint(x, y);
    const box = stack.findIndex((e) => c.contains(e));
    return box >= 0 && stack.findIndex((e) => top.contains(e)) >= 0 && stack.findIndex((e) => top.contains(e)) < box;
  }).map((c) => c.dataset.id);
}, [over, boxes]);

// Elements `selector` selects whose own text runs onto a second line, for labels that a person
// reads on one: "selector: text" for each.
export const wrappedTexts = (frame, selector) => frame.evaluate((sel) => [...document.querySelectorAll(sel)]
  .filter((el) => el.getClientRects().length && el.textContent.trim())
  .filter((el) => {
    const range = document.createRange();
    const tops = new Set();
    for (const n of el.childNodes) {
      if (n.nodeType !== Node.TEXT_NODE || !n.textContent.trim()) continue;
      range.selectNodeContents(n);
      for (const r of range.getClientRects()) if (r.width > 0) tops.add(Math.round(r.top));
    }
    return tops.size > 1;
  })
  .map((el) => `${sel}: "${el.textContent.trim()}" wraps`), selector);

// Text fields `selector` selects whose placeholder is wider than the room for text inside them.
export const cutPlaceholders = (frame, selector) => frame.evaluate((sel) => {
  const g = document.createElement('canvas').getContext('2d');
  return [...document.querySelectorAll(sel)].filter((el) => el.getClientRects().length && el.placeholder).flatMap((el) => {
    const cs = getComputedStyle(el, '::placeholder');
    g.font = `${cs.fontStyle} ${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
    g.letterSpacing = cs.letterSpacing === 'normal' ? '0px' : cs.letterSpacing;
    const own = getComputedStyle(el);
    const room = el.clientWidth - parseFloat(own.paddingLeft) - parseFloat(own.paddingRight);
    const width = g.measureText(el.placeholder).width;
    return width > room + 0.5 ? [`${sel}: "${el.placeholder}" needs ${Math.ceil(width)} px of ${Math.floor(room)}`] : [];
  });
}, selector);

// Controls that belong together in a row that may wrap (those `items` selects inside each box
// `rows` selects): one left alone on a line while the others went on another, as "text alone on
// its line".
export const strandedInRow = (frame, rows, items) => frame.evaluate(([rows, items]) => [...document.querySelectorAll(rows)].flatMap((row) => {
  const shown = [...row.querySelectorAll(items)].filter((c) => c.getClientRects().length && c.getBoundingClientRect().width > 0 && c.textContent.trim());
  const lines = [];
  for (const c of shown) {
    const r = c.getBoundingClientRect();
    const line = lines.find((l) => Math.abs(l.top - r.top) < r.height / 2);
    if (line) line.items.push(c); else lines.push({ top: r.top, items: [c] });
  }
  if (lines.length < 2) return [];
  return lines.filter((l) => l.items.length === 1).map((l) => `"${l.items[0].textContent.trim()}" alone on its line`);
}), [rows, items]);
