// The menu bar.
import './i18n.js';
import './glass.js';
