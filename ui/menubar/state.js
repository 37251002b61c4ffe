// The menu bar page's state: the application in front, the open menu, the page's visibility, the
// pending close after the cursor left and the last zones reported.
import { tr } from '../lib/texts.js';

export const S = {
  app: null,  // {name, explorer} once the core named it
  openMenu: null,
  visible: false,
  closeTimer: 0,
  lastHit: '',
};

// Before the core names one, the shell is in front.
export const frontApp = () => S.app || { name: tr('Explorador'), explorer: true };
