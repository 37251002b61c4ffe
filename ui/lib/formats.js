// Date and number formatters, one per locale and options for the page's life: building one is
// far dearer than using it, and cards are drawn many at a time.
const kept = new Map();

function formatter(Kind, tag, locale, options) {
  const key = tag + '|' + locale + '|' + JSON.stringify(options ?? null);
  let f = kept.get(key);
  if (f === undefined) {
    try {
      f = new Kind(locale, options);
    } catch (e) {
      f = e; // a zone or currency that is not one: throws again at every use, not rebuilt
    }
    kept.set(key, f);
  }
  if (f instanceof Error) throw f;
  return f;
}

// Without a zone of its own a date formatter takes the computer's, which can change while the page
// lives: its offset of the moment is part of the key.
export function dateFormat(locale, options) {
  const zone = options && options.timeZone ? '' : new Date().getTimezoneOffset();
  return formatter(Intl.DateTimeFormat, 'd' + zone, locale, options);
}

export const numberFormat = (locale, options) => formatter(Intl.NumberFormat, 'n', locale, options);

// What `make` gave for `key` with formatter `f`, kept in `store` by formatter, at most `limit`
// keys each before they are forgotten together.
function remembered(store, f, limit, key, make) {
  let texts = store.get(f);
  if (!texts || texts.size > limit) store.set(f, (texts = new Map()));
  let text = texts.get(key);
  if (text === undefined) texts.set(key, (text = make()));
  return text;
}

// The texts of the numbers a formatter wrote last, by formatter: most figures on the cards are the
// same at every redraw. (A map holds 0 and -0 as one key, so -0 is written each time.)
const ofNumber = new WeakMap();

// `value` as the number formatter of `locale` and `options` writes it.
export function numberText(locale, options, value) {
  const f = numberFormat(locale, options);
  if (typeof value !== 'number' || Object.is(value, -0)) return f.format(value);
  return remembered(ofNumber, f, 64, value, () => f.format(value));
}

// What a formatter gives within one minute is the same all through it unless it shows seconds:
// the texts of the minute last asked, by formatter, so that cards drawn many at a time and
// redrawn within the minute format each date once.
const SECONDS = ['second', 'fractionalSecondDigits', 'timeStyle'];
const ofMinute = new WeakMap();

function minuteText(f, options, date, make) {
  const minute = Math.floor(date.getTime() / 60000);
  if (!Number.isFinite(minute) || (options && SECONDS.some((k) => options[k] !== undefined))) return make();
  return remembered(ofMinute, f, 32, minute, make);
}

// `date` as the date formatter of `locale` and `options` writes it.
export function dateText(locale, options, date) {
  const f = dateFormat(locale, options);
  return minuteText(f, options, date, () => f.format(date));
}

const CLOCK = { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' };

// The hours and minutes (24-hour) at `now` in a time zone, or null for a zone that is not one.
export function zoneClock(zone, now) {
  try {
    const options = { timeZone: zone, ...CLOCK };
    const f = dateFormat('en-GB', options);
    return minuteText(f, options, now, () => {
      const parts = f.formatToParts(now);
      const part = (type) => Number(parts.find((p) => p.type === type).value);
      return [part('hour') % 24, part('minute')];
    }).slice();
  } catch (e) {
    return null;
  }
}
