// Date and number texts as the cards ask for them many times a draw: always what the formatter
// itself writes for that value, whatever was asked before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dateText, numberText, zoneClock } from '../../ui/lib/formats.js';

const AT = Date.UTC(2025, 2, 10, 23, 30, 5);
const intl = (locale, options, d) => new Intl.DateTimeFormat(locale, options).format(d);

test('a date text is the formatter\'s for every instant, seconds included, in each zone and locale', () => {
  const cases = [
    ['en-GB', { weekday: 'long', timeZone: 'Europe/Paris' }, 0],
    ['en-GB', { weekday: 'long', timeZone: 'America/New_York' }, 0],
    ['fr-FR', { day: 'numeric', month: 'long', timeZone: 'Europe/Paris' }, 0],
    ['en-GB', { hour: '2-digit', minute: '2-digit', second: '2-digit', timeZone: 'UTC' }, 0],
    ['en-GB', { hour: '2-digit', minute: '2-digit', second: '2-digit', timeZone: 'UTC' }, 40000],
    ['en-GB', { timeStyle: 'medium', timeZone: 'UTC' }, 20000],
    ['en-GB', { minute: '2-digit', fractionalSecondDigits: 2, timeZone: 'UTC' }, 1234],
    ['en-GB', { hour: '2-digit', minute: '2-digit', timeZone: 'UTC' }, 60000],
  ];
  // Twice over, so the second round meets what the first left behind.
  for (let round = 0; round < 2; round++) {
    for (const [locale, options, later] of cases) {
      const d = new Date(AT + later);
      assert.equal(dateText(locale, options, d), intl(locale, options, d), `${locale} ${JSON.stringify(options)} +${later} ms`);
    }
  }
  assert.throws(() => dateText('en-GB', { weekday: 'long' }, new Date(NaN)), RangeError);
});

test('a number text is the formatter\'s, 0 and -0 apart', () => {
  const cases = [[0, '0'], [-0, '-0'], [0, '0'], [1234.5, '1,234.5'], ['1234.5', '1,234.5'], [NaN, 'NaN'], [-0, '-0']];
  assert.deepEqual(cases.map(([v]) => numberText('en-GB', undefined, v)), cases.map((c) => c[1]));
  const money = { style: 'currency', currency: 'EUR' };
  assert.equal(numberText('fr-FR', money, 12.5), new Intl.NumberFormat('fr-FR', money).format(12.5));
});

test('a zone\'s clock: its hours and minutes, a list of the caller\'s own, null for no zone', () => {
  const d = new Date(AT);
  const first = zoneClock('Asia/Tokyo', d);
  assert.deepEqual(first, [8, 30]);
  first[0] = 99;
  assert.deepEqual(zoneClock('Asia/Tokyo', d), [8, 30]);
  assert.deepEqual(zoneClock('America/New_York', d), [19, 30]);
  assert.equal(zoneClock('Nowhere/Else', d), null);
});
