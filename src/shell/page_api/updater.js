// Updater plug-in: its page operations exist, but no window is granted them; pages use the
// program's own update commands.
(function () {
  'use strict';
  const shell = window.__SHELL__;
  if (!shell) return;
  const op = (name, args) => shell.core.invoke('plugin:updater|' + name, args || {});
  shell.updater = {
    check: () => op('check'),
    download: () => op('download'),
    install: () => op('install'),
    downloadAndInstall: () => op('download_and_install'),
  };
})();
