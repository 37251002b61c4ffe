/*
 * Answers a taskkill command line by ending processes in the sim and composing the text and exit
 * code the command would give. The process list is taken once, so the existence check and the
 * choice of descendants rest on the same snapshot.
 */
#include "platform/sim/sim_taskkill.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "platform/sim/registry_model.h"
#include "platform/sim/sim_processes.h"

namespace sim {
namespace {

// The first /pid decides, in any letter case. Its value must be a number to the last character:
// "12" is accepted, "12x" and an empty text are not.
std::optional<platform::Pid> pid_argument(const std::vector<std::string>& argv) {
  for (std::size_t i = 1; i + 1 < argv.size(); ++i) {
    if (ascii_lower(argv[i]) != "/pid") continue;
    const std::string& text = argv[i + 1];
    platform::Pid pid = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return pid;
  }
  return std::nullopt;
}

bool has_flag(const std::vector<std::string>& argv, const char* flag) {
  return std::any_of(argv.begin() + 1, argv.end(), [&](const std::string& a) { return ascii_lower(a) == flag; });
}

// The process and, with its tree, every descendant (children before grandchildren).
std::vector<platform::Pid> victims(const std::vector<platform::ProcessEntry>& all, platform::Pid pid, bool tree) {
  // The list is also the work queue: entries appended here are visited later for their own
  // children. With 10 the parent of 11 and 11 of 12 it becomes {10, 11, 12}, ended in reverse. The
  // duplicate check stops a loop of parents from running forever.
  std::vector<platform::Pid> out{pid};
  for (std::size_t i = 0; tree && i < out.size(); ++i)
    for (const auto& p : all)
      if (p.parent == out[i] && p.pid != pid && std::find(out.begin(), out.end(), p.pid) == out.end()) out.push_back(p.pid);
  return out;
}

}  // namespace

std::optional<platform::RunOutput> answer_taskkill(SimProcesses& processes, const platform::RunRequest& req) {
  const auto pid = pid_argument(req.argv);
  if (!pid) return std::nullopt;
  const auto all = processes.list();
  const std::string n = std::to_string(*pid);
  if (std::none_of(all.begin(), all.end(), [&](const platform::ProcessEntry& p) { return p.pid == *pid; }))
    return platform::RunOutput{128, "", "ERROR: The process \"" + n + "\" not found.\r\n"};
  platform::RunOutput out;
  const auto doomed = victims(all, *pid, has_flag(req.argv, "/t"));
  // Descendants first, as taskkill ends a tree.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    const std::string id = std::to_string(*it);
    if (processes.terminate(*it, 1)) {
      out.out += "SUCCESS: The process with PID " + id + " has been terminated.\r\n";
    } else {
      // One refusal fixes the exit code at 1, but the remaining processes are still tried.
      out.exit_code = 1;
      out.err += "ERROR: The process with PID " + id + " could not be terminated.\r\nReason: Access is denied.\r\n";
    }
  }
  return out;
}

}  // namespace sim
