// The dock.
import './i18n.js';
import './glass.js';
