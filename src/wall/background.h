// The wallpapers' background work of one run: the converter's worker and the optimiser's jobs,
// registered with the shell for the commands and imports that start them.
#pragma once

#include "shell/shell.h"

namespace wall {

void register_background_work(shell::Shell& shell);
// Ends the conversion under way and every optimisation job, FFmpeg included, and waits for
// their threads; nothing starts from then on.
void stop_background_work(shell::Shell& shell);

}  // namespace wall
