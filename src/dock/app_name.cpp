/*
 * Works out a display name for a key once and then answers from the cache in the shell's shared
 * dock state. Because a cached name is returned before anything is read, a later change to the
 * program does not show.
 */
#include "dock/app_name.h"

#include <filesystem>

#include "base/path_text.h"
#include "base/unicode.h"
#include "dock/dock_shared.h"
#include "dock/running_apps.h"

namespace dock {
namespace fs = std::filesystem;

namespace {

// The last component, after either separator, without its last extension.
std::string file_stem(const std::string& text) {
  // With no separator the whole text is used; "C:\Tools\app.exe" gives "app".
  const auto cut = text.find_last_of("/\\");
  return base::path_text(base::to_path(cut == std::string::npos ? text : text.substr(cut + 1)).stem());
}

std::string find_name(platform::Platform& platform, const std::string& key) {
  const std::string lower = base::to_lower_full(key);
  const fs::path path = base::to_path(key);
  const bool exe = lower.ends_with(".exe");
  if (exe)
    if (auto name = version_name(platform, path)) return *name;
  const std::string stem = file_stem(key);
  // Programs and shortcuts stop here; other keys ask the shell first and use the stem only when it
  // gives no name.
  if ((exe || lower.ends_with(".lnk")) && !stem.empty()) return stem;
  if (auto item = platform.shell_items().item_from_parsing_name(path))
    if (auto name = item->display_name(); name && !name->empty()) return *name;
  return stem.empty() ? key : stem;
}

}  // namespace

std::string app_display_name(shell::Shell& shell, platform::Platform& platform, const std::string& key) {
  auto shared = dock_shared(shell);
  if (auto cached = shared->cached_name(key)) return *cached;
  std::string name = find_name(platform, key);
  shared->cache_name(key, name);
  return name;
}

}  // namespace dock
