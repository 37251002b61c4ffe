// Start-up time: from starting the process to the main window's page being served, median of
// 20 runs on fresh simulated drives, with the CPU time the core's threads had used by then (from
// /proc, so a busy machine shows what the start itself costs). Target: under 60 ms on a quiet
// machine. Run with scripts/bench.
import { cpuNs } from './proc_cpu.mjs';
import { performance } from 'node:perf_hooks';
import { startHost } from '../tests/pages/harness.mjs';

const RUNS = Number(process.env.QB_BENCH_RUNS || 20);
const TARGET_MS = 60;

// Time on a CPU of every thread the process still has, in ms.
const cpuMs = (pid) => cpuNs(pid) / 1e6;

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const times = [], cpu = [];
for (let i = 0; i < RUNS; i++) {
  const t0 = performance.now();
  const app = await startHost({ product: true });
  const url = await app.windowUrl('main');
  const res = await fetch(url);
  await res.text();
  if (res.status !== 200) throw new Error(`the main page answered ${res.status}`);
  times.push(performance.now() - t0);
  cpu.push(cpuMs(app.child.pid));
  await app.stop();
}
console.log(`start-up to the main page served: ${median(times).toFixed(1)} ms (target < ${TARGET_MS} ms; ` +
  `median of ${RUNS}, min ${Math.min(...times).toFixed(1)} ms, max ${Math.max(...times).toFixed(1)} ms; ` +
  `CPU of the core's threads ${median(cpu).toFixed(1)} ms)`);
