/*
 * Starts the "elevated copy" by calling the given entry directly on the caller's thread, with a
 * view standing for the computer as the copy sees it. The attempt is journalled before anything
 * can refuse it, so a declined or impossible start leaves "run_elevated" without a matching
 * "elevated_exit".
 */
#include "platform/sim/sim_elevated.h"

#include "base/win_command_line.h"
#include "platform/sim/core.h"

namespace sim {

base::Result<int> run_elevated_copy(Core& core, const std::filesystem::path& own_image, const std::filesystem::path& exe,
                                    const std::string& parameters, const ElevatedEntry& entry, platform::Platform& view) {
  {
    // The block releases core.mu before the entry runs: the entry works on the same simulated
    // computer from this thread, and would block on a lock still held here.
    std::unique_lock l(core.mu);
    core.journal.add("run_elevated", {{"exe", exe.string()}, {"parameters", parameters}});
    if (core.fail_now("elevate")) return base::err("The operation was canceled by the user. (0x800704C7)");
  }
  if (exe.lexically_normal() != own_image.lexically_normal())
    return base::err("ShellExecuteEx: the simulated computer starts only this program elevated");
  if (!entry) return base::err("ShellExecuteEx: this program has no elevated run on the simulated computer");
  std::vector<std::string> argv{exe.string()};
  for (auto& a : base::split_windows_args(parameters)) argv.push_back(std::move(a));
  const int code = entry(argv, view);
  std::unique_lock l(core.mu);
  core.journal.add("elevated_exit", {{"exitCode", code}});
  return code;
}

}  // namespace sim
