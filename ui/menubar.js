// The menu bar.
