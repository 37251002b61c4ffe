// The main window's desktop look settings.
