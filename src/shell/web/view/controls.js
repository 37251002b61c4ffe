// Sim controls. Each entry of CONTROLS is one control; adding one is adding a line.
//   select: { kind, id, label, options: [[value, text]...], value(scene), op, args(value) }
//   toggle: { kind, id, label, value(scene), op, args(on) }
//   range:  { kind, id, label, min, max, step, value(scene), op, args(n) }
//   button: { kind, id, label, op, args(scene, view) }
//   window: the application-window picker the window buttons act on
//   custom: { kind, id, label, make(view) -> { el, sync(scene) } } builds its own rows
// `show(scene)` may hide a control the sim does not offer yet.

import { h, clear } from './dom.js';
import { BLUETOOTH } from './bluetooth.js';
import { HOT_KEYS } from './hotkeys.js';
import { FILE_DRAG } from './file_drag.js';

// The song the media buttons start: two tracks with 8 x 8 PNG covers.
const SONG = {
  title: 'Midnight Drive', artist: 'Nova Lane', app: 'Spotify.exe', duration: 214,
  cover: 'iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAf0lEQVR42g3JMQFFEQAAwBdMCCE0sGhg0cByDSwaWH4DIYTw3XrfDW50k1vc5nKn+/Od4EQnOcVpDmc6L3awo53sYjebPe0XK1jRSlaxmsWa1osRjGgkoxjNYEzjRQ961JNe9KbTp/6iBjWqSS1qU6lTfZGDHOUkF7nJ5Cn//AGuWHbB+B6BvAAAAABJRU5ErkJggg==',
  queue: [{
    title: 'Second Wind', artist: 'Nova Lane', duration: 187,
    cover: 'iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAgklEQVR42g3JIQJEIQhAwX+cd78tZguZQraYLWYKmUK2eJN16ny0Q0ua0xZt0JTWab8POUgijixkIIp05IUdLDHHFjYwxTr2Yh5mMp25mIOpzM58sQ872c5e7MFWdme/iEMk4cQiBqFEJ17UoZJyalGDUqpTL+7hJte5izu4yu3c3x9N1V8BflpcEgAAAABJRU5ErkJggg==',
  }],
};

const forWindow = (scene, view) => (view.selectedHwnd ? { hwnd: view.selectedHwnd } : null);

export const CONTROLS = [
  { kind: 'select', id: 'layout', label: 'Desktop layout', op: 'set_layout', args: (v) => ({ layout: v }),
    options: [['newer', 'Newer (WorkerW inside Progman)'], ['older', 'Older (top-level WorkerW)'], ['no_progman', 'No Progman']],
    value: (s) => s.sim.layout },
  { kind: 'select', id: 'foreground-rule', label: 'Foreground rule', op: 'foreground_rule', args: (v) => ({ rule: v }),
    options: [['windows', 'Windows rule'], ['allow', 'Always allow'], ['refuse', 'Always refuse']],
    value: (s) => s.sim.foregroundRule },
  { kind: 'window', id: 'window', label: 'Application window' },
  { kind: 'button', id: 'maximize', label: 'Maximise', op: 'maximize', args: forWindow, group: 'window' },
  { kind: 'button', id: 'minimize', label: 'Minimise', op: 'minimize', args: forWindow, group: 'window' },
  { kind: 'button', id: 'restore', label: 'Restore', op: 'restore', args: forWindow, group: 'window' },
  { kind: 'button', id: 'fullscreen', label: 'Full screen', op: 'fullscreen', args: forWindow, group: 'window' },
  { kind: 'toggle', id: 'battery', label: 'Battery', op: 'power', args: (on) => ({ battery: on }), value: (s) => s.sim.power?.battery, show: (s) => !!s.sim.power },
  { kind: 'toggle', id: 'charger', label: 'Charger plugged in', op: 'power', args: (on) => ({ charger: on }), value: (s) => s.sim.power?.charger, show: (s) => !!s.sim.power?.battery },
  { kind: 'button', id: 'suspend', label: 'Sleep', op: 'suspend', args: () => ({}), show: (s) => !s.sim.suspended },
  { kind: 'button', id: 'resume', label: 'Wake (slept 1 min)', op: 'resume', args: () => ({ seconds: 60 }), show: (s) => !!s.sim.suspended },
  { kind: 'range', id: 'charge', label: 'Charge (%)', min: 0, max: 100, op: 'power', args: (n) => ({ percent: n }), value: (s) => s.sim.power?.percent ?? undefined, show: (s) => !!s.sim.power?.battery },
  { kind: 'button', id: 'post-toast', label: 'Post a toast (ChatDesk)', op: 'post_toast',
    args: () => ({ app: 'Contoso.ChatDesk_x1y2z3!ChatDesk', xml: '<toast><visual><binding template="ToastGeneric"><text>Anna</text><text>Hi there</text><text>See you</text></binding></visual></toast>' }) },
  { kind: 'select', id: 'notif-db', label: 'Notification database', op: 'notif_db', args: (v) => ({ state: v }),
    options: [['ok', 'Readable'], ['locked', 'Locked by Windows'], ['corrupt', 'Damaged'], ['missing', 'Missing']], value: () => undefined },
  BLUETOOTH,
  { kind: 'button', id: 'media-start', label: 'Start a song', op: 'media_start', args: () => SONG, group: 'media' },
  { kind: 'button', id: 'media-play-pause', label: 'Play / pause', op: 'media_play_pause', args: () => ({}), group: 'media' },
  { kind: 'button', id: 'media-next', label: 'Next track', op: 'media_next', args: () => ({}), group: 'media' },
  { kind: 'button', id: 'media-stop', label: 'Stop media', op: 'media_stop', args: () => ({}), group: 'media' },
  HOT_KEYS,
  { kind: 'toggle', id: 'wifi-radio', label: 'Wi-Fi radio', op: 'radio_switch', args: (on) => ({ kind: 'wifi', on }), value: (s) => s.sim.radios?.radios?.find((r) => r.kind === 'wifi')?.on, show: (s) => !!s.sim.radios?.radios?.some((r) => r.kind === 'wifi') },
  { kind: 'toggle', id: 'bt-radio', label: 'Bluetooth radio', op: 'radio_switch', args: (on) => ({ kind: 'bluetooth', on }), value: (s) => s.sim.radios?.radios?.find((r) => r.kind === 'bluetooth')?.on, show: (s) => !!s.sim.radios?.radios?.some((r) => r.kind === 'bluetooth') },
  { kind: 'select', id: 'radio-access', label: 'Switching radios', op: 'radio_access', args: (v) => ({ status: v }), options: [['allowed', 'Allowed'], ['denied_by_user', 'Denied by the user'], ['denied_by_system', 'Denied by the system']], value: (s) => s.sim.radios?.access, show: (s) => !!s.sim.radios },
  { kind: 'select', id: 'radio-fault', label: 'Switching a radio', op: 'radio_fault', args: (v) => ({ call: 'set_state', kind: v }), options: [['none', 'Answers'], ['fail', 'Fails'], ['hang', 'Never answers']], value: (s) => s.sim.radios?.faults?.set_state?.kind ?? 'none', show: (s) => !!s.sim.radios },
  { kind: 'toggle', id: 'wifi-adapter', label: 'Wi-Fi adapter', op: 'wifi_adapter', args: (on) => ({ present: on }), value: (s) => s.sim.wifi?.present, show: (s) => !!s.sim.wifi },
  { kind: 'toggle', id: 'wifi-ethernet', label: 'A cable carries the internet', op: 'wifi_ethernet', args: (on) => ({ on }), value: (s) => s.sim.wifi?.ethernet, show: (s) => !!s.sim.wifi },
  { kind: 'button', id: 'wifi-leave', label: 'Drop the Wi-Fi connection', op: 'wifi_leave', args: () => ({}), show: (s) => !!s.sim.wifi?.connected },
  { kind: 'select', id: 'wifi-fault', label: 'Joining a Wi-Fi network', op: 'wifi_fault', args: (v) => ({ call: 'connect_result', kind: v }), options: [['none', 'Windows answers'], ['fail', 'The attempt fails'], ['hang', 'Windows never answers']], value: (s) => s.sim.wifi?.faults?.connect_result?.kind ?? 'none', show: (s) => !!s.sim.wifi },
  { kind: 'select', id: 'bt-list-fault', label: 'Listing paired Bluetooth devices', op: 'bt_fault', args: (v) => ({ call: 'find_all_classic', kind: v }), options: [['none', 'Answers'], ['fail', 'Fails'], ['hang', 'Never answers']], value: (s) => s.sim.bluetoothWinrt?.faults?.find_all_classic?.kind ?? 'none', show: (s) => !!s.sim.bluetoothWinrt },
  { kind: 'button', id: 'audio-add', label: 'Connect headphones (sound output)', op: 'audio_add', args: () => ({ name: 'Auriculares (WH-1000XM4)' }), group: 'audio', show: (s) => !!s.sim.audio },
  { kind: 'button', id: 'audio-remove', label: 'Unplug the last sound output', op: 'audio_remove', args: (s) => ({ id: s.sim.audio.endpoints.at(-1).id }), group: 'audio', show: (s) => s.sim.audio?.endpoints.length > 0 },
  { kind: 'button', id: 'audio-next-default', label: 'Next output as default', op: 'audio_default', group: 'audio', show: (s) => s.sim.audio?.endpoints.filter((e) => e.active).length > 1,
    args: (s) => { const on = s.sim.audio.endpoints.filter((e) => e.active); const i = on.findIndex((e) => e.id === s.sim.audio.defaults[0]); return { id: on[(i + 1) % on.length].id }; } },
  { kind: 'toggle', id: 'brightness-adjustable', label: 'Display brightness adjustable', op: 'brightness', args: (on) => ({ levels: on ? [80] : [] }), value: (s) => s.sim.brightness?.levels.length > 0, show: (s) => !!s.sim.brightness },
  { kind: 'toggle', id: 'hang-audio', label: 'Sound device hangs', op: 'device_hang', args: (on) => ({ call: 'audio_volume', hang: on }), value: (s) => s.sim.audio?.hung.includes('audio_volume'), show: (s) => !!s.sim.audio },
  { kind: 'toggle', id: 'hang-brightness', label: 'Brightness query hangs', op: 'device_hang', args: (on) => ({ call: 'brightness', hang: on }), value: (s) => !!s.sim.brightness?.hung, show: (s) => !!s.sim.brightness },
  { kind: 'range', id: 'battery-left', label: 'Battery time left (min)', min: 0, max: 600, op: 'power', args: (n) => ({ secondsLeft: n * 60 }), value: (s) => (s.sim.power?.secondsLeft ?? 0) / 60, show: (s) => !!s.sim.power?.battery && !s.sim.power?.charger },
  FILE_DRAG,
  // What the menu bar acts on: the desktop clicked, and how the selected window's program answers.
  { kind: 'button', id: 'click-desktop', label: 'Click the desktop', op: 'click_desktop', args: () => ({}) },
  { kind: 'button', id: 'app-ignores-keys', label: 'Ignores keys', op: 'app_behaviour', args: (s, v) => behaviour(s, v, 'ignoresKeys'), group: 'app-behaviour' },
  { kind: 'button', id: 'app-refuses-front', label: 'Refuses the front', op: 'app_behaviour', args: (s, v) => behaviour(s, v, 'refusesFront'), group: 'app-behaviour' },
  { kind: 'button', id: 'app-keeps-open', label: 'Stays open on close', op: 'app_behaviour', args: (s, v) => behaviour(s, v, 'keepsOpen'), group: 'app-behaviour' },
  { kind: 'button', id: 'app-guarded', label: 'Denies force quit', op: 'guard_process', args: (s, v) => guard(s, v), group: 'app-behaviour' },
  { kind: 'button', id: 'app-end', label: 'Its process ends', op: 'end_process', args: (s, v) => { const w = selectedWindow(s, v); return w ? { pid: w.pid } : null; }, group: 'app-behaviour' },
];

export class Controls {
  constructor(link, panel, status) {
    this.link = link;
    this.panel = panel;
    this.status = status;
    this.selectedHwnd = '';
    this.rows = [];
    this.build();
  }

  build() {
    clear(this.panel);
    let group = null;
    for (const c of CONTROLS) {
      const row = this.make(c);
      if (c.group) {
        if (!group || group.dataset.group !== c.group) {
          group = h('div', { class: 'ctl-buttons', dataset: { group: c.group } });
          this.panel.append(group);
        }
        group.append(row.el);
      } else {
        group = null;
        this.panel.append(row.el);
      }
      this.rows.push(row);
    }
  }

  run(c, args) {
    if (args === null) return;
    this.status.textContent = '';
    this.link.control(c.op, args).catch((e) => { this.status.textContent = c.label + ': ' + e.message; });
  }

  make(c) {
    if (c.make) return { c, ...c.make(this) };
    const id = 'ctl-' + c.id;
    if (c.kind === 'select') {
      const sel = h('select', { id, dataset: { control: c.id } });
      for (const [v, t] of c.options) sel.append(h('option', { value: v, text: t }));
      sel.addEventListener('change', () => this.run(c, c.args(sel.value)));
      return { c, el: field(c.label, id, sel), sync: (s) => { const v = c.value(s); if (v !== undefined && document.activeElement !== sel) sel.value = v; } };
    }
    if (c.kind === 'toggle') {
      const box = h('input', { id, type: 'checkbox', dataset: { control: c.id } });
      box.addEventListener('change', () => this.run(c, c.args(box.checked)));
      return { c, el: h('label', { class: 'ctl-toggle', for: id }, box, h('span', { text: c.label })), sync: (s) => { box.checked = !!c.value(s); } };
    }
    if (c.kind === 'range') {
      const out = h('output', { for: id });
      const r = h('input', { id, type: 'range', min: c.min, max: c.max, step: c.step || 1, dataset: { control: c.id } });
      r.addEventListener('input', () => { out.textContent = r.value; });
      r.addEventListener('change', () => this.run(c, c.args(Number(r.value))));
      return { c, el: field(c.label, id, h('div', { class: 'ctl-range' }, r, out)),
        sync: (s) => { if (document.activeElement !== r) { const v = c.value(s); if (v !== undefined) { r.value = v; out.textContent = String(v); } } } };
    }
    if (c.kind === 'window') {
      const sel = h('select', { id, dataset: { control: c.id } });
      sel.addEventListener('change', () => { this.selectedHwnd = sel.value; });
      let key = '';
      const sync = (s) => {
        const apps = (s.sim.windows || []).filter((w) => w.role === 'app' && !w.parent);
        const k = JSON.stringify(apps.map((w) => [w.hwnd, w.title, w.minimized, w.maximized, w.cloaked, w.visible]));
        if (!apps.some((w) => w.hwnd === this.selectedHwnd)) this.selectedHwnd = apps.length ? apps[apps.length - 1].hwnd : '';
        if (k !== key) {
          key = k;
          clear(sel);
          for (const w of apps.slice().reverse()) {
            const state = w.cloaked ? 'cloaked' : w.visible === false ? 'hidden' : w.minimized ? 'minimised' : w.maximized ? 'maximised' : '';
            sel.append(h('option', { value: String(w.hwnd), text: (w.title || w.class || String(w.hwnd)) + (state ? ` (${state})` : '') }));
          }
        }
        sel.value = String(this.selectedHwnd);
      };
      return { c, el: field(c.label, id, sel), sync };
    }
    const b = h('button', { type: 'button', class: 'ctl-btn', dataset: { control: c.id }, text: c.label });
    b.addEventListener('click', () => this.run(c, c.args(this.scene, this)));
    return { c, el: b, sync: () => { b.disabled = c.group === 'window' && !this.selectedHwnd; } };
  }

  // The window the window buttons act on follows the last application window pressed.
  select(hwnd) {
    this.selectedHwnd = hwnd;
    if (this.scene) this.update(this.scene);
  }

  update(scene) {
    this.scene = scene;
    for (const r of this.rows) {
      const shown = !r.c.show || r.c.show(scene);
      r.el.hidden = !shown;
      if (shown) r.sync(scene);
    }
  }
}

function field(label, id, control) {
  return h('div', { class: 'ctl-field' }, h('label', { for: id, text: label }), control);
}

// The selected application window of the snapshot, and the switches of how its program answers.
function selectedWindow(scene, view) {
  return scene && view.selectedHwnd ? (scene.sim.windows || []).find((w) => w.hwnd === view.selectedHwnd) || null : null;
}

function behaviour(scene, view, flag) {
  if (!selectedWindow(scene, view)) return null;
  const on = ((scene.sim.appBehaviour || {})[flag] || []).includes(view.selectedHwnd);
  return { hwnd: view.selectedHwnd, [flag]: !on };
}

function guard(scene, view) {
  const w = selectedWindow(scene, view);
  if (!w) return null;
  return { pid: w.pid, guarded: !((scene.sim.appBehaviour || {}).guarded || []).includes(w.pid) };
}
