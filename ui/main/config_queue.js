// Settings changes. One set_config at a time: changes made while one is unanswered are merged and
// sent after its reply, on top of the record it stored, so two quick changes never undo each other.
import { call } from '../lib/toast.js';
import { S, repaint } from './state.js';

const queue = { inflight: null, queued: null, waiters: [] };

// Resolves with true once the change is stored, false when the core refused it.
export function saveConfig(patch) {
  return new Promise((resolve) => {
    queue.queued = Object.assign(queue.queued || {}, patch);
    queue.waiters.push(resolve);
    pump();
    repaint('settings');
  });
}

async function pump() {
  if (queue.inflight || !queue.queued) return;
  const patch = queue.queued;
  const waiters = queue.waiters;
  queue.queued = null;
  queue.waiters = [];
  queue.inflight = patch;
  let ok = false;
  try {
    const stored = await call('set_config', { config: Object.assign({}, S.config, patch) });
    if (stored && typeof stored === 'object') S.config = stored;
    ok = true;
  } catch (e) { /* the toast is shown; the copy stays */ }
  queue.inflight = null;
  repaint('settings', 'live');
  for (const w of waiters) w(ok);
  pump();
}

// The record the controls show: the stored copy with the changes still on their way.
export const shownConfig = () => Object.assign({}, S.config, queue.inflight || {}, queue.queued || {});
