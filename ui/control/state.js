// The control centre page's state: the last quick state from the core, the panel and its
// sub-page, the core's hover and visibility, pending timers, the Wi-Fi list and the network whose
// password row is open (named by its SSID, never by its place in a list that can reorder), the
// sliders being held, the last zones reported and the calendar's month.

export const S = {
  st: {},
  open: false,
  page: 'main',
  hover: false,
  visible: false,
  closeT: 0,
  openT: 0,
  wifiNets: [],
  wifiBusy: false,
  wifiAsk: null,   // the SSID of the network whose password row is open
  wifiNote: null,  // {ssid, text}: a status line that replaces a row's own while it applies
  dragging: { vol: false, bright: false },
  lastHit: '',
  calM: null,      // the first day of the month the calendar shows
  changes: 0,      // local changes made since load; a state read older than one is dropped
};

const two = (n) => String(n).padStart(2, '0');

// The local time on the 24-hour clock.
export const clockText = (d = new Date()) => two(d.getHours()) + ':' + two(d.getMinutes());

export const PAGES = ['main', 'wifi', 'bt', 'snd', 'disp', 'bat', 'cal'];

// A ControlState as the page keeps it: values of the wrong kind read as unknown.
export function readState(p) {
  if (!p || typeof p !== 'object') return null;
  const flag = (v) => (v === true || v === false ? v : null);
  const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : null);
  const bat = Array.isArray(p.battery) && p.battery.length === 2 && typeof p.battery[1] === 'number'
    ? [p.battery[0] === true, p.battery[1]] : null;
  return {
    volume: num(p.volume),
    muted: p.muted === true,
    wifi: flag(p.wifi),
    wifiName: typeof p.wifiName === 'string' && p.wifiName ? p.wifiName : null,
    bluetooth: flag(p.bluetooth),
    brightness: num(p.brightness),
    battery: bat,
  };
}
