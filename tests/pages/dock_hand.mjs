// The dock in the desktop view as a hand uses it: its page, an item's place on the screen, and the
// mouse moved onto the dock and pressed there. `session` gives the session of desktop_session.mjs
// once it has started.
import { until } from './harness.mjs';

export function dockHand(session) {
  const dock = async (fn, arg) => (await session().frameOf('dock')).evaluate(fn, arg);
  // An item's centre on the screen, by the end of its key.
  const itemOnScreen = async (tail) => {
    const w = await session().simWindow('dock');
    const c = await dock((t) => {
      const el = [...document.querySelectorAll('#row > .it')].find((e) => e.dataset.key.endsWith(t));
      const r = el.getBoundingClientRect();
      return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
    }, tail);
    return { x: Math.round(w.rect.left + c.x), y: Math.round(w.rect.top + c.y) };
  };
  // Moves onto a screen point of the dock and on a little once the dock takes the mouse there, as
  // a hand that keeps moving would.
  const onto = async (x, y, steps = 10) => {
    await session().moveTo(x, y, steps);
    await until(() => session().takesMouse('dock'), 'the dock taking the mouse');
    await session().moveTo(x + 2, y, 2);
    await session().moveTo(x, y, 2);
  };
  const widths = () => dock(() => [...document.querySelectorAll('#row > .it')].map((el) => el.getBoundingClientRect().width));
  // The mouse away from the dock and every icon back at its resting size, so that the items'
  // places are those the next hand movement starts from.
  const atRest = async () => {
    await session().moveTo(960, 300, 6);
    await until(async () => { const w = await widths(); return w.every((x) => Math.abs(x - w[0]) < 0.01); }, 'the icons at rest');
  };
  // The mouse pressed and let go at a screen point of the dock, without moving in between.
  const clickOn = async (at) => {
    await onto(at.x, at.y, 6);
    await session().cursorAt(at.x, at.y);
    await session().view.mouse.down();
    await session().view.mouse.up();
  };
  return { dock, itemOnScreen, onto, widths, atRest, clickOn };
}
