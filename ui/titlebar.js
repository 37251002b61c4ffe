// The main window's title bar.
