// The shell's page object: commands, events and the asset addresses of local files.
import { tr } from './texts.js';

export const shell = window.__SHELL__;

export function invoke(cmd, args) {
  if (!shell) return Promise.reject(tr('sin conexión'));
  return shell.core.invoke(cmd, args || {});
}

// Listens to a core event with `fn(payload)`; a failed subscription is dropped.
export function listen(name, fn) {
  if (!shell) return Promise.resolve();
  return shell.event.listen(name, (e) => fn(e.payload)).catch(() => {});
}

export const errText = (e) => (e instanceof Error ? e.message : String(e));

// The sandbox of a user's scene frame. Its scripts run as the origin of its own that the shell
// serves each scene from, never this page's, so the scene may read its own files as its own.
export const SCENE_SANDBOX = 'allow-scripts allow-same-origin';

export function assetUrl(path) {
  if (!path) return '';
  if (shell && shell.path) return shell.path.convertFileSrc(path);
  return path;
}
