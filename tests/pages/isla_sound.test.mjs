// The island's generated sounds, read from the audio graph the page builds: each node made, what
// it connects to, its settings and the changes scheduled on its values.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { STYLE, startIsla, openIsla, emit, run, inPage, done } from './isla_harness.mjs';

let stop;
before(async () => { stop = await startIsla(); });
after(async () => { await stop?.(); });

// Runs in the page before its scripts: every node an audio context makes is numbered, and its
// connections, value changes, starts and stops are kept on it.
function recordAudio() {
  const nodes = [];
  window.audioNodes = nodes;
  window.audioContexts = 0;
  const Base = window.AudioContext;
  window.AudioContext = class extends Base {
    constructor(...a) {
      super(...a);
      window.audioContexts++;
    }
  };
  const PARAMS = ['gain', 'frequency', 'detune', 'Q', 'delayTime'];
  const note = (n) => {
    if (n.__id !== undefined) return n.__id;
    n.__id = nodes.length;
    n.__to = [];
    n.__starts = [];
    n.__stops = [];
    nodes.push(n);
    for (const k of PARAMS) if (n[k] instanceof AudioParam) { n[k].__owner = `${n.__id}.${k}`; n[k].__calls = []; }
    return n.__id;
  };
  for (const m of ['createGain', 'createOscillator', 'createBiquadFilter', 'createDelay', 'createBufferSource']) {
    const make = BaseAudioContext.prototype[m];
    BaseAudioContext.prototype[m] = function (...a) {
      const n = make.apply(this, a);
      note(n);
      return n;
    };
  }
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (to, ...rest) {
    if (this.__to) this.__to.push(to instanceof AudioParam ? to.__owner : to instanceof AudioDestinationNode ? 'out' : to.__id);
    return connect.call(this, to, ...rest);
  };
  // Each change as [what, value, time].
  const CHANGES = { setValueAtTime: 'set', linearRampToValueAtTime: 'linearRamp', exponentialRampToValueAtTime: 'exponentialRamp', cancelScheduledValues: 'cancel' };
  for (const [m, name] of Object.entries(CHANGES)) {
    const f = AudioParam.prototype[m];
    AudioParam.prototype[m] = function (...a) {
      if (this.__calls) this.__calls.push(name === 'cancel' ? [name, null, a[0]] : [name, a[0], a[1]]);
      return f.apply(this, a);
    };
  }
  for (const proto of [AudioScheduledSourceNode.prototype, AudioBufferSourceNode.prototype]) {
    for (const m of ['start', 'stop']) {
      if (!Object.prototype.hasOwnProperty.call(proto, m)) continue;
      const f = proto[m];
      proto[m] = function (...a) {
        this['__' + m + 's'].push(a[0] === undefined ? 'now' : a[0]);
        return f.apply(this, a);
      };
    }
  }
}

// The graph as plain data, from the node numbered `from` on; times stay on the audio clock.
function graph(page, from = 0) {
  return page.evaluate((first) => {
    const r = (v) => Math.round(v * 1e6) / 1e6;
    return window.audioNodes.slice(first).map((n) => {
      const o = { id: n.__id, kind: n.constructor.name.replace('Node', ''), to: n.__to, starts: n.__starts, stops: n.__stops };
      if (n.type) o.type = n.type;
      if (n.frequency) o.hz = r(n.frequency.value);
      if (n.detune) o.detune = n.detune.value;
      if (n.delayTime) o.delay = r(n.delayTime.value);
      if (n.buffer) o.buffer = [n.buffer.numberOfChannels, r(n.buffer.duration)];
      if (n.loop) o.loop = true;
      if (n.gain) {
        o.gain = r(n.gain.value);
        o.calls = n.gain.__calls.map(([m, v, t]) => [m, v === null ? null : r(v), t]);
      }
      return o;
    });
  }, from);
}

// Value changes with their times made relative to the first one.
const relative = (calls) => calls.map(([m, v, t]) => [m, v, Math.round((t - calls[0][2]) * 1000) / 1000]);

async function openSounds() {
  const page = await openIsla({ init: recordAudio });
  await emit(page, 'isla:hover', true);
  await page.click('[data-tab="1"]');
  return page;
}

const NOISES = [
  // chip, the chain after the looping source [type, Hz], output level
  ['rain', [['highpass', 500], ['lowpass', 7000]], 0.42],
  ['white', [['lowpass', 9000]], 0.16],
  ['brown', [['lowpass', 900]], 0.5],
];

test('a noise loops six seconds of two channels through its filters into a gain that fades in over 1.2 s', async () => {
  for (const [kind, chain, level] of NOISES) {
    const page = await openSounds();
    await page.click(`[data-noise="${kind}"]`);
    const g = await graph(page);
    const src = g.find((n) => n.kind === 'AudioBufferSource');
    assert.deepEqual([src.buffer, src.loop, src.starts], [[2, 6], true, ['now']], kind);
    let at = src;
    for (const [type, hz] of chain) {
      at = g[at.to[0]];
      assert.deepEqual([at.kind, at.type, at.hz], ['BiquadFilter', type, hz], kind);
    }
    const out = g[at.to[0]];
    assert.deepEqual(out.to, ['out']);
    assert.deepEqual(relative(out.calls), [['set', 0, 0], ['linearRamp', level, 1.2]], kind);
    assert.equal(await page.locator(`[data-noise="${kind}"].on`).count(), 1, 'its chip is lit');
    await done(page);
  }
});

test('the sea swells through a gain moved by a 0.1 Hz sine; calm plays detuned chords and bells with an echo', async () => {
  const page = await openSounds();
  await page.click('[data-noise="sea"]');
  const sea = await graph(page);
  const src = sea.find((n) => n.kind === 'AudioBufferSource');
  const lp = sea[src.to[0]];
  const swell = sea[lp.to[0]];
  const lfo = sea.find((n) => n.kind === 'Oscillator');
  const depth = sea[lfo.to[0]];
  assert.deepEqual([lp.type, lp.hz, swell.gain, lfo.hz, lfo.type, depth.gain, depth.to], ['lowpass', 1100, 0.55, 0.1, 'sine', 0.42, [`${swell.id}.gain`]]);
  assert.deepEqual(relative(sea[swell.to[0]].calls), [['set', 0, 0], ['linearRamp', 0.6, 1.2]]);

  await page.evaluate(() => { let i = 0; Math.random = () => [0.99, 0.5, 0.2, 0.7, 0.1, 0.3][i++ % 6]; });
  const first = sea.length;
  await page.click('[data-noise="calm"]');
  const calm = await graph(page, first);
  const byId = new Map(calm.map((n) => [n.id, n]));
  const out = calm[0];
  assert.deepEqual(relative(out.calls), [['set', 0, 0], ['linearRamp', 0.9, 2]]);
  const lowpass = calm.find((n) => n.kind === 'BiquadFilter');
  const delay = calm.find((n) => n.kind === 'Delay');
  assert.deepEqual([lowpass.type, lowpass.hz, lowpass.to], ['lowpass', 1400, [out.id]]);
  const feedback = byId.get(delay.to[0]);
  const wet = byId.get(delay.to[1]);
  assert.deepEqual([delay.delay, feedback.gain, feedback.to, wet.gain, wet.to], [0.42, 0.38, [delay.id], 0.3, [out.id]]);
  // The first chord, Cmaj7: each note from two oscillators 10 cents apart into its own envelope.
  const oscs = calm.filter((n) => n.kind === 'Oscillator');
  const chord = oscs.filter((o) => byId.get(o.to[0]).to[0] === lowpass.id && byId.get(o.to[0]).to.length === 1);
  // The audio values are 32-bit floats.
  const hz = (m) => Math.round(Math.fround(440 * 2 ** ((m - 69) / 12)) * 1e6) / 1e6;
  assert.deepEqual(chord.map((o) => [o.hz, o.detune, o.type]), [48, 55, 59, 64].flatMap((m) => [-5, 5].map((c) => [hz(m), c, m < 50 ? 'sine' : 'triangle'])));
  const t0 = chord[0].starts[0];
  assert.deepEqual(chord.map((o) => [o.starts[0] - t0, Math.round((o.stops[0] - t0) * 1000) / 1000]), chord.map(() => [0, 9.6]));
  const env = byId.get(chord[0].to[0]);
  assert.deepEqual(env.calls.map(([m, v, t]) => [m, v, Math.round((t - t0) * 1000) / 1000]), [['set', 0, 0], ['linearRamp', 0.05, 2.5], ['set', 0.05, 6.5], ['linearRamp', 0, 9.5]]);
  assert.equal(byId.get(chord[2].to[0]).calls[1][1], 0.022, 'notes from 50 up are softer');
  // Bells: 2 + a random 0 or 1 of them, on the pentatonic notes, into the filter and the echo.
  const bells = oscs.filter((o) => !chord.includes(o));
  assert.equal(bells.length, 3);
  for (const b of bells) {
    const g = byId.get(b.to[0]);
    assert.deepEqual(g.to, [lowpass.id, delay.id]);
    assert.ok([72, 74, 76, 79, 81, 84].map(hz).includes(b.hz), String(b.hz));
    const s = b.starts[0] - t0;
    assert.ok(s >= 0.8 && s < 7.3, String(s));
    assert.deepEqual(g.calls.map(([m, v, t]) => [m, v, Math.round((t - b.starts[0]) * 1000) / 1000]), [['set', 0, 0], ['linearRamp', 0.035, 0.01], ['exponentialRamp', 0.0005, 2.6]]);
  }
  assert.equal(await page.evaluate(() => window.audioContexts), 1, 'one audio context for the page');
  await done(page);
});

test('stopping a sound fades it over 0.6 s and stops its own sources 700 ms later, never a sound started since', async () => {
  const page = await openSounds();
  await page.click('[data-noise="rain"]');
  await page.click('[data-noise="sea"]');
  let g = await graph(page);
  const [rain, sea] = g.filter((n) => n.kind === 'AudioBufferSource');
  const rainOut = g.find((n) => n.kind === 'Gain' && n.to[0] === 'out');
  assert.deepEqual(relative(rainOut.calls.slice(2)).map(([m, v, t]) => [m, m === 'set' ? typeof v : v, t]), [['cancel', null, 0], ['set', 'number', 0], ['linearRamp', 0, 0.6]]);
  await run(page, 699);
  assert.deepEqual((await graph(page))[rain.id].stops, [], 'not before 700 ms');
  await run(page, 1);
  g = await graph(page);
  assert.deepEqual(g[rain.id].stops, ['now'], 'the rain stops');
  const seaSources = g.filter((n) => n.id !== rain.id && (n.kind === 'AudioBufferSource' || n.kind === 'Oscillator'));
  assert.deepEqual(seaSources.map((n) => n.stops), [[], []], 'the sea started after it goes on');
  assert.equal(await page.locator('[data-noise="sea"].on').count(), 1);

  await page.click('[data-noise="sea"]');
  await run(page, 700);
  g = await graph(page);
  assert.deepEqual([g[sea.id].stops, g.find((n) => n.kind === 'Oscillator').stops], [['now'], ['now']], 'the sea and its swell stop');
  assert.equal(await page.locator('.chip.on').count(), 0);
  await done(page);
});

test('the timer chime and the soft chime are short sine tones with their own envelopes', async () => {
  const page = await openIsla({ init: recordAudio, style: { ...STYLE } });
  await inPage(page, './isla/timers.js', 'startTimer', 1);
  await run(page, 1000);
  await inPage(page, './isla/sound.js', 'chimeSoft');
  const g = await graph(page);
  const tones = g.filter((n) => n.kind === 'Oscillator').map((o) => ({ o, env: g[o.to[0]] }));
  const t0 = tones[0].o.starts[0];
  const soft0 = tones[3].o.starts[0];
  const shape = ({ o, env }, base) => [o.type, o.hz, Math.round((o.starts[0] - base) * 1000) / 1000, Math.round((o.stops[0] - o.starts[0]) * 1000) / 1000,
    env.calls.map(([m, v, t]) => [m, v, Math.round((t - o.starts[0]) * 1000) / 1000]), env.to];
  assert.deepEqual(tones.slice(0, 3).map((t) => shape(t, t0)), [[880, 0], [1318.5, 0.16], [1760, 0.32]].map(([hz, at]) =>
    ['sine', hz, at, 1, [['set', 0, 0], ['linearRamp', 0.18, 0.02], ['exponentialRamp', 0.0001, 0.9]], ['out']]));
  assert.deepEqual(tones.slice(3).map((t) => shape(t, soft0)), [[1046.5, 0], [1568, 0.1]].map(([hz, at]) =>
    ['sine', hz, at, 0.55, [['set', 0, 0], ['linearRamp', 0.1, 0.02], ['exponentialRamp', 0.0001, 0.5]], ['out']]));
  assert.equal(tones.length, 5);
  await done(page);
});

const BUFFERS = [
  // kind, the first two samples of the first channel from the noise w0, w1
  ['white', (w0, w1) => [0.5 * w0, 0.5 * w1]],
  ['brown', (w0, w1) => { const a = (0.02 * w0) / 1.02; return [3.5 * a, 3.5 * ((a + 0.02 * w1) / 1.02)]; }],
  ['pink', (w0, w1) => {
    const k = [[0.99886, 0.0555179], [0.99332, 0.0750759], [0.969, 0.153852], [0.8665, 0.3104856], [0.55, 0.5329522], [-0.7616, -0.016898]];
    const b = k.map(([, c]) => c * w0);
    const s0 = (b.reduce((x, y) => x + y, 0) + 0.5362 * w0) * 0.11;
    const b1 = k.map(([a, c], i) => a * b[i] + c * w1);
    return [s0, (b1.reduce((x, y) => x + y, 0) + 0.115926 * w0 + 0.5362 * w1) * 0.11];
  }],
];

test('noise buffers: white, brown and pink from their formulas, and the last 50 ms blended into the first', async () => {
  const page = await openIsla();
  for (const [kind, firstTwo] of BUFFERS) {
    const got = await page.evaluate(async (k) => {
      const { noiseBuffer } = await import('./isla/sound.js');
      const draws = [];
      const random = Math.random;
      Math.random = () => { const v = ((draws.length * 7919) % 997) / 997; draws.push(v); return v; };
      const buf = noiseBuffer(new OfflineAudioContext(2, 1, 8000), k);
      Math.random = random;
      const [a, b] = [buf.getChannelData(0), buf.getChannelData(1)];
      return { channels: buf.numberOfChannels, len: buf.length, head: [a[0], a[1]], w: draws.slice(0, 2).map((v) => v * 2 - 1),
        draws: draws.length, same: a.every((v, i) => v === b[i]), tail: Array.from(a.slice(-400)), start: Array.from(a.slice(0, 400)) };
    }, kind);
    assert.deepEqual([got.channels, got.len, got.draws, got.same], [2, 48000, 96000, false], kind);
    const want = firstTwo(...got.w);
    got.head.forEach((v, i) => assert.ok(Math.abs(v - want[i]) < 1e-6, `${kind} sample ${i}: ${v} != ${want[i]}`));
    if (kind !== 'white') continue;
    // White noise is 0.5 w per sample, so the blend can be checked sample by sample.
    const raw = (i) => 0.5 * ((((i * 7919) % 997) / 997) * 2 - 1);
    got.tail.forEach((v, i) => {
      const k = i / 400;
      const want2 = raw(48000 - 400 + i) * (1 - k) + got.start[i] * k;
      assert.ok(Math.abs(v - want2) < 1e-6, `blend at ${i}: ${v} != ${want2}`);
    });
  }
  await done(page);
});

test('an ambient sound goes on when a timer rings over it', async () => {
  const page = await openSounds();
  await page.click('[data-noise="brown"]');
  await page.click('[data-timer="60"]');
  await emit(page, 'isla:hover', false);
  await run(page, 60000);
  const g = await graph(page);
  assert.deepEqual(g.filter((n) => n.kind === 'AudioBufferSource').map((n) => n.stops), [[]]);
  assert.equal(g.filter((n) => n.kind === 'Oscillator').length, 3, 'the chime on top');
  assert.equal((await page.evaluate(() => window.QuillbeamIsla.state())).noise, 'brown');
  await done(page);
});
