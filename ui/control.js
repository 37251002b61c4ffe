// The control centre.
