// Inline SVG icons. The markup is constant; each call returns a fresh copy.

const SVG = {
  start: '<svg viewBox="0 0 24 24"><rect x="2" y="2" width="9.5" height="9.5" rx="1" fill="#4cc2ff"/><rect x="12.5" y="2" width="9.5" height="9.5" rx="1" fill="#2aa0f0"/><rect x="2" y="12.5" width="9.5" height="9.5" rx="1" fill="#2aa0f0"/><rect x="12.5" y="12.5" width="9.5" height="9.5" rx="1" fill="#0a84d8"/></svg>',
  minimize: '<svg viewBox="0 0 10 10"><path d="M0 5h10" stroke="currentColor" stroke-width="1"/></svg>',
  maximize: '<svg viewBox="0 0 10 10"><rect x="0.5" y="0.5" width="9" height="9" rx="1" fill="none" stroke="currentColor" stroke-width="1"/></svg>',
  restore: '<svg viewBox="0 0 10 10"><rect x="0.5" y="2.5" width="7" height="7" rx="1" fill="none" stroke="currentColor"/><path d="M2.5 2.5V1.5a1 1 0 0 1 1-1h5a1 1 0 0 1 1 1v5a1 1 0 0 1-1 1h-1" fill="none" stroke="currentColor"/></svg>',
  close: '<svg viewBox="0 0 10 10"><path d="M0.5 0.5l9 9M9.5 0.5l-9 9" stroke="currentColor" stroke-width="1"/></svg>',
  folder: '<svg viewBox="0 0 32 32"><path d="M3 8a2 2 0 0 1 2-2h7l3 3h12a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" fill="#f0b429"/><path d="M3 12h26v13a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" fill="#ffcb47"/></svg>',
  file: '<svg viewBox="0 0 32 32"><path d="M7 3h12l7 7v18a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z" fill="#fff" stroke="#9aa4b2"/><path d="M19 3v7h7" fill="#e6eaf0" stroke="#9aa4b2"/></svg>',
  text: '<svg viewBox="0 0 32 32"><path d="M7 3h12l7 7v18a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z" fill="#fff" stroke="#9aa4b2"/><path d="M19 3v7h7" fill="#e6eaf0" stroke="#9aa4b2"/><path d="M10 15h12M10 19h12M10 23h8" stroke="#5b6b80" stroke-width="1.5"/></svg>',
  image: '<svg viewBox="0 0 32 32"><rect x="4" y="6" width="24" height="20" rx="2" fill="#e8f3ff" stroke="#4a8fd8"/><circle cx="11" cy="12" r="2.5" fill="#f5a623"/><path d="M5 24l7-8 5 5 4-4 6 7z" fill="#3aa35b"/></svg>',
  video: '<svg viewBox="0 0 32 32"><rect x="4" y="7" width="24" height="18" rx="2" fill="#2b2f3a"/><path d="M13 11.5v9l8-4.5z" fill="#fff"/></svg>',
  audio: '<svg viewBox="0 0 32 32"><circle cx="16" cy="16" r="12" fill="#c2410c"/><path d="M13 21V11l8-2v10" fill="none" stroke="#fff" stroke-width="1.8"/><circle cx="11.5" cy="21" r="2" fill="#fff"/><circle cx="19.5" cy="19" r="2" fill="#fff"/></svg>',
  app: '<svg viewBox="0 0 32 32"><rect x="4" y="6" width="24" height="20" rx="3" fill="#3b82f6"/><rect x="4" y="6" width="24" height="5" rx="2" fill="#1d4ed8"/></svg>',
  up: '<svg viewBox="0 0 16 16"><path d="M8 13V3M3.5 7.5L8 3l4.5 4.5" fill="none" stroke="currentColor" stroke-width="1.5"/></svg>',
  files: '<svg viewBox="0 0 24 24"><path d="M3 6a2 2 0 0 1 2-2h5l2 2h7a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" fill="none" stroke="currentColor" stroke-width="1.6"/></svg>',
  controls: '<svg viewBox="0 0 24 24"><path d="M4 7h10M18 7h2M4 17h4M12 17h8" stroke="currentColor" stroke-width="1.6"/><circle cx="16" cy="7" r="2" fill="none" stroke="currentColor" stroke-width="1.6"/><circle cx="10" cy="17" r="2" fill="none" stroke="currentColor" stroke-width="1.6"/></svg>',
  fit: '<svg viewBox="0 0 24 24"><path d="M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5" fill="none" stroke="currentColor" stroke-width="1.6"/></svg>',
  info: '<svg viewBox="0 0 32 32"><circle cx="16" cy="16" r="13" fill="#0a64c8"/><path d="M16 14v9" stroke="#fff" stroke-width="2.6" stroke-linecap="round"/><circle cx="16" cy="9.5" r="1.7" fill="#fff"/></svg>',
  warning: '<svg viewBox="0 0 32 32"><path d="M16 3l14 25H2z" fill="#f2c100"/><path d="M16 12v8" stroke="#222" stroke-width="2.6" stroke-linecap="round"/><circle cx="16" cy="24" r="1.6" fill="#222"/></svg>',
  error: '<svg viewBox="0 0 32 32"><circle cx="16" cy="16" r="13" fill="#c42b1c"/><path d="M11 11l10 10M21 11l-10 10" stroke="#fff" stroke-width="2.6" stroke-linecap="round"/></svg>',
  question: '<svg viewBox="0 0 32 32"><circle cx="16" cy="16" r="13" fill="#0a64c8"/><path d="M12.5 12.5a3.5 3.5 0 1 1 5 3.2c-1 .5-1.5 1.2-1.5 2.3v1" fill="none" stroke="#fff" stroke-width="2.4" stroke-linecap="round"/><circle cx="16" cy="23.5" r="1.6" fill="#fff"/></svg>',
  check: '<svg viewBox="0 0 16 16"><path d="M3 8.5l3.2 3L13 4.5" fill="none" stroke="currentColor" stroke-width="1.6"/></svg>',
};

const parsed = new Map();

export function icon(name, cls) {
  let node = parsed.get(name);
  if (!node) {
    const markup = (SVG[name] || SVG.file).replace('<svg ', '<svg xmlns="http://www.w3.org/2000/svg" ');
    const doc = new DOMParser().parseFromString(markup, 'image/svg+xml');
    node = document.importNode(doc.documentElement, true);
    node.setAttribute('aria-hidden', 'true');
    parsed.set(name, node);
  }
  const copy = node.cloneNode(true);
  copy.setAttribute('class', 'icon' + (cls ? ' ' + cls : ''));
  return copy;
}

const KINDS = {
  text: ['txt', 'md', 'log', 'json', 'ini', 'csv', 'xml', 'html', 'css', 'js'],
  image: ['png', 'jpg', 'jpeg', 'gif', 'bmp', 'webp', 'tif', 'tiff', 'svg', 'ico'],
  video: ['mp4', 'webm', 'mkv', 'mov', 'avi', 'wmv', 'm4v'],
  audio: ['mp3', 'wav', 'ogg', 'flac', 'm4a', 'aac'],
  app: ['exe', 'lnk', 'url', 'msi', 'bat', 'cmd'],
};

export function extensionOf(name) {
  const s = String(name);
  const dot = s.lastIndexOf('.');
  return dot > 0 ? s.slice(dot + 1).toLowerCase() : '';
}

export function fileIcon(name, isDir) {
  if (isDir) return icon('folder');
  const ext = extensionOf(name);
  for (const [kind, exts] of Object.entries(KINDS)) if (exts.includes(ext)) return icon(kind);
  return icon('file');
}

// A coloured badge with a letter, standing in for an application's icon.
export function appBadge(key, text) {
  let hash = 0;
  for (const c of String(key)) hash = (hash * 31 + c.charCodeAt(0)) >>> 0;
  const hue = hash % 360;
  const b = document.createElement('span');
  b.className = 'badge';
  b.style.background = `linear-gradient(135deg, hsl(${hue} 70% 55%), hsl(${(hue + 30) % 360} 70% 42%))`;
  b.textContent = (String(text).trim()[0] || '?').toUpperCase();
  return b;
}

// Draws {width, height, rgba} (base64 of straight red, green, blue, alpha, rows from the top) on
// a canvas; false when the pixels do not fill the size.
export function drawRgba(canvas, v) {
  const w = v.width | 0;
  const hgt = v.height | 0;
  if (w <= 0 || hgt <= 0) return false;
  const bin = atob(v.rgba || '');
  if (bin.length < w * hgt * 4) return false;
  const data = new Uint8ClampedArray(w * hgt * 4);
  for (let i = 0; i < data.length; i++) data[i] = bin.charCodeAt(i);
  canvas.width = w;
  canvas.height = hgt;
  canvas.getContext('2d').putImageData(new ImageData(data, w, hgt), 0, 0);
  return true;
}
