/*
 * Registers the converter and the optimiser's job list with the shell, and stops whichever of them
 * is registered.
 */
#include "wall/background.h"

#include "wall/convert_run.h"
#include "wall/optimizer.h"

namespace wall {

void register_background_work(shell::Shell& shell) {
  (void)register_conversion(shell);
  // A second call keeps the list already registered, so stop_background_work still reaches its
  // jobs.
  if (!shell.state<OptimizeJobs>()) shell.manage<OptimizeJobs>(std::make_shared<OptimizeJobs>());
}

void stop_background_work(shell::Shell& shell) {
  if (auto converter = shell.state<Converter>()) converter->stop();
  if (auto jobs = shell.state<OptimizeJobs>()) jobs->stop();
}

}  // namespace wall
