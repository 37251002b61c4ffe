// The sim's Bluetooth devices: pair a device by name (it connects at once), connect, disconnect
// or remove one, and make PowerShell's answers about them slow, hang or fail.

import { h, clear } from './dom.js';

const FAULTS = [['none', 'Answers'], ['fail', 'Fails (exit code 1)'], ['garbage', 'Prints no JSON']];

function make(view) {
  const run = (op, args) => view.link.control(op, args).catch((e) => { view.status.textContent = 'Bluetooth: ' + e.message; });
  const name = h('input', { type: 'text', placeholder: 'Device name', dataset: { control: 'bt-name' }, maxlength: 248 });
  const le = h('input', { type: 'checkbox', id: 'ctl-bt-le', dataset: { control: 'bt-le' } });
  const pair = h('button', { type: 'button', class: 'ctl-btn', dataset: { control: 'bt-pair' }, text: 'Pair' });
  pair.addEventListener('click', () => {
    if (name.value) run('bluetooth_pair', { name: name.value, le: le.checked });
    name.value = '';
  });
  const list = h('ul', { class: 'ctl-bt-list', dataset: { control: 'bt-devices' } });
  const delay = h('input', { type: 'number', min: 0, max: 600000, step: 500, id: 'ctl-bt-delay', dataset: { control: 'bt-delay' } });
  delay.addEventListener('change', () => run('bluetooth_answers', { delayMs: Math.max(0, Math.round(Number(delay.value) || 0)) }));
  const hang = h('input', { type: 'checkbox', id: 'ctl-bt-hang', dataset: { control: 'bt-hang' } });
  hang.addEventListener('change', () => run('bluetooth_answers', { hang: hang.checked }));
  const fault = h('select', { id: 'ctl-bt-fault', dataset: { control: 'bt-fault' } }, FAULTS.map(([v, t]) => h('option', { value: v, text: t })));
  fault.addEventListener('change', () => run('bluetooth_answers', { fault: fault.value }));

  const el = h('div', { class: 'ctl-field ctl-bt' },
    h('label', { text: 'Bluetooth devices' }),
    h('div', { class: 'ctl-buttons' }, name, h('label', { class: 'ctl-toggle', for: 'ctl-bt-le' }, le, h('span', { text: 'LE' })), pair),
    list,
    h('label', { for: 'ctl-bt-delay', text: 'PowerShell answers after (ms)' }), delay,
    h('label', { class: 'ctl-toggle', for: 'ctl-bt-hang' }, hang, h('span', { text: 'PowerShell hangs' })),
    h('label', { for: 'ctl-bt-fault', text: 'The device query' }), fault);

  let key = '';
  const sync = (scene) => {
    const bt = scene.sim.bluetooth || { devices: [], answers: {} };
    const k = JSON.stringify(bt.devices);
    if (k !== key) {
      key = k;
      clear(list);
      // Device names are outside text: they go in as text only.
      for (const d of bt.devices) {
        list.append(h('li', { dataset: { btId: d.id } },
          h('span', { class: 'ctl-bt-name', text: d.name + (d.connected ? '' : ' (disconnected)') }),
          h('button', { type: 'button', class: 'ctl-btn', text: d.connected ? 'Disconnect' : 'Connect',
            onclick: () => run('bluetooth_connect', { id: d.id, connected: !d.connected }) }),
          h('button', { type: 'button', class: 'ctl-btn', text: 'Remove', onclick: () => run('bluetooth_remove', { id: d.id }) })));
      }
    }
    const a = bt.answers || {};
    if (document.activeElement !== delay) delay.value = String(a.delayMs ?? 0);
    hang.checked = a.hang === true;
    if (document.activeElement !== fault && a.fault) fault.value = a.fault;
  };
  return { el, sync };
}

export const BLUETOOTH = { kind: 'custom', id: 'bluetooth', label: 'Bluetooth devices', make, show: (s) => !!s.sim.bluetooth };
