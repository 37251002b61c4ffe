// Short notices in the page's toast stack (#toasts), and commands whose failure is one.
import { $, h } from './dom.js';
import { invoke, errText } from './shell.js';

export function toast(text, error) {
  const box = h('div', { class: 'toast' + (error ? ' error' : ''), role: error ? 'alert' : 'status' });
  box.textContent = String(text);
  $('toasts').append(box);
  requestAnimationFrame(() => box.classList.add('in'));
  setTimeout(() => {
    box.classList.remove('in');
    setTimeout(() => box.remove(), 250);
  }, error ? 7000 : 3200);
}

// A command whose error text is shown as an error toast and then thrown on.
export async function call(cmd, args) {
  try {
    return await invoke(cmd, args);
  } catch (e) {
    toast(errText(e), true);
    throw e;
  }
}
