// The sidebar navigation between the views; the event `qb:view` tells the page which one shows.

// The views share one scrolling area, so a view that takes over from another opens at its top
// instead of at the depth the other was left at.
export function goView(name) {
  const main = document.getElementById('main');
  const was = main.querySelector(':scope > .view.active')?.id;
  for (const b of document.querySelectorAll('.nav-btn')) b.classList.toggle('active', b.dataset.view === name);
  for (const v of main.querySelectorAll(':scope > .view')) v.classList.toggle('active', v.id === 'view-' + name);
  if (was !== 'view-' + name) main.scrollTop = 0;
  document.dispatchEvent(new CustomEvent('qb:view', { detail: name }));
}

export function onView(fn) {
  document.addEventListener('qb:view', (e) => fn(e.detail));
}

export function bindNav() {
  for (const b of document.querySelectorAll('.nav-btn')) b.addEventListener('click', () => goView(b.dataset.view));
}
