// Start-up time: from starting the process to the main window's page being served, median of
// 20 runs, beside a bare process start measured in the same run (bench/bare_start: a process
// that only prints its address, answers the window-address call and serves one page, through
// the very steps the client takes with Quillbeam). Starts of the two alternate, so that the
// machine's load falls on both alike. Printed with them: the CPU time the core's threads had
// used by then and the number of its threads (from /proc, so a busy machine shows what the start
// itself costs), and the machine's load. Target: Quillbeam under 60 ms on a quiet machine; the
// run exits non-zero when it misses. Run with scripts/bench.
//
// Each run is Quillbeam's first start on a simulated computer that exists already: a fresh
// simulated drive is made by a maintenance run (--restore-taskbar, which finds nothing to put
// back) before the clock starts. On a fresh drive the sim first lays out the whole computer, its
// sample files, registry and notification database each flushed to the disk, which Windows
// never does at a program's start; that figure is printed beside, on its own line.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { note, report } from './machine_load.mjs';
import { cpuNs } from './proc_cpu.mjs';
import { buildDir, startHost } from '../tests/pages/harness.mjs';

const RUNS = Number(process.env.QB_BENCH_RUNS || 20);
const TARGET_MS = 60;
const FLOOR = [path.join(buildDir, 'bench/bare_start')];

// Time on a CPU of every thread the process still has, in ms.
const cpuMs = (pid) => cpuNs(pid) / 1e6;

// A fresh simulated drive with the simulated computer on it and nothing of Quillbeam's.
function madeComputer() {
  const root = mkdtempSync(path.join(tmpdir(), 'qb-sim-'));
  const made = spawnSync(path.join(buildDir, 'src/app/quillbeam'), ['--restore-taskbar'], {
    env: { ...process.env, QB_SIM_ROOT: root },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  if (made.status !== 0) throw new Error(`the maintenance run failed: ${made.stderr}`);
  return root;
}

// One start on `root` (or on a fresh drive of its own), of Quillbeam or, with `launcher`, of
// the floor standing in its place: wall and CPU time to the main page, and the threads by then.
async function start(root, launcher = []) {
  const t0 = performance.now();
  const app = await startHost({ product: true, launcher, env: root ? { QB_SIM_ROOT: root } : {} });
  const url = await app.windowUrl('main');
  const res = await fetch(url);
  await res.text();
  if (res.status !== 200) throw new Error(`the main page answered ${res.status}`);
  const pid = app.child.pid;
  const figures = { ms: performance.now() - t0, cpu: cpuMs(pid), threads: readdirSync(`/proc/${pid}/task`).length };
  await app.stop({ keep: Boolean(root) });
  return figures;
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const runs = { made: [], floor: [], fresh: [] };
for (let i = 0; i < RUNS; i++) {
  const root = madeComputer();
  try {
    // The floor first in every other round, so that neither always follows the other.
    if (i % 2) runs.floor.push(await start(root, FLOOR));
    runs.made.push(await start(root));
    if (!(i % 2)) runs.floor.push(await start(root, FLOOR));
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
  runs.fresh.push(await start(null));
}
const times = runs.made.map((r) => r.ms);
const floor = median(runs.floor.map((r) => r.ms));
report(`start-up to the main page served: ${median(times).toFixed(1)} ms (target < ${TARGET_MS} ms; ` +
  `median of ${RUNS}, min ${Math.min(...times).toFixed(1)} ms, max ${Math.max(...times).toFixed(1)} ms; ` +
  `CPU of the core's threads ${median(runs.made.map((r) => r.cpu)).toFixed(1)} ms, ` +
  `${median(runs.made.map((r) => r.threads))} threads)`, median(times) < TARGET_MS);
note(`  beside a bare process start in the same run: ${floor.toFixed(1)} ms ` +
  `(CPU ${median(runs.floor.map((r) => r.cpu)).toFixed(1)} ms); Quillbeam ${(median(times) - floor).toFixed(1)} ms above it`);
note(`  the same on a fresh drive that the sim lays out first: ${median(runs.fresh.map((r) => r.ms)).toFixed(1)} ms ` +
  `(CPU ${median(runs.fresh.map((r) => r.cpu)).toFixed(1)} ms)`);
