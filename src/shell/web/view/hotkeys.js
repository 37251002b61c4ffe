// The sim's hot keys: the desktop view's keyboard presses a chord with Ctrl, Alt or Win the way
// Windows would deliver it to a registered hot key, the launcher's chords can be pressed by
// button, and another program can hold Alt+Space.

import { h } from './dom.js';

const MOD = { alt: 0x1, ctrl: 0x2, shift: 0x4, win: 0x8 };
const SPACE = 0x20;

// The virtual-key code of a key event's key, for the keys a chord can end with.
function vkOf(e) {
  if (e.code === 'Space') return SPACE;
  const m = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(e.code || '');
  return m ? (m[1] || m[2]).charCodeAt(0) : 0;
}

function modsOf(e) {
  return (e.altKey ? MOD.alt : 0) | (e.ctrlKey ? MOD.ctrl : 0) | (e.shiftKey ? MOD.shift : 0) | (e.metaKey ? MOD.win : 0);
}

function make(view) {
  const run = (op, args) => view.link.control(op, args).catch((e) => { view.status.textContent = 'Hot keys: ' + e.message; });
  let known = { registered: [], held: [] };
  const taken = (mods, vk) => [...known.registered, ...known.held].some((k) => k.modifiers === mods && k.vk === vk);

  const onKey = (e) => {
    const vk = vkOf(e);
    const mods = modsOf(e);
    if (!vk || !(mods & (MOD.alt | MOD.ctrl | MOD.win))) return;
    // Windows takes a registered chord before any window sees it.
    if (taken(mods, vk)) e.preventDefault();
    run('press_hot_key', { modifiers: mods, vk, repeat: e.repeat });
  };
  document.addEventListener('keydown', onKey);
  // Whichever window has the keyboard: Quillbeam's own windows (frames of this origin) pass their
  // chords here too.
  document.addEventListener('load', (e) => {
    if (e.target.tagName !== 'IFRAME') return;
    let doc;
    try { doc = e.target.contentDocument; } catch (err) { return; }
    if (doc && !doc.__qbHotKeys) {
      doc.__qbHotKeys = true;
      doc.addEventListener('keydown', onKey, true);
    }
  }, true);

  const press = (mods, label, id) => h('button', { type: 'button', class: 'ctl-btn', dataset: { control: id }, text: label,
    onclick: () => run('press_hot_key', { modifiers: mods, vk: SPACE }) });
  const hold = h('input', { type: 'checkbox', id: 'ctl-hold-alt-space', dataset: { control: 'hold-alt-space' } });
  hold.addEventListener('change', () => run('hold_hot_key', { modifiers: MOD.alt, vk: SPACE, held: hold.checked }));
  const el = h('div', { class: 'ctl-field' },
    h('label', { text: 'Hot keys' }),
    h('div', { class: 'ctl-buttons' }, press(MOD.alt, 'Press Alt+Space', 'press-alt-space'),
      press(MOD.alt | MOD.ctrl, 'Press Ctrl+Alt+Space', 'press-ctrl-alt-space')),
    h('label', { class: 'ctl-toggle', for: 'ctl-hold-alt-space' }, hold, h('span', { text: 'Another program holds Alt+Space' })));
  const sync = (scene) => {
    known = scene.sim.hotKeys || { registered: [], held: [] };
    hold.checked = known.held.some((k) => k.modifiers === MOD.alt && k.vk === SPACE);
  };
  return { el, sync };
}

export const HOT_KEYS = { kind: 'custom', id: 'hot-keys', label: 'Hot keys', make, show: (s) => !!s.sim.hotKeys };
