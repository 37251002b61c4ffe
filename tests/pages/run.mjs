// Runs the page-test files side by side: each file is its own Node test process with its own
// Quillbeam or test host (a fresh sim root, ports of its own) and its own browser, so files never
// share state. As many run at once as QB_PAGE_JOBS says; by default the runner starts another
// file only while the machine has room for it: two cores that other programs leave free and
// 1.5 GiB of available memory for each file running, at least one file at a time. It looks again
// every second, so a machine that grows busy meanwhile gets fewer files. The longest files start
// first, so that no long file is left to run alone at the end: by their times in the last run of
// this build (kept in the build folder), else by their size, a file that drives Quillbeam itself
// counting thrice. A file's output is printed whole when it ends; the last lines list every file
// with its time.
//
//   node tests/pages/run.mjs [file.test.mjs ...]    (every *.test.mjs beside this script by default)
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { buildDir } from './harness.mjs';
import { CoreShare, availableMemory } from './machine_share.mjs';

const here = import.meta.dirname;
const timesFile = path.join(buildDir, 'page-test-times.json');
const lastTimes = (() => { try { return JSON.parse(readFileSync(timesFile, 'utf8')); } catch { return {}; } })();
const guess = (file) => {
  const text = readFileSync(file, 'utf8');
  return lastTimes[path.basename(file)] ?? text.length / 1000 * (/startDesktop\(|product: true/.test(text) ? 3 : 1);
};
const given = process.argv.slice(2).map((f) => path.resolve(f));
const files = (given.length ? given : readdirSync(here).filter((f) => f.endsWith('.test.mjs')).map((f) => path.join(here, f)))
  .map((f) => [f, guess(f)]).sort((a, b) => b[1] - a[1]).map(([f]) => f);

// A file is a Node process, a Quillbeam (or test host) and a Chromium: about one core on average
// with bursts past it, and up to 0.8 GiB at its peak.
const CORES_PER_FILE = 2;
const MEMORY_PER_FILE = 1.5 * 2 ** 30;
const fixedJobs = Number(process.env.QB_PAGE_JOBS) || 0;

const running = new Set();  // the files' processes
const share = new CoreShare();
const room = () => {
  const cores = Math.floor((share.cores - share.busy()) / CORES_PER_FILE);
  const memory = running.size + Math.floor(availableMemory() / MEMORY_PER_FILE);
  return Math.max(1, Math.min(cores, memory));
};
await share.read();
const first = { room: room(), busy: share.busy(), memory: availableMemory() };

function runFile(file) {
  const started = Date.now();
  return new Promise((resolve) => {
    const child = spawn(process.execPath, ['--test', '--test-reporter=spec', file], { stdio: ['ignore', 'pipe', 'pipe'] });
    running.add(child);
    const out = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => out.push(d));
    child.on('close', (code, signal) => {
      running.delete(child);
      resolve({ file, ok: code === 0, code: code ?? signal, seconds: (Date.now() - started) / 1000, output: Buffer.concat(out).toString() });
    });
  });
}

const results = [];
const queue = [...files];
let most = 0;
function report(r) {
  results.push(r);
  const name = path.basename(r.file);
  if (r.ok) console.log(`✔ ${name} (${r.seconds.toFixed(1)} s)`);
  else console.log(`✖ ${name} (${r.seconds.toFixed(1)} s, exit ${r.code})\n${r.output}`);
}

const started = Date.now();
const gb = (bytes) => (bytes === Infinity ? '?' : (bytes / 2 ** 30).toFixed(1));
console.log(fixedJobs
  ? `page tests: ${files.length} files, ${fixedJobs} at a time (QB_PAGE_JOBS)`
  : `page tests: ${files.length} files, ${first.room} at a time to begin with (${share.cores} cores, ${first.busy.toFixed(1)} kept busy by other programs, ${gb(first.memory)} GiB of memory available)`);
const ends = new Set();
while (queue.length || ends.size) {
  while (queue.length && running.size < (fixedJobs || room())) {
    const end = runFile(queue.shift()).then(report).then(() => ends.delete(end));
    ends.add(end);
    most = Math.max(most, running.size);
  }
  // On a file's end or after a second, whichever comes first, the machine is looked at again.
  await Promise.race([...ends, new Promise((r) => setTimeout(r, 1000))]);
  share.sample();
}
const failed = results.filter((r) => !r.ok);
try {
  writeFileSync(timesFile, JSON.stringify({ ...lastTimes, ...Object.fromEntries(results.map((r) => [path.basename(r.file), r.seconds])) }, null, 1));
} catch { /* no build folder to keep them in */ }
console.log('\npage-test files by time:');
for (const r of [...results].sort((a, b) => b.seconds - a.seconds)) console.log(`  ${r.seconds.toFixed(1).padStart(6)} s  ${r.ok ? 'ok  ' : 'FAIL'}  ${path.basename(r.file)}`);
console.log(`page tests: ${results.length - failed.length} of ${results.length} files passed in ${((Date.now() - started) / 1000).toFixed(0)} s, at most ${most} at a time`);
if (failed.length) {
  console.log('failed: ' + failed.map((r) => path.basename(r.file)).join(', '));
  process.exitCode = 1;
}
