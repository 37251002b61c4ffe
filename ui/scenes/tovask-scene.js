// Shared helpers of the built-in scenes.
