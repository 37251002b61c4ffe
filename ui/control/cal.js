// The calendar page: the month of `calM`, Monday first, with the neighbouring months' days that
// complete its first and last weeks dimmed, and today marked.
import { $, h } from '../lib/dom.js';
import { I18N } from '../lib/texts.js';
import { S, clockText } from './state.js';
import { reportLater } from './hit.js';

const MONDAY = new Date(2024, 0, 1);

const firstOf = (d) => new Date(d.getFullYear(), d.getMonth(), 1);
const daysIn = (y, m) => new Date(y, m + 1, 0).getDate();

export function drawCal() {
  if (!S.calM) S.calM = firstOf(new Date());
  const locale = I18N.locale();
  const m = S.calM;
  const y = m.getFullYear();
  const mo = m.getMonth();
  const title = m.toLocaleDateString(locale, { month: 'long', year: 'numeric' });
  $('cal-title').textContent = title.charAt(0).toUpperCase() + title.slice(1);
  $('cal-clock').textContent = clockText();

  const cells = [];
  for (let i = 0; i < 7; i++) {
    const d = new Date(MONDAY.getFullYear(), MONDAY.getMonth(), MONDAY.getDate() + i);
    cells.push(h('span', { class: 'wd', text: d.toLocaleDateString(locale, { weekday: 'narrow' }) }));
  }
  const lead = (m.getDay() + 6) % 7;
  const prevDays = daysIn(y, mo - 1);
  for (let i = lead; i > 0; i--) cells.push(h('span', { class: 'd dim', text: String(prevDays - i + 1) }));
  const today = new Date();
  const n = daysIn(y, mo);
  for (let d = 1; d <= n; d++) {
    const isToday = today.getFullYear() === y && today.getMonth() === mo && today.getDate() === d;
    cells.push(h('span', { class: 'd' + (isToday ? ' today' : ''), text: String(d) }));
  }
  const trail = (7 - ((lead + n) % 7)) % 7;
  for (let d = 1; d <= trail; d++) cells.push(h('span', { class: 'd dim', text: String(d) }));
  $('cal-grid').replaceChildren(...cells);
  reportLater(30);
}

export function moveMonth(step) {
  const m = S.calM || firstOf(new Date());
  S.calM = new Date(m.getFullYear(), m.getMonth() + step, 1);
  drawCal();
}
