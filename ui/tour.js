// The first-run tour.
