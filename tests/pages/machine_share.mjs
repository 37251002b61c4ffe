// What this machine leaves to the page-test runner: the cores it may use that other programs do
// not keep busy, and the memory available. Read from the kernel's counters (Linux /proc); where
// they cannot be read, the machine counts as idle.
import { readFileSync, readdirSync } from 'node:fs';
import { availableParallelism } from 'node:os';

const read = (file) => { try { return readFileSync(file, 'utf8'); } catch { return null; } };

// The CPUs this process may run on ("0-3,8" in the kernel's list), by number.
function allowedCpus() {
  const list = read('/proc/self/status')?.match(/^Cpus_allowed_list:\s*(\S+)/m)?.[1];
  if (!list) return null;
  const cpus = new Set();
  for (const part of list.split(',')) {
    const [a, b = a] = part.split('-').map(Number);
    for (let c = a; c <= b; c++) cpus.add(c);
  }
  return cpus;
}

// Busy and total clock ticks of the given CPUs since boot.
function cpuTicks(cpus) {
  let busy = 0, total = 0;
  for (const line of (read('/proc/stat') || '').split('\n')) {
    const m = line.match(/^cpu(\d+) (.*)/);
    if (!m || !cpus.has(Number(m[1]))) continue;
    const t = m[2].trim().split(/\s+/).map(Number);
    // user nice system idle iowait irq softirq steal; guest time is within user already
    const all = t.slice(0, 8).reduce((s, v) => s + v, 0);
    busy += all - t[3] - t[4];
    total += all;
  }
  return { busy, total };
}

// The clock ticks this process and all below it have run so far: the own and reaped children's
// time of each one still there. A process that ends passes its time on to the one that reaps it,
// so the sum only grows.
function ownTicks() {
  const children = new Map();
  const ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = read(`/proc/${name}/stat`);
    if (!stat) continue;
    // After the command's name in parentheses: state ppid ..., then utime stime cutime cstime
    // as the 12th to 15th.
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const pid = Number(name), ppid = Number(f[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(pid);
    ticks.set(pid, Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]));
  }
  let sum = 0;
  const walk = (pid) => {
    sum += ticks.get(pid) ?? 0;
    for (const c of children.get(pid) || []) walk(c);
  };
  walk(process.pid);
  return sum;
}

// The memory available for new programs without swapping, in bytes; Infinity when unknown.
export function availableMemory() {
  const kb = read('/proc/meminfo')?.match(/^MemAvailable:\s+(\d+) kB/m)?.[1];
  return kb ? Number(kb) * 1024 : Infinity;
}

// Follows how many of the allowed cores other programs keep busy: the busy time of those cores
// less that of this process and those below it (the runner's files), over each sample's interval;
// `busy()` gives the most of the last few samples, so that a load that comes and goes counts.
// The shortest interval a sample closes: a shorter one holds too few clock ticks to tell.
const SAMPLE_MS = 500;

export class CoreShare {
  constructor(keep = 3) {
    this.cpus = allowedCpus();
    this.cores = this.cpus?.size || availableParallelism();
    this.keep = keep;
    this.seen = [];
    this.last = null;
  }

  // A sample closes an interval of at least half a second: a shorter one holds too few clock
  // ticks to tell.
  sample() {
    if (!this.cpus || Date.now() - (this.last?.at ?? -Infinity) < SAMPLE_MS) return;
    const now = { at: Date.now(), cpu: cpuTicks(this.cpus), mine: ownTicks() };
    if (this.last && now.cpu.total > this.last.cpu.total) {
      const mine = now.mine - this.last.mine;
      const others = (now.cpu.busy - this.last.cpu.busy - mine) / (now.cpu.total - this.last.cpu.total);
      this.seen = [...this.seen, Math.max(0, others) * this.cores].slice(-this.keep);
    }
    this.last = now;
  }

  // A first reading: two samples the shortest interval apart that can tell a load.
  async read() {
    this.sample();
    await new Promise((r) => setTimeout(r, SAMPLE_MS));
    this.sample();
  }

  busy() {
    return this.seen.length ? Math.max(...this.seen) : 0;
  }
}
