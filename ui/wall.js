// The wallpaper window.
