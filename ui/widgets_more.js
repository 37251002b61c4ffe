// More desktop widgets.
