// The launcher.
import './i18n.js';
