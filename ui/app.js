// The main window: library, settings and wallpaper choice.
