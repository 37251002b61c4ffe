// The frosted-glass look shared by the dock, menu bar, control centre and start panel.
