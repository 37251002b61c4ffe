// The launcher page's state: the application list (fetched once for the page's life), the icons
// by application key, the current rows, the selection and the search counter.
import { invoke } from '../lib/shell.js';
import { prepareApps } from './rank.js';

export const S = {
  apps: null,        // the prepared list once spot_apps answered (or failed: empty)
  icons: new Map(),  // key -> data URL; '' while loading or when there is none
  rows: [],
  sel: 0,
  seq: 0,
};

let loading = null;

function readApps(list) {
  if (!Array.isArray(list)) return [];
  return list.filter((a) => a && typeof a.name === 'string' && typeof a.key === 'string' && a.name !== '')
    .map((a) => ({ name: a.name, key: a.key }));
}

// The application list, asked for once; a failure leaves it empty for good.
export function loadApps() {
  if (!loading) {
    loading = invoke('spot_apps').then(readApps, (e) => {
      console.error('spot_apps', e);
      return [];
    }).then((list) => {
      S.apps = prepareApps(list);
      return S.apps;
    });
  }
  return loading;
}
