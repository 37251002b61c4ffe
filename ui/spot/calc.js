// The calculator row: arithmetic typed into the search, with "," as the decimal point, "%" as
// remainder and "^" as right-associative power.

const ALLOWED = /^[0-9.+\-*/()%^]+$/;
const OPERATOR_AFTER_DIGIT = /\d[+\-*/%^]/;
const NUMBER = /^(\d+\.?\d*|\.\d+)/;

function parse(src) {
  let at = 0;
  const peek = () => src[at];
  const fail = () => { throw new SyntaxError('calc'); };
  const primary = () => {
    if (peek() === '(') {
      at++;
      const v = sum();
      if (peek() !== ')') fail();
      at++;
      return v;
    }
    const m = NUMBER.exec(src.slice(at));
    if (!m) fail();
    at += m[0].length;
    return Number(m[0]);
  };
  const power = () => {
    const base = primary();
    if (peek() !== '^') return base;
    at++;
    return base ** unary();
  };
  const unary = () => {
    if (peek() === '-') { at++; return -unary(); }
    if (peek() === '+') { at++; return unary(); }
    return power();
  };
  const product = () => {
    let v = unary();
    for (let op = peek(); op === '*' || op === '/' || op === '%'; op = peek()) {
      at++;
      const r = unary();
      v = op === '*' ? v * r : op === '/' ? v / r : v % r;
    }
    return v;
  };
  const sum = () => {
    let v = product();
    for (let op = peek(); op === '+' || op === '-'; op = peek()) {
      at++;
      const r = product();
      v = op === '+' ? v + r : v - r;
    }
    return v;
  };
  const v = sum();
  if (at !== src.length) fail();
  return v;
}

// The value of the query rounded to 10 decimal places, or null when it is no calculation.
export function calcValue(raw) {
  const src = String(raw).replace(/,/g, '.').replace(/\s+/g, '');
  if (!ALLOWED.test(src) || !OPERATOR_AFTER_DIGIT.test(src)) return null;
  let v;
  try {
    v = parse(src);
  } catch (e) {
    return null;
  }
  if (!Number.isFinite(v)) return null;
  const r = Math.round(v * 1e10) / 1e10;
  return Number.isFinite(r) ? r : v;
}

export const calcShown = (v, locale) => '= ' + v.toLocaleString(locale, { maximumFractionDigits: 10 });
