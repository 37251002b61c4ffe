// What a person sees of a panel's labels in the desktop view: the pixels on the screen round a
// label, whether a window behind the panel shows through them, and how far the text stands out
// from its background. `session` is a session of desktop_session.mjs.
import { until } from './harness.mjs';

// The screen rectangle of an element of a window's page (on a monitor of scale 1), widened by
// `pad` pixels on each side.
export async function screenRect(session, label, selector, pad = 4) {
  const w = await session.simWindow(label);
  const r = await (await session.frameOf(label)).locator(selector).first().evaluate((el) => {
    const b = el.getBoundingClientRect();
    return [b.left, b.top, b.right, b.bottom];
  });
  return {
    left: Math.floor(w.rect.left + r[0]) - pad, top: Math.floor(w.rect.top + r[1]) - pad,
    right: Math.ceil(w.rect.left + r[2]) + pad, bottom: Math.ceil(w.rect.top + r[3]) + pad,
  };
}

// The view's pixels of a screen rectangle, as the screen shows them: { width, height, data } with
// four bytes a pixel.
export async function pixelsAt(view, rect) {
  const [a, b] = await view.evaluate((r) => [window.__VIEW__.fromScreen(r.left, r.top), window.__VIEW__.fromScreen(r.right, r.bottom)], rect);
  const png = await view.screenshot({ clip: { x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y } });
  return view.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return { width: img.width, height: img.height, data: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
  }, png.toString('base64'));
}

// The largest difference of one colour channel between two pictures of the same rectangle: 0 when
// nothing behind the panel shows through it.
export function largestDifference(a, b) {
  let most = 0;
  for (let i = 0; i < a.data.length; i++) if (i % 4 !== 3) most = Math.max(most, Math.abs(a.data[i] - b.data[i]));
  return most;
}

const luminance = (r, g, b) => {
  const lin = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
};

// The contrast ratio (1 to 21) of a label's text against its background: the background is the
// commonest colour round the label, the text the pixel that differs most from it in luminance.
export function textContrast(px) {
  const counts = new Map();
  for (let i = 0; i < px.data.length; i += 4) {
    const k = (px.data[i] << 16) | (px.data[i + 1] << 8) | px.data[i + 2];
    counts.set(k, (counts.get(k) || 0) + 1);
  }
  const bg = [...counts].sort((x, y) => y[1] - x[1])[0][0];
  const lb = luminance(bg >> 16, (bg >> 8) & 255, bg & 255);
  let lt = lb;
  for (const k of counts.keys()) {
    const l = luminance(k >> 16, (k >> 8) & 255, k & 255);
    if (Math.abs(l - lb) > Math.abs(lt - lb)) lt = l;
  }
  return (Math.max(lb, lt) + 0.05) / (Math.min(lb, lt) + 0.05);
}

// Elements among `selectors` of a frame whose text runs past their box, as "selector: text".
export function overflowing(frame, selectors) {
  return frame.evaluate((sels) => sels.flatMap((s) => [...document.querySelectorAll(s)]
    .filter((el) => el.scrollWidth > el.clientWidth || el.scrollHeight > el.clientHeight)
    .map((el) => `${s}: ${el.textContent.trim()}`)), selectors);
}

// Notepad, a white window, alone on the desktop (every other application window and the main
// window minimised, so that the wallpaper lies behind the panels) and ready to be moved behind a
// panel: `place` moves it to a screen rectangle and returns once the view has drawn it there.
// Panels that hide on losing the focus are opened after this.
export async function whiteWindow(session) {
  const { windows } = (await session.scene()).sim;
  const w = windows.find((x) => x.role === 'app' && x.class === 'Notepad');
  const main = await session.simWindow('main');
  for (const o of windows) {
    if ((o.role === 'app' || o.hwnd === main.hwnd) && o.hwnd !== w.hwnd && !o.minimized) await session.control('minimize', { hwnd: o.hwnd });
  }
  if (w.minimized) await session.control('restore', { hwnd: w.hwnd });
  await session.control('activate', { hwnd: w.hwnd });
  const place = async (r) => {
    await session.control('move', { hwnd: w.hwnd, ...r });
    // The view draws a window by its visible frame.
    const { frame } = (await session.scene()).sim.windows.find((x) => x.hwnd === w.hwnd);
    await until(() => session.view.evaluate(([h, f]) => {
      const b = document.querySelector(`.w-app[data-hwnd="${h}"]`)?.getBoundingClientRect();
      const at = window.__VIEW__.fromScreen(f.left, f.top);
      return !!b && Math.abs(b.left - at.x) < 1 && Math.abs(b.top - at.y) < 1;
    }, [w.hwnd, frame]), 'the white window drawn in its place');
    // The next frame painted with it.
    await session.view.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  };
  return { hwnd: w.hwnd, place };
}

// Pictures of the labels of a panel with the white window behind it (`under`) and then moved
// away (`away`): for each label its largest difference between the two pictures and the contrast
// of its text over the white window. Each label is taken where it is at each picture, since a
// panel may redraw when a window moves, widened by `pad` pixels (a negative one shrinks it).
export async function overWhiteAndAway(session, label, selectors, { white, under, away, pad = 4 }) {
  const shoot = async () => {
    const px = [];
    for (const s of selectors) px.push(await pixelsAt(session.view, await screenRect(session, label, s, pad)));
    return px;
  };
  await white.place(under);
  const over = await shoot();
  await white.place(away);
  const bare = await shoot();
  return Object.fromEntries(selectors.map((s, i) => [s, {
    through: over[i].width === bare[i].width && over[i].height === bare[i].height ? largestDifference(over[i], bare[i]) : Infinity,
    contrast: Math.round(textContrast(over[i]) * 10) / 10,
  }]));
}
