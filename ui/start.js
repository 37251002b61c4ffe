// The start panel.
