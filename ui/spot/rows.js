// The result rows of a query, in display order: the calculator, up to six applications, the
// files and folders the core found, then always the web search and the AI question.
import { calcValue } from './calc.js';
import { rankApps } from './rank.js';

// The rows before the files come: what the page can tell by itself.
export function firstRows(raw, q, prepared) {
  const value = calcValue(raw);
  return {
    calc: value === null ? null : { kind: 'calc', label: raw, value },
    apps: rankApps(prepared, q).map((a) => ({ kind: 'app', label: a.name, key: a.key })),
    web: { kind: 'web', label: raw },
    ai: { kind: 'ai', label: raw, busy: false, answer: null, failure: null, noKey: false },
  };
}

function readFile(f) {
  if (!f || typeof f.name !== 'string' || typeof f.path !== 'string') return null;
  return { kind: f.dir === true ? 'folder' : 'file', label: f.name, key: f.path };
}

export const fileRows = (files) => (Array.isArray(files) ? files.map(readFile).filter(Boolean) : []);

export const joinRows = (parts, files = []) =>
  [parts.calc, ...parts.apps, ...files, parts.web, parts.ai].filter(Boolean);
