// Sizes of files and memory, and transfer rates, as a person reads them: the figure in the page's
// locale and the unit in its language (French counts in octets).
import { numberText } from './formats.js';

const UNITS = { en: ['B', 'KB', 'MB', 'GB', 'TB'], es: ['B', 'KB', 'MB', 'GB', 'TB'], fr: ['o', 'Ko', 'Mo', 'Go', 'To'] };

// `bytes` in the largest unit it reaches, up to TB, in steps of `step` (1024; 1000 for decimal
// units): whole figures for bytes and from 100 on, else one decimal; a rate adds "/s". A count
// that is not a number gives a dash.
export function sizeText(bytes, locale, { step = 1024, rate = false } = {}) {
  let v = Number(bytes);
  if (bytes === null || bytes === undefined || !Number.isFinite(v)) return '—';
  const units = UNITS[String(locale).slice(0, 2)] || UNITS.en;
  let i = 0;
  while (Math.abs(v) >= step && i < units.length - 1) {
    v /= step;
    i++;
  }
  const digits = i === 0 || Math.abs(v) >= 100 ? 0 : 1;
  const figure = numberText(locale, { minimumFractionDigits: digits, maximumFractionDigits: digits }, v);
  return `${figure} ${units[i]}${rate ? '/s' : ''}`;
}
