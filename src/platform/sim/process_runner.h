// Real programs of this machine, started with posix_spawn from an argument vector (never
// through a shell), each in its own process group so that a time-out ends it whole.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/system.h"

namespace sim {

// Looks `name` up in `path_env` (a PATH value). Only absolute entries count: an empty or
// relative entry never means the current folder. A name ending in ".exe" is also tried without
// it. A name with a slash must be an absolute path.
std::optional<std::filesystem::path> find_program(const std::string& name, const std::string& path_env);

// A child started here that still runs, as the process list shows it.
struct LiveChild {
  platform::Pid pid = 0;
  std::filesystem::path exe;
};

struct LiveChildren;

class ProcessRunner {
 public:
  ProcessRunner();
  ~ProcessRunner();
  ProcessRunner(const ProcessRunner&) = delete;
  ProcessRunner& operator=(const ProcessRunner&) = delete;

  // Runs to the end, draining both output pipes while feeding standard input.
  base::Result<platform::RunOutput> run(const std::filesystem::path& exe, const platform::RunRequest& req);
  // The child is killed and collected when the handle goes away before wait().
  base::Result<std::unique_ptr<platform::ChildProcess>> start_piped(const std::filesystem::path& exe,
                                                                    const platform::RunRequest& req);
  // In a session of its own with null standard streams; collected later by reap().
  base::Result<platform::Pid> spawn_detached(const std::filesystem::path& exe, const std::vector<std::string>& argv);
  // Ends a child started here, piped or detached, as TerminateProcess does: a piped child's
  // wait() answers `exit_code`. False for any other pid.
  bool terminate(platform::Pid pid, int exit_code);
  // The children started here that have not ended (or, piped, not been collected).
  std::vector<LiveChild> running();
  void reap();

 private:
  std::shared_ptr<LiveChildren> live_;  // the piped children, which unlist themselves
  std::mutex mu_;
  std::map<pid_t, std::filesystem::path> detached_;
};

// A child that has already ended with this output (used for the Windows programs' stand-ins).
std::unique_ptr<platform::ChildProcess> finished_child(platform::Pid pid, platform::RunOutput out);

}  // namespace sim
