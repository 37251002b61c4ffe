// The desktop widgets.
