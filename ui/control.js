// The control centre.
import './i18n.js';
import './glass.js';
