/*
 * Walks the top-level windows, filters them down to application windows, and groups them by
 * process so that each process is asked for its key at most once in the grouping step. AppKeyCache
 * holds two things under one lock: finished listings, valid for a single desktop generation, and
 * process keys, carried from one generation to the next. The lock is not held during the window
 * walk, so the generation is compared again before a new listing is stored.
 */
#include "dock/app_windows.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/unicode.h"

namespace dock {
namespace {

namespace ws_ex = platform::ws_ex;

constexpr std::array<std::string_view, 4> kSkippedClasses = {"Progman", "WorkerW", "Shell_TrayWnd",
                                                             "Windows.UI.Core.CoreWindow"};

// The order decides for windows with several styles: kNoActivate rejects even with kAppWindow set,
// while kAppWindow accepts even a tool window or an owned one.
bool is_application_window(platform::Windows& windows, platform::Hwnd h) {
  const std::uint32_t ex = windows.get_window_long(h, platform::WindowLong::kExStyle);
  if (ex & ws_ex::kNoActivate) return false;
  if (ex & ws_ex::kAppWindow) return true;
  return !(ex & ws_ex::kToolWindow) && windows.get_owner(h) == 0;
}

// The pid the window `h` of process `pid` and class `cls` counts for: for a hosted application's
// frame the hosted process, none while it is suspended.
std::optional<platform::Pid> frame_app_pid(platform::Windows& windows, platform::Hwnd h, platform::Pid pid,
                                           const std::string& cls) {
  if (cls != "ApplicationFrameWindow") return pid;
  // The hosted process owns one of the frame's children; with none the application is suspended.
  for (platform::Hwnd child : windows.enum_child_windows(h)) {
    // Children of the frame's own process, and those with no process id, do not identify the
    // hosted application.
    const platform::Pid c = windows.get_window_process_id(child);
    if (c != 0 && c != pid) return c;
  }
  return std::nullopt;
}

// The pid a listed window counts for, or nothing when it is not listed.
std::optional<platform::Pid> listed_pid(platform::Windows& windows, platform::Hwnd h, platform::Pid self,
                                        std::optional<platform::Hwnd> keep) {
  if (!windows.is_window_visible(h) || !is_application_window(windows, h)) return std::nullopt;
  if (windows.is_cloaked(h) || windows.get_window_text(h).empty()) return std::nullopt;
  const std::string cls = windows.get_class_name(h);
  if (std::find(kSkippedClasses.begin(), kSkippedClasses.end(), cls) != kSkippedClasses.end()) return std::nullopt;
  const platform::Pid pid = windows.get_window_process_id(h);
  // `keep` lifts only this test; the kept window must still pass the ones above.
  if (pid == self && keep != h) return std::nullopt;
  return frame_app_pid(windows, h, pid, cls);
}

}  // namespace

std::optional<platform::Pid> window_app_pid(platform::Windows& windows, platform::Hwnd h) {
  return frame_app_pid(windows, h, windows.get_window_process_id(h), windows.get_class_name(h));
}

std::size_t AppKeyCache::size() {
  std::lock_guard l(mu_);
  return keys_.size();
}

std::optional<std::string> process_app_key(platform::Platform& platform, platform::Pid pid) {
  auto& processes = platform.processes();
  if (auto id = processes.app_user_model_id(pid)) {
    // The id is cut at its first NUL; without one, find gives npos and the whole id is kept. An
    // empty id falls through to the executable's path.
    const std::string text = base::utf8_lossy(std::string_view(*id).substr(0, id->find('\0')));
    if (!text.empty()) return kAppsFolderPrefix + text;
  }
  auto path = processes.image_path(pid);
  if (!path || path->empty()) return std::nullopt;
  return base::utf8_lossy(path->string());
}

std::vector<AppWindow> list_app_windows(platform::Platform& platform, AppKeyCache& cache,
                                        std::optional<platform::Hwnd> keep) {
  auto& windows = platform.windows();
  // Read before the walk: a change made during it shows as a new count next time.
  const std::uint64_t generation = windows.desktop_generation();
  {
    std::lock_guard l(cache.mu_);
    if (cache.listed_at_ == generation) {
      // A listing can go out of date within one generation when a process that gave no key now
      // gives one. It is then passed over, and the rebuilt listing is stored after it.
      for (const auto& listing : cache.listings_)
        if (listing.keep == keep && std::none_of(listing.unkeyed.begin(), listing.unkeyed.end(), [&](platform::Pid pid) {
              return process_app_key(platform, pid).has_value();
            }))
          return listing.windows;
    } else {
      // All listings belong to the one generation in `listed_at_`, so they go together; the keys
      // in `keys_` stay.
      cache.listings_.clear();
      cache.listed_at_ = generation;
    }
  }
  const platform::Pid self = platform.processes().current_pid();
  std::vector<std::pair<platform::Hwnd, platform::Pid>> found;
  for (platform::Hwnd h : windows.enum_windows())
    if (auto pid = listed_pid(windows, h, self, keep)) found.emplace_back(h, *pid);

  std::unordered_map<platform::Pid, std::vector<platform::Hwnd>> by_pid;
  for (const auto& [hwnd, pid] : found) by_pid[pid].push_back(hwnd);

  std::unordered_map<platform::Pid, const std::string*> keys;  // nullptr: the process gives none
  std::lock_guard l(cache.mu_);
  for (auto& [pid, hwnds] : by_pid) {
    auto it = cache.keys_.find(pid);
    // One window in common is enough: after a listing with windows A and B, finding B and C keeps
    // the key, while finding only C has the process asked again.
    const bool same_process = it != cache.keys_.end() && std::any_of(hwnds.begin(), hwnds.end(), [&](platform::Hwnd h) {
      return std::find(it->second.windows.begin(), it->second.windows.end(), h) != it->second.windows.end();
    });
    if (!same_process) {
      if (it != cache.keys_.end()) cache.keys_.erase(it);
      auto key = process_app_key(platform, pid);
      if (!key) {
        // A failure is noted for this listing only and never enters `keys_`, so the process is
        // asked again next time.
        keys[pid] = nullptr;
        continue;
      }
      it = cache.keys_.emplace(pid, AppKeyCache::Entry{std::move(*key), {}}).first;
    }
    // Replaces the old windows, so the next comparison is against this listing and not an earlier
    // one.
    it->second.windows = hwnds;
    // The pointer stays good while further entries are added, since a rehash of an unordered_map
    // does not move its elements.
    keys[pid] = &it->second.key;
  }
  // Drops processes with no listed window left. The pointers in `keys` survive, as each belongs to
  // a pid in `by_pid`.
  std::erase_if(cache.keys_, [&](const auto& entry) { return !by_pid.contains(entry.first); });
  AppKeyCache::Listing listing{keep, {}, {}};
  for (const auto& [pid, key] : keys)
    if (!key) listing.unkeyed.push_back(pid);
  // Goes through `found` and not the hash maps, which have no order, to keep the windows in the
  // order they were enumerated.
  for (const auto& [hwnd, pid] : found)
    if (const std::string* key = keys[pid]) listing.windows.push_back({*key, hwnd, pid});
  // Another call may have moved the cache to a different generation during the walk; this result
  // is then returned but not stored.
  if (cache.listed_at_ != generation) return std::move(listing.windows);
  cache.listings_.push_back(std::move(listing));
  return cache.listings_.back().windows;
}

std::shared_ptr<AppKeyCache> app_key_cache(shell::Shell& shell) {
  // The state is read back after manage, so callers that meet on first use share the same cache.
  if (auto cache = shell.state<AppKeyCache>()) return cache;
  shell.manage<AppKeyCache>(std::make_shared<AppKeyCache>());  // the first one made stays
  return shell.state<AppKeyCache>();
}

}  // namespace dock
