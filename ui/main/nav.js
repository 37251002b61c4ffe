// The sidebar navigation between the views; the event `qb:view` tells the page which one shows.

export function goView(name) {
  for (const b of document.querySelectorAll('.nav-btn')) b.classList.toggle('active', b.dataset.view === name);
  for (const v of document.querySelectorAll('#main > .view')) v.classList.toggle('active', v.id === 'view-' + name);
  document.dispatchEvent(new CustomEvent('qb:view', { detail: name }));
}

export function onView(fn) {
  document.addEventListener('qb:view', (e) => fn(e.detail));
}

export function bindNav() {
  for (const b of document.querySelectorAll('.nav-btn')) b.addEventListener('click', () => goView(b.dataset.view));
}
