// The machine's load beside every figure, and the exit status of a benchmark that misses.
import { readFileSync } from 'node:fs';

// "load 1.20 0.95 0.80": the run queue averaged over 1, 5 and 15 minutes, from /proc/loadavg.
export function machineLoad() {
  try {
    const [one, five, fifteen] = readFileSync('/proc/loadavg', 'utf8').split(' ').map(Number);
    return `load ${one.toFixed(2)} ${five.toFixed(2)} ${fifteen.toFixed(2)}`;
  } catch {
    return 'load unknown';
  }
}

// Prints a figure that has no target of its own, with the load beside it.
export function note(line) {
  console.log(`${line} [${machineLoad()}]`);
}

// Prints a figure's line with the load beside it; a figure that missed its target makes the
// benchmark exit non-zero once it has printed everything else.
export function report(line, held) {
  console.log(`${line} [${machineLoad()}]${held ? '' : ' MISSED'}`);
  if (!held) process.exitCode = 1;
}
