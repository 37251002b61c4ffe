// Quillbeam itself in the desktop view, for tests that drive it as a person would: the product
// on a fresh sim, one browser with the view open at zoom 1 and the tour marked done, and the
// calls those tests share (the scene, the sim's controls, windows by label, the main page's
// commands and settings, the mouse in screen pixels). `root` starts Quillbeam again on the sim of
// a session stopped with `stop({ keep: true })`.
import assert from 'node:assert/strict';
import { startHost, launchBrowser, openDesktopView, together, until } from './harness.mjs';

export async function startDesktop({ clock = false, scenario, reducedMotion, root } = {}) {
  const [app, browser] = await together(startHost({ product: true, scenario, root }), launchBrowser());
  const ctx = await browser.newContext({ viewport: { width: 2000, height: 1150 }, reducedMotion });
  if (clock) await ctx.clock.install();
  await ctx.addInitScript(() => localStorage.setItem('quillbeam_tour_done_v1', '1'));
  const view = await openDesktopView(ctx, app);
  await view.evaluate(() => window.__VIEW__.setZoom(1));

  const scene = () => app.api('scene');
  const control = (op, args) => app.api('control', { op, args });
  // The sim's record of the window a label names; null while there is none.
  const simWindow = async (label) => {
    const s = await scene();
    const hwnd = s.windows.find((w) => w.label === label)?.hwnd;
    return hwnd ? s.sim.windows.find((w) => w.hwnd === hwnd) : null;
  };
  // Whether a window takes the mouse: the sim lets no press through it, and neither does its frame
  // in the view.
  const takesMouse = async (label) => {
    const w = await simWindow(label);
    return !!w && !w.clickThrough &&
      view.evaluate((l) => !document.querySelector(`iframe[data-label="${l}"]`)?.classList.contains('click-through'), label);
  };
  const appHwnd = async (title) => (await scene()).sim.windows.find((w) => w.role === 'app' && w.title === title).hwnd;
  // A window's page, as a frame of the view.
  const frameOf = async (label) => {
    const el = await view.$(`iframe[data-label="${label}"]`);
    return el && el.contentFrame();
  };
  const invokeMain = async (cmd, args) => (await frameOf('main')).evaluate(([c, a]) => window.__SHELL__.core.invoke(c, a), [cmd, args]);
  const setConfig = async (patch) => {
    const { config } = await invokeMain('get_state', {});
    return invokeMain('set_config', { config: { ...config, ...patch } });
  };
  // Moves the mouse to a screen point in steps, as a hand would.
  const moveTo = async (x, y, steps = 8) => {
    const c = await view.evaluate(([sx, sy]) => window.__VIEW__.fromScreen(sx, sy), [x, y]);
    await view.mouse.move(c.x, c.y, { steps });
  };
  // Waits for `fn` with the hand resting at a screen point; when nothing comes, it stirs the mouse
  // on the spot now and then, as a person whose pointer did not react would (a report can be lost
  // while the view's link reconnects on a busy machine).
  const stirUntil = (x, y, fn, what) => {
    let polls = 0;
    return until(async () => {
      if (await fn()) return true;
      if (++polls % 20 === 0) {
        await moveTo(x + 1, y, 1);
        await moveTo(x, y, 1);
      }
      return false;
    }, what);
  };
  // The sim's cursor follows the view's mouse once per frame; the watchers see it from there.
  const cursorAt = (x, y) => stirUntil(x, y, async () => {
    const k = (await scene()).sim.cursor;
    return k.x === x && k.y === y;
  }, `the cursor at ${x},${y}`);
  const clickAt = async (x, y) => {
    await moveTo(x, y);
    await cursorAt(x, y);
    await view.mouse.down();
    await view.mouse.up();
  };
  // The left button held as a hand holds it, long enough for the watchers' polls to see it.
  const holdButton = async (down) => {
    await (down ? view.mouse.down() : view.mouse.up());
    await until(async () => (await scene()).sim.cursor.left === down, down ? 'the button down' : 'the button up');
    await new Promise((r) => setTimeout(r, 120));
  };
  // A short still click whose effect `done` tells. The hand's press is longer than a person's when
  // the machine is busy, past what counts as a click: nothing then happens, and like a person it
  // clicks again.
  const clickUntil = (done, what) => until(async () => {
    await holdButton(true);
    await holdButton(false);
    return until(done, what, 3000).catch(() => false);
  }, what);
  // The sim's journal: the mark of its last record, and the programs and targets started since a mark.
  const journalMark = async () => (await control('journal', {})).last;
  const startsSince = async (since) => (await control('journal', { since })).records
    .filter((r) => r.op === 'spawn_detached' || r.op === 'shell_open')
    .map((r) => (r.op === 'shell_open' ? r.args.target : r.args.argv.join(' ')));
  // Ends the browser, then Quillbeam, which must end cleanly; `keep` leaves its sim in place.
  const stop = async ({ keep = false } = {}) => {
    await browser.close();
    const r = await app.stop({ keep });
    assert.equal(r?.code, 0, 'Quillbeam ends cleanly: ' + app.stderr.join(''));
  };
  return { app, browser, view, scene, control, simWindow, takesMouse, appHwnd, frameOf, invokeMain, setConfig, moveTo, stirUntil, cursorAt, clickAt, holdButton, clickUntil, journalMark, startsSince, stop };
}
