// The island at the top of the screen.
import './i18n.js';
