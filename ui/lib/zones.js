// Reports an overlay page's solid zones to the core, so that the rest of its window lets clicks
// through. `read` gives the command's arguments: rectangles [x, y, w, h] or null. They are sent
// only when they changed in whole pixels since the last report, which `state.lastHit` keeps.
import { invoke } from './shell.js';

export function zoneReporter(command, state, read) {
  const report = () => {
    const args = read();
    const key = JSON.stringify(Object.values(args).map((r) => r && r.map(Math.round)));
    if (key === state.lastHit) return;
    state.lastHit = key;
    invoke(command, args).catch(() => {});
  };
  // A report that is always sent.
  const force = () => {
    state.lastHit = '';
    report();
  };
  return { report, force };
}
