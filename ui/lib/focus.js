// Puts the keyboard into a field a moment after its window is shown. The window takes the
// keyboard before its field does (a frame in a bigger page needs both); a window that is not
// shown yet cannot take it, so a few more tries follow.
const TRIES = 10;

export function focusSoon(field, delayMs, tries = TRIES) {
  setTimeout(() => {
    window.focus();
    field.focus();
    if (document.activeElement !== field && tries > 1) focusSoon(field, delayMs, tries - 1);
  }, delayMs);
}
