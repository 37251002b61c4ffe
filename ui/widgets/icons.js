// The weather icons of the cards, as SVG markup of our own (for catalogue renderers) or as
// elements (for the base cards).

const SUN = '<circle cx="12" cy="12" r="4.2" fill="#ffd60a"/><path stroke="#ffd60a" d="M12 2.5v2.2M12 19.3v2.2M2.5 12h2.2M19.3 12h2.2M5.3 5.3l1.6 1.6M17.1 17.1l1.6 1.6M5.3 18.7l1.6-1.6M17.1 6.9l1.6-1.6"/>';
const CLOUD_PATH = 'M7 18.5a4.5 4.5 0 0 1 .4-9 6 6 0 0 1 11.1 2 3.5 3.5 0 0 1-.5 7z';
const CLOUD = `<path d="${CLOUD_PATH}" fill="#e8ecf3" stroke="#e8ecf3"/>`;
const SMALL_CLOUD = '<path d="M6 15.5a3.5 3.5 0 0 1 .3-7 4.8 4.8 0 0 1 9 1.6 2.8 2.8 0 0 1-.4 5.4z" fill="#e8ecf3" stroke="#e8ecf3"/>';
const SHAPES = {
  sun: SUN,
  cloudsun: '<g transform="translate(5 -3) scale(.72)">' + SUN + '</g><g transform="translate(-1 4)">' + SMALL_CLOUD + '</g>',
  cloud: CLOUD,
  rain: '<g transform="translate(0 -3)">' + CLOUD + '</g><path stroke="#64b5ff" d="M8.5 18.5l-1 2.5M12.5 18.5l-1 2.5M16.5 18.5l-1 2.5"/>',
  snow: '<g transform="translate(0 -3)">' + CLOUD + '</g><path stroke="#ffffff" d="M8 19.5h.1M12 21h.1M16 19.5h.1" stroke-width="2.6"/>',
  storm: '<g transform="translate(0 -3)">' + CLOUD + '</g><path fill="#ffd60a" stroke="none" d="M12.8 13L9.5 18h2.7l-1 4.2 3.9-5.4h-2.7z"/>',
};
const ALIASES = { 'cloud-sun': 'cloudsun', partly: 'cloudsun', clear: 'sun', thunder: 'storm' };

// The icon of a weather code: 0 and 1 sun, 2 cloud with sun, up to 48 cloud, up to 67 and 80 to
// 82 rain, up to 77 snow, anything else storm.
export function iconOfCode(code) {
  const c = Number(code);
  if (!Number.isFinite(c)) return 'cloud';
  if (c <= 1) return 'sun';
  if (c === 2) return 'cloudsun';
  if (c <= 48) return 'cloud';
  if (c <= 67 || (c >= 80 && c <= 82)) return 'rain';
  if (c <= 77) return 'snow';
  return 'storm';
}

// `name` is an icon name (sun, cloudsun, cloud, rain, snow, storm) or a weather code.
export function iconMarkup(name, size = 24) {
  const key = typeof name === 'number' ? iconOfCode(name) : ALIASES[name] || name;
  const shape = SHAPES[key] || SHAPES.cloud;
  const px = Number.isFinite(Number(size)) ? Number(size) : 24;
  return `<svg class="wico" width="${px}" height="${px}" viewBox="0 0 24 24" fill="none" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${shape}</svg>`;
}

// Each icon's element, parsed once and cloned after.
const elements = new Map();

export function iconEl(name, size) {
  const markup = iconMarkup(name, size);
  let el = elements.get(markup);
  if (!el) {
    const t = document.createElement('template');
    t.innerHTML = markup;
    el = t.content.firstChild;
    elements.set(markup, el);
  }
  return el.cloneNode(true);
}
