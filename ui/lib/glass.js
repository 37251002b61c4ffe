// The frosted-glass look shared by the dock, menu bar, control centre and start panel, following
// the settings. Each page styles `html.glass` itself.
import { invoke, listen } from './shell.js';
import { applyGlass } from './glass_look.js';

export { applyGlass };

listen('tovask:config', applyGlass);
invoke('get_state').then((st) => applyGlass(st && st.config), () => {});
