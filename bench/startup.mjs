// Start-up time: from starting the process to the main window's page being served, median of
// 20 runs on fresh simulated drives. Run with scripts/bench.
import { performance } from 'node:perf_hooks';
import { startHost } from '../tests/pages/harness.mjs';

const RUNS = Number(process.env.QB_BENCH_RUNS || 20);
const times = [];
for (let i = 0; i < RUNS; i++) {
  const t0 = performance.now();
  const app = await startHost({ product: true });
  const url = await app.windowUrl('main');
  const res = await fetch(url);
  await res.text();
  if (res.status !== 200) throw new Error(`the main page answered ${res.status}`);
  times.push(performance.now() - t0);
  await app.stop();
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`start-up to the main page served, ${RUNS} runs: median ${median.toFixed(1)} ms, ` +
  `min ${times[0].toFixed(1)} ms, max ${times[times.length - 1].toFixed(1)} ms (target: under 150 ms)`);
