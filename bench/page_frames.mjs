// The work of a page's main thread for one frame, read from a DevTools trace of the page: the
// script that changed the page, then the style recalculation, layout, pre-paint, paint and
// layerization of the frame it made. The page brackets each frame with console.timeStamp marks
// (`IN_PAGE` below); the browser's own trace events of those steps are added up between the marks,
// so the time spent waiting for the frame's turn counts for nothing. Raster and compositing run on
// other threads and are not part of it.

// The trace events of each step; an event nested in another one counted is part of that one.
const STEPS = { UpdateLayoutTree: 'style', Layout: 'layout', PrePaint: 'paint', Paint: 'paint', Layerize: 'paint' };
const PREFIX = 'qbf:';

// In the page: `await window.__qbFrame(label, show)` runs `show`, then waits until the frame it made
// is painted (a task queued from that frame's animation callbacks runs after its paint).
export const IN_PAGE = `window.__qbFrame = async (label, show) => {
  console.timeStamp('${PREFIX}' + label + ':start');
  show();
  console.timeStamp('${PREFIX}' + label + ':script');
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
  console.timeStamp('${PREFIX}' + label + ':end');
};`;

// Starts tracing `page`; the function it gives stops the trace and returns the frames by label, in
// the order the page made them, each { script, style, layout, paint, total } in ms.
export async function traceFrames(page) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', (m) => { for (const e of m.value) events.push(e); });
  await cdp.send('Tracing.start', { traceConfig: { includedCategories: ['devtools.timeline'] }, transferMode: 'ReportEvents' });
  return async () => {
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.end');
    await complete;
    await cdp.detach();
    return framesOf(events);
  };
}

function framesOf(events) {
  const marks = events
    .filter((e) => e.name === 'TimeStamp' && String(e.args?.data?.message ?? '').startsWith(PREFIX))
    .sort((a, b) => a.ts - b.ts);
  if (!marks.length) return {};
  const { pid, tid } = marks[0];
  const work = [];
  let until = -Infinity;
  for (const e of events.filter((x) => x.ph === 'X' && x.pid === pid && x.tid === tid && STEPS[x.name]).sort((a, b) => a.ts - b.ts)) {
    if (e.ts < until) continue;
    work.push(e);
    until = e.ts + e.dur;
  }
  const frames = {};
  let open = null;
  let w = 0;
  for (const m of marks) {
    const text = m.args.data.message.slice(PREFIX.length);
    const label = text.slice(0, text.lastIndexOf(':'));
    const step = text.slice(text.lastIndexOf(':') + 1);
    if (step === 'start') open = { label, start: m.ts };
    else if (step === 'script' && open) open.script = m.ts;
    else if (step === 'end' && open && open.script !== undefined) {
      const f = { script: (open.script - open.start) / 1000, style: 0, layout: 0, paint: 0 };
      while (w < work.length && work[w].ts < open.start) w++;
      for (; w < work.length && work[w].ts < m.ts; w++) {
        const ms = work[w].dur / 1000;
        f[STEPS[work[w].name]] += ms;
        // Style or layout read inside the script is counted as such, not as script.
        if (work[w].ts < open.script) f.script -= ms;
      }
      f.total = f.script + f.style + f.layout + f.paint;
      (frames[label] ||= []).push(f);
      open = null;
    }
  }
  return frames;
}
