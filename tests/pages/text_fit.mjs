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
