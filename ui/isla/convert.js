// Where the file converter joins the island. Files dragged over the window, files the core sends
// and the Convert button of the Shortcuts page all arrive here, and the converter's modes ("drop",
// "ring", "busy", "need") draw their layer through renderConverter. The converter itself (its
// wheel of formats, progress ring and result alert) is not part of the page yet: until it is,
// these entries leave the island as it is and nothing claims the files were taken.
import { listen } from '../lib/shell.js';

// The converter's state as the renderer sees it.
export const conv = { paths: [], kind: '', step: '' };

// Files to convert, from a drop, `isla:files` or the file picker.
export function filesOffered(paths) {}

// A drag with files enters or moves over the window, or leaves it.
export function dragOver() {}
export function dragLeave() {}

// The Convert button.
export function pickFiles() {}

// Draws the layer of a converter mode into `layer`; returns its height, or 0 when there is none.
export function renderConverter(layer, mode) {
  return 0;
}

const pathsOf = (v) => (Array.isArray(v) ? v.filter((p) => typeof p === 'string') : []);
const hasFiles = (e) => !!e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files');

// The ways files come: the core's `isla:files`, the shell's drops on the window and the page's
// own drag events.
export function listenForFiles() {
  for (const type of ['dragenter', 'dragover']) {
    document.addEventListener(type, (e) => {
      if (!hasFiles(e)) return;
      e.preventDefault();
      dragOver();
    });
  }
  document.addEventListener('dragleave', (e) => { if (!e.relatedTarget) dragLeave(); });
  document.addEventListener('drop', (e) => e.preventDefault());
  return Promise.all([
    listen('isla:files', (list) => { if (pathsOf(list).length) filesOffered(pathsOf(list)); }),
    listen('shell:drag-enter', dragOver),
    listen('shell:drag-over', dragOver),
    listen('shell:drag-leave', dragLeave),
    listen('shell:drag-drop', (drop) => {
      const paths = pathsOf(drop && drop.paths);
      if (paths.length) filesOffered(paths);
      else dragLeave();
    }),
  ]);
}
