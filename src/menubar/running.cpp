/*
 * Lists the applications that have windows, grouped for the force-quit panel, and ends the
 * processes picked there. list_running_apps must run before menubar_kill: it stores the process
 * ids and keys it offered, and menubar_kill refuses any id outside that list or whose key has
 * changed since.
 */
#include "menubar/running.h"

#include <algorithm>

#include "base/unicode.h"
#include "dock/app_name.h"
#include "dock/window_actions.h"
#include "menubar/front_app.h"
#include "menubar/records.h"
#include "state/lang.h"

namespace menubar {

namespace {
constexpr state::TextTriple kGone{"That app is no longer running", "Esa app ya no se está ejecutando",
                                  "Cette app ne s'exécute plus"};
}  // namespace

base::Error app_gone_error() { return state::text_error(kGone); }

std::vector<platform::Hwnd> windows_of_process(const std::vector<dock::AppWindow>& windows, platform::Pid pid) {
  std::vector<platform::Hwnd> out;
  for (const auto& w : windows)
    if (w.pid == pid) out.push_back(w.hwnd);
  return out;
}

// The comparison is exact, including case, so callers must pass the key as it was recorded and not
// a lower-cased one.
bool runs_app(platform::Platform& platform, platform::Pid pid, const std::string& key) {
  if (pid == 0) return false;
  const auto now = dock::process_app_key(platform, pid);
  return now && *now == key;
}

std::vector<RunningApp> list_running_apps(shell::Shell& shell, platform::Platform& platform) {
  const auto windows = dock::list_app_windows(platform, *dock::app_key_cache(shell), std::nullopt);
  std::vector<RunningApp> apps;
  std::vector<std::string> lowered;  // each group's key, lower-cased
  std::vector<ListedProcess> listed;
  for (const auto& w : windows) {
    if (is_explorer_key(w.key)) continue;
    const std::string lower = base::to_lower_full(w.key);
    auto at = std::find(lowered.begin(), lowered.end(), lower);
    // `lowered` and `apps` grow together, so an index into one fits the other. Windows of process
    // 10 with "C:\A.exe" and process 12 with "C:\a.exe" give one application with the first
    // spelling and both ids.
    if (at == lowered.end()) {
      lowered.push_back(lower);
      apps.push_back({{}, w.key, {}});
      at = lowered.end() - 1;
    }
    auto& pids = apps[static_cast<std::size_t>(at - lowered.begin())].pids;
    if (std::find(pids.begin(), pids.end(), w.pid) != pids.end()) continue;
    pids.push_back(w.pid);
    // Keeps this window's own spelling rather than the group's, because runs_app compares exactly.
    listed.push_back({w.pid, w.key});
  }
  for (auto& app : apps) app.name = dock::app_display_name(shell, platform, app.key);
  // Replaces the previous list, even with an empty one.
  menubar_records(shell)->listed.set(std::move(listed));
  return apps;
}

base::Json running_apps_json(const std::vector<RunningApp>& apps) {
  base::Json out = base::Json::array();
  for (const auto& app : apps) {
    base::Json j = base::Json::object();
    j["name"] = app.name;
    j["key"] = app.key;
    j["pids"] = app.pids;
    out.push_back(std::move(j));
  }
  return out;
}

// A failure does not stop the loop, and later successes do not clear it: the last error is
// returned. An empty list succeeds.
base::Status menubar_kill(shell::Shell& shell, platform::Platform& platform, const std::vector<platform::Pid>& pids) {
  const auto listed = menubar_records(shell)->listed.get();
  base::Status last;
  for (const platform::Pid pid : pids) {
    const auto entry = std::find_if(listed.begin(), listed.end(), [&](const ListedProcess& p) { return p.pid == pid; });
    if (entry == listed.end() || !runs_app(platform, pid, entry->key)) {
      last = app_gone_error();
      continue;
    }
    if (auto st = dock::force_quit_process(platform, pid); !st) last = std::move(st);
  }
  return last;
}

}  // namespace menubar
