// The installed applications, as the launcher, the start panel and the dock's picker list them:
// the shell's Applications folder, or the Start-menu shortcuts when the folder gives nothing,
// sorted by name with duplicate names dropped, and the launcher's 300-second cache of the list.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "platform/platform.h"
#include "shell/blocking.h"
#include "shell/shell.h"

namespace spot {

struct AppEntry {
  std::string name;
  std::string key;  // "shell:AppsFolder\" and the item's parsing name, or a shortcut's full path
  friend bool operator==(const AppEntry&, const AppEntry&) = default;
};

// [{"name", "key"}, ...] in list order.
base::Json app_list_json(const std::vector<AppEntry>& list);

// Sorted by lower-cased name (stable); then each name equal to the one kept before it, ASCII
// letters compared without case, is dropped.
void sort_and_dedupe(std::vector<AppEntry>& list);

// The shortcuts at or below `folder`, `depth` levels below a Programs folder (3 levels at most),
// whose names hold none of `words`.
void collect_start_menu_links(const std::filesystem::path& folder, int depth, std::vector<AppEntry>& list,
                              const std::vector<std::string_view>& words);
// The user's Start menu, then the one shared by all users.
std::vector<AppEntry> list_start_menu_apps(platform::Platform& platform);
// The Applications folder's items as entries, without unnamed items and the ones whose names hold
// an uninstaller's or a readme's word, sorted and de-duplicated.
std::vector<AppEntry> folder_apps(const std::vector<platform::ShellItems::AppEntry>& items);
// The Applications folder, or the Start menu when the folder cannot be read or gives no entry.
std::vector<AppEntry> list_installed_apps(platform::Platform& platform);

// The last list and when it was made; held only to read or replace it.
class AppListCache {
 public:
  static constexpr std::chrono::seconds kFresh{300};
  std::optional<std::vector<AppEntry>> fresh(std::chrono::nanoseconds now);
  void store(std::chrono::nanoseconds now, std::vector<AppEntry> list);

 private:
  std::mutex mu_;
  std::optional<std::chrono::nanoseconds> filled_at_;
  std::vector<AppEntry> list_;
};

std::shared_ptr<AppListCache> app_list_cache(shell::Shell& shell);

// The page command spot_apps: from the cache while fresh, else listed anew on the blocking pool
// (a listing that does not finish counts as empty); never an error.
base::Json spot_apps(shell::Shell& shell, platform::Platform& platform, base::Clock& clock,
                     const shell::SpawnBlocking& spawn_blocking);
// The page command dock_apps: the Start-menu list, made anew on the blocking pool, never cached.
base::Json dock_apps(platform::Platform& platform, const shell::SpawnBlocking& spawn_blocking);

}  // namespace spot
