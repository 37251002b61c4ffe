// CPU time of a process and of its threads, from /proc.
import { readFileSync, readdirSync } from 'node:fs';

export const TICKS = 100;  // USER_HZ on Linux

// utime + stime of a stat line, after the command name.
const ticksOf = (stat) => {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);
};

// utime + stime in ticks of every thread, by thread id, with its name.
export function threads(pid) {
  const out = new Map();
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      out.set(tid, { name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')), ticks: ticksOf(stat) });
    } catch { /* the thread ended */ }
  }
  return out;
}

export const processTicks = (pid) => ticksOf(readFileSync(`/proc/${pid}/stat`, 'utf8'));

// The share of one core, in %, of `ticks` over `seconds`.
export const share = (ticks, seconds) => (100 * ticks) / TICKS / seconds;

// Time on a CPU of every thread the process still has, in ns: the scheduler's own counts, finer
// than the clock ticks above.
export function cpuNs(pid) {
  let ns = 0;
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      ns += Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
    } catch { /* the thread ended */ }
  }
  return ns;
}

// The processes below `pid` (children, their children and on), by process id, whose name starts
// with `name` (any name when it is empty).
export function descendants(pid, name = '') {
  const children = new Map();
  for (const p of readdirSync('/proc')) {
    if (!/^\d+$/.test(p)) continue;
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push({ pid: p, name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) });
    } catch { /* the process ended */ }
  }
  const out = [];
  const walk = (p) => {
    for (const c of children.get(String(p)) || []) {
      if (c.name.startsWith(name)) out.push(Number(c.pid));
      walk(c.pid);
    }
  };
  walk(pid);
  return out;
}

// Every thread of the process by thread id: its name, its time on a CPU in ns (schedstat) and the
// times it gave up the CPU to wait (voluntary context switches): each is one wake-up.
export function threadFigures(pid) {
  const out = new Map();
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      const dir = `/proc/${pid}/task/${tid}`;
      const status = readFileSync(`${dir}/status`, 'utf8');
      const field = (key) => status.split('\n').find((l) => l.startsWith(key + ':')).slice(key.length + 1).trim();
      out.set(tid, {
        name: field('Name'),
        ns: Number(readFileSync(`${dir}/schedstat`, 'utf8').split(' ')[0]),
        wakes: Number(field('voluntary_ctxt_switches')),
      });
    } catch { /* the thread ended */ }
  }
  return out;
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
export const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
