// The start panel.
import './i18n.js';
import './glass.js';
