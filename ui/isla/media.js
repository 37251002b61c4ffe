// Now playing: the record from the core, the song alert for a new song, and the media buttons.
import { invoke } from '../lib/shell.js';
import { S, mediaPosition } from './state.js';
import { render } from './render.js';
import { alertShow } from './alerts.js';

const SAME_APP_QUIET_MS = 90000;
let lastSongAlert = -Infinity;

const str = (v) => (typeof v === 'string' ? v : '');

// A record without `art` has the cover the page was sent last.
function record(p, prev) {
  if (!p || typeof p !== 'object') return null;
  const art = 'art' in p ? p.art : prev ? prev.art : null;
  return {
    title: str(p.title), artist: str(p.artist), app: str(p.app), playing: p.playing === true,
    position: Number.isFinite(p.position) ? p.position : 0, duration: Number.isFinite(p.duration) ? p.duration : 0,
    art: typeof art === 'string' ? art : null,
  };
}

// A page that came after the cover was sent asks for the whole record once.
function fetchCover() {
  invoke('media_now').then((full) => {
    const m = S.media;
    if (!m || !full || full.title !== m.title || full.artist !== m.artist || typeof full.art !== 'string') return;
    m.art = full.art;
    render();
  }, () => {});
}

// `isla:media`: a new song that plays announces itself, unless the cursor is on the island or the
// same application had a song alert less than 90 s ago.
export function onMedia(p) {
  const prev = S.media;
  const m = record(p, prev);
  S.media = m;
  if (m && !prev && !('art' in p)) fetchCover();
  S.mediaAt = Date.now();
  const now = Date.now();
  const quiet = prev && prev.app === m?.app && now - lastSongAlert < SAME_APP_QUIET_MS;
  if (m && m.title && m.playing && (!prev || prev.title !== m.title) && !S.hover && !quiet) {
    lastSongAlert = now;
    alertShow({ icon: 'music', title: m.title, text: [m.artist, m.app].filter(Boolean).join(' · '), ms: 2800 });
    return;
  }
  render();
}

// A media button; play and pause change the page's record at once.
export function mediaControl(action) {
  invoke('media_control', { action }).catch(() => {});
  const m = S.media;
  if (action !== 'toggle' || !m) return;
  m.position = mediaPosition();
  S.mediaAt = Date.now();
  m.playing = !m.playing;
  render();
}
