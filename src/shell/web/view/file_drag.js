// Dragging sim files over one of Quillbeam's windows and dropping them at a point, the way a
// person drags files from Explorer: the files come in from above the point, rest there a moment
// with the button held (overlays open to drags only after a short hold) and are let go.

import { h } from './dom.js';

const STEP_MS = 60;
const APPROACH = 10;
const HOLD = 8;
const RISE = 160;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function make(view) {
  const target = h('select', { id: 'ctl-drag-window', dataset: { control: 'drag-window' } });
  const paths = h('textarea', { rows: 2, placeholder: 'One path a line', dataset: { control: 'drag-paths' } });
  const x = h('input', { type: 'number', placeholder: 'x', title: 'x in the window (physical pixels; empty: its middle)', dataset: { control: 'drag-x' } });
  const y = h('input', { type: 'number', placeholder: 'y', title: 'y in the window (physical pixels; empty: its middle)', dataset: { control: 'drag-y' } });
  const go = h('button', { type: 'button', class: 'ctl-btn', dataset: { control: 'drag-drop' }, text: 'Drag and drop' });
  let scene = null;
  let labels = '';

  const fail = (e) => { view.status.textContent = 'Drag files: ' + e.message; };
  const step = (args) => view.link.control('drag_files', args);

  go.addEventListener('click', async () => {
    const own = scene && (scene.windows || []).find((w) => w.label === target.value);
    const win = own && (scene.sim.windows || []).find((w) => w.hwnd === own.hwnd);
    const list = paths.value.split('\n').map((p) => p.trim()).filter(Boolean);
    if (!win || !list.length) return fail(new Error('pick a window and name some files'));
    const r = win.rect;
    const px = r.left + (x.value === '' ? Math.round((r.right - r.left) / 2) : Number(x.value));
    const py = r.top + (y.value === '' ? Math.round((r.bottom - r.top) / 2) : Number(y.value));
    go.disabled = true;
    view.status.textContent = '';
    try {
      for (let i = 0; i <= APPROACH; i++) {
        await step({ paths: list, x: px, y: Math.round(py - RISE * (1 - i / APPROACH)) });
        await sleep(STEP_MS);
      }
      for (let i = 0; i < HOLD; i++) {
        await step({ paths: list, x: px, y: py });
        await sleep(STEP_MS);
      }
      const r2 = await step({ paths: list, x: px, y: py, drop: true });
      view.status.textContent = r2.hwnd === own.hwnd ? `Dropped ${list.length} on ${own.label}` : 'Dropped on another window';
    } catch (e) {
      fail(e);
      step({ cancel: true }).catch(() => {});
    } finally {
      go.disabled = false;
    }
  });

  const el = h('div', { class: 'ctl-field' },
    h('label', { for: 'ctl-drag-window', text: 'Drag files onto' }), target, paths,
    h('div', { class: 'ctl-buttons' }, x, y, go));
  const sync = (s) => {
    scene = s;
    const names = (s.windows || []).map((w) => w.label);
    const k = names.join('\n');
    if (k === labels) return;
    labels = k;
    const was = target.value;
    target.replaceChildren(...names.map((n) => h('option', { value: n, text: n })));
    if (names.includes(was)) target.value = was;
    else if (names.includes('dock')) target.value = 'dock';
  };
  return { el, sync };
}

export const FILE_DRAG = { kind: 'custom', id: 'drag-files', label: 'Drag files', make };
