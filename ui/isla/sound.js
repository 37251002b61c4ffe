// Ambient sounds and chimes, generated with the audio graph: noise loops through filters, calm
// chords with bells, and the two short chimes. Nothing is read from a file.

const FADE_OUT_S = 0.6;
const STOP_AFTER_MS = 700;

let ctx = null;
// The ambient sound playing: its output gain, the sources to stop, and the calm scheduler.
let current = null;

function audio() {
  if (!ctx) ctx = new (window.AudioContext || window.webkitAudioContext)();
  if (ctx.state === 'suspended') ctx.resume().catch(() => {});
  return ctx;
}

const freq = (note) => 440 * 2 ** ((note - 69) / 12);

// Six seconds of two-channel noise whose last 50 ms blend into its start, so the loop has no seam.
export function noiseBuffer(c, kind) {
  const rate = c.sampleRate;
  const len = Math.floor(6 * rate);
  const buf = c.createBuffer(2, len, rate);
  for (let ch = 0; ch < 2; ch++) {
    const d = buf.getChannelData(ch);
    let last = 0;
    let b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (let i = 0; i < len; i++) {
      const w = Math.random() * 2 - 1;
      if (kind === 'white') {
        d[i] = 0.5 * w;
      } else if (kind === 'brown') {
        last = (last + 0.02 * w) / 1.02;
        d[i] = 3.5 * last;
      } else {
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.969 * b2 + w * 0.153852;
        b3 = 0.8665 * b3 + w * 0.3104856;
        b4 = 0.55 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.016898;
        d[i] = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.11;
        b6 = w * 0.115926;
      }
    }
    const f = Math.floor(0.05 * rate);
    for (let i = 0; i < f; i++) {
      const k = i / f;
      d[len - f + i] = d[len - f + i] * (1 - k) + d[i] * k;
    }
  }
  return buf;
}

const NOISES = {
  white: { buffer: 'white', chain: [['lowpass', 9000]], level: 0.16 },
  brown: { buffer: 'brown', chain: [['lowpass', 900]], level: 0.5 },
  rain: { buffer: 'pink', chain: [['highpass', 500], ['lowpass', 7000]], level: 0.42 },
  sea: { buffer: 'brown', chain: [['lowpass', 1100]], level: 0.6, swell: true },
};

function fadeIn(c, level, seconds) {
  const out = c.createGain();
  const t = c.currentTime;
  out.gain.setValueAtTime(0, t);
  out.gain.linearRampToValueAtTime(level, t + seconds);
  out.connect(c.destination);
  return out;
}

function gain(c, value) {
  const g = c.createGain();
  g.gain.value = value;
  return g;
}

function filter(c, type, hz) {
  const f = c.createBiquadFilter();
  f.type = type;
  f.frequency.value = hz;
  return f;
}

function playNoiseKind(c, kind) {
  const recipe = NOISES[kind];
  const src = c.createBufferSource();
  src.buffer = noiseBuffer(c, recipe.buffer);
  src.loop = true;
  const sound = { out: fadeIn(c, recipe.level, 1.2), sources: new Set([src]), timer: 0 };
  let node = src;
  for (const [type, hz] of recipe.chain) {
    const f = filter(c, type, hz);
    node.connect(f);
    node = f;
  }
  if (recipe.swell) {
    // The waves: a 0.1 Hz sine moves the swell's gain by 0.42 around 0.55.
    const swell = gain(c, 0.55);
    const depth = gain(c, 0.42);
    const lfo = c.createOscillator();
    lfo.frequency.value = 0.1;
    lfo.connect(depth);
    depth.connect(swell.gain);
    node.connect(swell);
    node = swell;
    lfo.start();
    sound.sources.add(lfo);
  }
  node.connect(sound.out);
  src.start();
  return sound;
}

const CHORDS = [[48, 55, 59, 64], [45, 52, 55, 60], [41, 48, 52, 57], [43, 50, 55, 59]];
const BELLS = [72, 74, 76, 79, 81, 84];

// A source that leaves the sound's list once it has ended, so a long calm session does not pile up.
function track(sound, osc) {
  sound.sources.add(osc);
  osc.onended = () => sound.sources.delete(osc);
}

function chord(c, sound, notes, t0, into) {
  for (const note of notes) {
    const peak = note < 50 ? 0.05 : 0.022;
    const g = c.createGain();
    g.gain.setValueAtTime(0, t0);
    g.gain.linearRampToValueAtTime(peak, t0 + 2.5);
    g.gain.setValueAtTime(peak, t0 + 6.5);
    g.gain.linearRampToValueAtTime(0, t0 + 9.5);
    g.connect(into);
    for (const cents of [-5, 5]) {
      const o = c.createOscillator();
      o.type = note < 50 ? 'sine' : 'triangle';
      o.frequency.value = freq(note);
      o.detune.value = cents;
      o.connect(g);
      o.start(t0);
      o.stop(t0 + 9.6);
      track(sound, o);
    }
  }
}

function bell(c, sound, t, outs) {
  const o = c.createOscillator();
  o.type = 'sine';
  o.frequency.value = freq(BELLS[Math.floor(Math.random() * BELLS.length)]);
  const g = c.createGain();
  g.gain.setValueAtTime(0, t);
  g.gain.linearRampToValueAtTime(0.035, t + 0.01);
  g.gain.exponentialRampToValueAtTime(0.0005, t + 2.6);
  o.connect(g);
  for (const out of outs) g.connect(out);
  o.start(t);
  o.stop(t + 2.7);
  track(sound, o);
}

// Chords every 8 s with two or three bells each, through a soft low-pass and an echo.
function playCalm(c) {
  const sound = { out: fadeIn(c, 0.9, 2), sources: new Set(), timer: 0 };
  const lp = filter(c, 'lowpass', 1400);
  lp.connect(sound.out);
  const delay = c.createDelay();
  delay.delayTime.value = 0.42;
  const feedback = gain(c, 0.38);
  const wet = gain(c, 0.3);
  delay.connect(feedback);
  feedback.connect(delay);
  delay.connect(wet);
  wet.connect(sound.out);
  let next = c.currentTime + 0.05;
  let n = 0;
  const schedule = () => {
    while (next < c.currentTime + 1) {
      chord(c, sound, CHORDS[n % CHORDS.length], next, lp);
      const bells = 2 + Math.floor(Math.random() * 2);
      for (let i = 0; i < bells; i++) bell(c, sound, next + 0.8 + Math.random() * 6.5, [lp, delay]);
      next += 8;
      n++;
    }
  };
  schedule();
  sound.timer = setInterval(schedule, 400);
  return sound;
}

// Fades the playing sound out and, a little after the fade, stops its own sources; a sound
// started meanwhile is not touched.
export function stopNoise() {
  const sound = current;
  if (!sound) return;
  current = null;
  clearInterval(sound.timer);
  const g = sound.out.gain;
  const t = ctx.currentTime;
  g.cancelScheduledValues(t);
  g.setValueAtTime(g.value, t);
  g.linearRampToValueAtTime(0, t + FADE_OUT_S);
  setTimeout(() => {
    for (const s of sound.sources) {
      try { s.stop(); } catch (e) { /* already stopped */ }
    }
    sound.sources.clear();
    sound.out.disconnect();
  }, STOP_AFTER_MS);
}

export function playNoise(kind) {
  try {
    const c = audio();
    stopNoise();
    current = kind === 'calm' ? playCalm(c) : NOISES[kind] ? playNoiseKind(c, kind) : null;
  } catch (e) { /* the engine refused the sound */ }
}

function tones(hz, gap, peak, fall, stop) {
  try {
    const c = audio();
    const t0 = c.currentTime;
    hz.forEach((f, i) => {
      const t = t0 + i * gap;
      const o = c.createOscillator();
      o.type = 'sine';
      o.frequency.value = f;
      const g = c.createGain();
      g.gain.setValueAtTime(0, t);
      g.gain.linearRampToValueAtTime(peak, t + 0.02);
      g.gain.exponentialRampToValueAtTime(0.0001, t + fall);
      o.connect(g);
      g.connect(c.destination);
      o.start(t);
      o.stop(t + stop);
    });
  } catch (e) { /* no sound */ }
}

// Timer finished: three rising tones.
export const chime = () => tones([880, 1318.5, 1760], 0.16, 0.18, 0.9, 1);
// Conversion finished: two soft tones.
export const chimeSoft = () => tones([1046.5, 1568], 0.1, 0.1, 0.5, 0.55);
