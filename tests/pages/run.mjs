// Runs the page-test files side by side: each file is its own Node test process with its own
// Quillbeam or test host (a fresh sim root, ports of its own) and its own browser, so files never
// share state. As many run at once as QB_PAGE_JOBS says, by default one per core this process may
// use. Larger files start first, so that no long file is left to run alone at the end. A file's
// output is printed whole when it ends; the last lines list every file with its time.
//
//   node tests/pages/run.mjs [file.test.mjs ...]    (every *.test.mjs beside this script by default)
import { spawn } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import path from 'node:path';

const here = import.meta.dirname;
const given = process.argv.slice(2).map((f) => path.resolve(f));
const files = (given.length ? given : readdirSync(here).filter((f) => f.endsWith('.test.mjs')).map((f) => path.join(here, f)))
  .sort((a, b) => statSync(b).size - statSync(a).size);
const jobs = Math.max(1, Number(process.env.QB_PAGE_JOBS) || availableParallelism());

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
console.log(`page tests: ${files.length} files, ${jobs} at a time`);
await Promise.all(Array.from({ length: Math.min(jobs, files.length) }, worker));
const failed = results.filter((r) => !r.ok);
console.log('\npage-test files by time:');
for (const r of [...results].sort((a, b) => b.seconds - a.seconds)) console.log(`  ${r.seconds.toFixed(1).padStart(6)} s  ${r.ok ? 'ok  ' : 'FAIL'}  ${path.basename(r.file)}`);
console.log(`page tests: ${results.length - failed.length} of ${results.length} files passed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
if (failed.length) {
  console.log('failed: ' + failed.map((r) => path.basename(r.file)).join(', '));
  process.exitCode = 1;
}
