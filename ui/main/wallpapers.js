// What the user does to wallpapers: put one on the target screens or take it off, favourites,
// delete, and imports by the file dialog or by a drop.
import { tr } from '../lib/texts.js';
import { toast, call } from '../lib/toast.js';
import { S, assignments, itemById, monitorKey, repaint, repaintAll } from './state.js';
import { updateWallColor } from './colour.js';
import { makeThumb } from './thumbnails.js';

export async function setWallpaper(id) {
  const screens = S.target === -1 ? S.monitors.map((m) => m.index) : [S.target];
  for (const monitor of screens) {
    try {
      await call('set_wallpaper', { monitor, id });
    } catch (e) { break; }
    S.config.assignments = Object.assign({}, assignments(), { [monitorKey(monitor)]: id });
  }
  repaint('hero', 'grid', 'screens');
  updateWallColor();
}

export async function clearWallpaper(monitor) {
  try { await call('clear_wallpaper', { monitor }); } catch (e) { return; }
  const a = Object.assign({}, assignments());
  delete a[monitorKey(monitor)];
  S.config.assignments = a;
  repaintAll();
}

export async function toggleFavorite(id) {
  try {
    const list = await call('toggle_favorite', { id });
    if (Array.isArray(list)) S.config.favorites = list;
  } catch (e) { return; }
  repaint('grid');
}

export async function deleteItem(id) {
  const item = itemById(id);
  if (!item) return;
  const yes = await Promise.resolve(window.confirm(tr('¿Borrar “{name}” de la biblioteca? Se elimina la copia guardada en Quillbeam.', { name: item.name || '' })));
  if (!yes) return;
  try { await call('remove_item', { id }); } catch (e) { return; }
  S.library = S.library.filter((it) => it.id !== id);
  const a = Object.assign({}, assignments());
  for (const [k, v] of Object.entries(a)) if (v === id) delete a[k];
  S.config.assignments = a;
  repaintAll();
}

export async function importFiles(folder) {
  let items;
  try { items = await call('pick_files', { folder }); } catch (e) { return; }
  await afterImport(items);
}

export async function importPaths(paths) {
  let items;
  try { items = await call('import_paths', { paths }); } catch (e) { return; }
  await afterImport(items);
}

async function afterImport(items) {
  if (!Array.isArray(items) || items.length === 0) return;
  S.library.push(...items);
  repaint('grid');
  toast(items.length === 1 ? tr('“{name}” añadido', { name: items[0].name || '' }) : tr('{n} fondos añadidos', { n: items.length }));
  for (const it of items) {
    const own = itemById(it.id);
    if (own && own.kind === 'video' && !own.thumb) await makeThumb(own);
  }
}
