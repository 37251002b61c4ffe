// Dialog plug-in: native message boxes in place of alert and confirm, and the file dialogs.
(function () {
  'use strict';
  const shell = window.__SHELL__;
  if (!shell) return;
  const op = (name, args) => shell.core.invoke('plugin:dialog|' + name, args || {});
  shell.dialog = {
    message: (message, options) => op('message', Object.assign({ message: String(message) }, options || {})),
    ask: (message, options) => op('message', Object.assign({ message: String(message), buttons: 'OkCancel' }, options || {})),
    confirm: (message, options) => op('message', Object.assign({ message: String(message), buttons: 'OkCancel' }, options || {})),
    open: (options) => op('open', options || {}),
  };
  // alert shows the box and returns at once; confirm answers later, as a promise.
  window.alert = (message) => { shell.dialog.message(message === undefined ? '' : message).catch(() => {}); };
  window.confirm = (message) => shell.dialog.confirm(message === undefined ? '' : message).then((v) => v === true, () => false);
})();
