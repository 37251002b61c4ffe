// Runs the page-test files side by side: each file is its own Node test process with its own
// Quillbeam or test host (a fresh sim root, ports of its own) and its own browser, so files never
// share state. As many run at once as QB_PAGE_JOBS says, by default one per core this process may
// use that other programs do not keep busy. The longest files start first, so that no long file
// is left to run alone at the end: by their times in the last run of this build (kept in the
// build folder), else by their size, a file that drives Quillbeam itself counting thrice. A
// file's output is printed whole when it ends; the last lines list every file with its time.
//
//   node tests/pages/run.mjs [file.test.mjs ...]    (every *.test.mjs beside this script by default)
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import path from 'node:path';
import { buildDir } from './harness.mjs';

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

// The cores other programs keep busy: the fewest runnable tasks of the machine over a second
// (the kernel's count, less this process), so that a busy machine runs fewer files at once.
async function busyCores() {
  let least = Infinity;
  for (let i = 0; i < 5; i++) {
    try {
      least = Math.min(least, Number(readFileSync('/proc/loadavg', 'utf8').split(' ')[3].split('/')[0]) - 1);
    } catch {
      return 0;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  return Math.max(0, least);
}
const cores = availableParallelism();
const busy = process.env.QB_PAGE_JOBS ? 0 : await busyCores();
const jobs = Math.max(1, Number(process.env.QB_PAGE_JOBS) || cores - busy);

function runFile(file) {
  const started = Date.now();
  return new Promise((resolve) => {
    const child = spawn(process.execPath, ['--test', '--test-reporter=spec', file], { stdio: ['ignore', 'pipe', 'pipe'] });
    const out = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => out.push(d));
    child.on('close', (code, signal) => resolve({ file, ok: code === 0, code: code ?? signal, seconds: (Date.now() - started) / 1000, output: Buffer.concat(out).toString() }));
  });
}

const results = [];
const queue = [...files];
async function worker() {
  for (let file; (file = queue.shift());) {
    const r = await runFile(file);
    results.push(r);
    const name = path.basename(file);
    if (r.ok) console.log(`✔ ${name} (${r.seconds.toFixed(1)} s)`);
    else console.log(`✖ ${name} (${r.seconds.toFixed(1)} s, exit ${r.code})\n${r.output}`);
  }
}

const started = Date.now();
console.log(`page tests: ${files.length} files, ${jobs} at a time (${cores} cores, ${busy} kept busy by other programs)`);
await Promise.all(Array.from({ length: Math.min(jobs, files.length) }, worker));
const failed = results.filter((r) => !r.ok);
try {
  writeFileSync(timesFile, JSON.stringify({ ...lastTimes, ...Object.fromEntries(results.map((r) => [path.basename(r.file), r.seconds])) }, null, 1));
} catch { /* no build folder to keep them in */ }
console.log('\npage-test files by time:');
for (const r of [...results].sort((a, b) => b.seconds - a.seconds)) console.log(`  ${r.seconds.toFixed(1).padStart(6)} s  ${r.ok ? 'ok  ' : 'FAIL'}  ${path.basename(r.file)}`);
console.log(`page tests: ${results.length - failed.length} of ${results.length} files passed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
if (failed.length) {
  console.log('failed: ' + failed.map((r) => path.basename(r.file)).join(', '));
  process.exitCode = 1;
}
