// One conversion run at a time: the two flags the commands and the worker share, the start and
// cancel commands, and the worker that converts the files one after the other and reports
// progress to the island.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace wall {

// Owned by the shell from set-up on; the worker keeps its own reference.
struct ConversionFlags {
  std::atomic<bool> running{false};
  std::atomic<bool> cancel{false};
};

// Registers the flags with the shell (once; later calls return the registered record).
std::shared_ptr<ConversionFlags> register_conversion(shell::Shell& shell);

// Starts a run on a new thread and returns at once; refused while a run is in progress.
base::Status convert_start(shell::Shell& shell, platform::Platform& platform, std::vector<std::string> paths,
                           std::string format);
// Asks the current run to stop at its next check.
void convert_cancel(shell::Shell& shell);

// The body of the worker thread: converts the accepted files and sends isla:convert events, the
// last one with `finished` set; then clears `flags.running`, also when something fails.
void convert_worker(shell::Shell& shell, platform::Platform& platform, std::shared_ptr<ConversionFlags> flags,
                    const std::vector<std::string>& paths, const std::string& format);

}  // namespace wall
