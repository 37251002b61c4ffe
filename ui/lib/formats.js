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

// The hours and minutes (24-hour) at `now` in a time zone, or null for a zone that is not one.
export function zoneClock(zone, now) {
  try {
    const parts = dateFormat('en-GB', { timeZone: zone, hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).formatToParts(now);
    const part = (type) => Number(parts.find((p) => p.type === type).value);
    return [part('hour') % 24, part('minute')];
  } catch (e) {
    return null;
  }
}
