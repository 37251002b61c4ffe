// The desktop widgets.
import './i18n.js';
import './widgets_more.js';
