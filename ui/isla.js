// The island at the top of the screen.
