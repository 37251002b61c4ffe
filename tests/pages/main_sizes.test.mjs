// Sizes as the pages write them for a person: the library's decimal units, the widgets' binary
// ones and rates, in each language's unit names and number format.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sizeText } from '../../ui/lib/sizes.js';

const DECIMAL = { step: 1000 };

test('sizes in the largest unit they reach, whole from 100 on, in the language\'s units', () => {
  const cases = [
    [61000, 'es-ES', DECIMAL, '61,0 KB'],
    [61000, 'fr-FR', DECIMAL, '61,0 Ko'],
    [61000, 'en-GB', DECIMAL, '61.0 KB'],
    [999, 'es-ES', DECIMAL, '999 B'],
    [999999999, 'es-ES', DECIMAL, '1000 MB'],
    [1.5e9, 'en-GB', DECIMAL, '1.5 GB'],
    [1.5e9, 'fr-FR', DECIMAL, '1,5 Go'],
    [1536, 'fr-FR', {}, '1,5 Ko'],
    [100 * 1024, 'en-GB', {}, '100 KB'],
    [5 * 1024 ** 3, 'es-ES', {}, '5,0 GB'],
    [2 * 1024 ** 5, 'fr-FR', {}, '2\u202f048 To'],
    [2048, 'fr-FR', { rate: true }, '2,0 Ko/s'],
    [0, 'fr-FR', {}, '0 o'],
    [null, 'en-GB', {}, '—'],
    ['x', 'en-GB', {}, '—'],
  ];
  assert.deepEqual(cases.map(([n, locale, opts]) => sizeText(n, locale, opts)), cases.map((c) => c[3]));
});
