// Keeps a user's scene still while its wallpaper is paused, whatever the scene's script does: such
// a scene may not listen to the pause message at all.
//
// Hidden, the frame (of another origin than this page) is neither drawn nor given animation
// frames by the browser, so a scene that animates by them costs nothing and goes on where it
// stopped once shown again. Its timers still run, though, so a scene paused for longer than
// RELEASE_MS is unloaded, which stops everything; it loads afresh when it plays again.
const RELEASE_MS = 10000;

// The frames held now: frame -> { src, timer, released }.
const held = new WeakMap();

export function holdScene(frame, playing) {
  const h = held.get(frame);
  if (playing) {
    if (!h) return;
    held.delete(frame);
    clearTimeout(h.timer);
    frame.style.visibility = '';
    if (h.released) {
      // It fades in again once loaded.
      frame.classList.remove('on');
      frame.src = h.src;
    }
    return;
  }
  if (h) return;
  frame.style.visibility = 'hidden';
  const hold = { src: frame.src, timer: 0, released: false };
  hold.timer = setTimeout(() => {
    hold.released = true;
    frame.src = 'about:blank';
  }, RELEASE_MS);
  held.set(frame, hold);
}
