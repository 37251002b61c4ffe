// The timer and the ambient sounds of the second page: start, extend, cancel, the once-a-second
// tick that rings at the end, and the sound chips.
import { tr } from '../lib/texts.js';
import { S, timerLeft } from './state.js';
import { render } from './render.js';
import { alertShow } from './alerts.js';
import { chime, playNoise, stopNoise } from './sound.js';

export function startTimer(seconds, label) {
  S.timer = { end: Date.now() + seconds * 1000, total: seconds, label: label || 'Temporizador' };
  render();
}

export function addMinute() {
  if (!S.timer) return;
  S.timer.end += 60000;
  S.timer.total += 60;
  render();
}

export function cancelTimer() {
  S.timer = null;
  render();
}

// Once a second: a timer that has run out rings and says so, important enough to show over a
// full-screen application; otherwise the numbers move on.
export function tick() {
  if (S.timer && timerLeft() <= 0) {
    const pomodoro = S.timer.label === 'Pomodoro';
    S.timer = null;
    chime();
    alertShow({
      icon: 'bell',
      title: tr('¡Tiempo!'),
      text: tr(pomodoro ? 'Pomodoro terminado · toma 5 minutos' : 'Tu temporizador terminó'),
      ms: 8000,
      important: true,
    });
    return;
  }
  render();
}

// A sound chip: the playing sound stops, another one takes its place.
export function toggleNoise(kind) {
  if (S.noise === kind) {
    stopNoise();
    S.noise = null;
  } else {
    S.noise = kind;
    playNoise(kind);
  }
  render();
}
