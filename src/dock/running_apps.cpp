/*
 * Groups windows into applications and finds a display name for each group. A name is looked up
 * only when a key is first seen, trying the version resource, the file stem and then the key, and
 * each candidate passes through plain_text.
 */
#include "dock/running_apps.h"

#include <array>

#include "base/path_text.h"
#include "base/unicode.h"

namespace dock {
namespace {

constexpr std::size_t kMaxNameBytes = 32;

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

std::string name_of(platform::Platform& platform, const AppWindow& first) {
  if (auto exe = platform.processes().image_path(first.pid)) {
    if (auto name = version_name(platform, *exe)) return *name;
    if (auto stem = plain_text(base::path_text(exe->stem())); !stem.empty()) return stem;
  }
  return plain_text(first.key);
}

}  // namespace

std::string plain_text(std::string_view text) {
  const std::string valid = base::utf8_lossy(text);
  std::string out;
  out.reserve(valid.size());
  for (std::string_view rest = valid; !rest.empty();) {
    auto [cp, len] = base::utf8_decode(rest);
    // Control characters are dropped without a blank in their place, so "a", a tab and "b" become
    // "ab".
    if (!is_control(cp)) out.append(rest.substr(0, len));
    rest.remove_prefix(len);
  }
  return std::string(base::trim_unicode_space(out));
}

std::optional<std::string> version_name(platform::Platform& platform, const std::filesystem::path& exe) {
  for (const char* field : {"FileDescription", "ProductName"}) {
    auto value = platform.shell_items().version_string(exe, field);
    if (!value) continue;
    std::string name = plain_text(*value);
    if (name.empty()) continue;
    if (name.size() <= kMaxNameBytes) return name;
    // An overlong FileDescription ends the search without trying ProductName, whereas a missing or
    // blank one moves on to it.
    return std::nullopt;  // too long to show: the caller names it otherwise
  }
  return std::nullopt;
}

std::vector<RunningApp> group_running_apps(platform::Platform& platform, const std::vector<AppWindow>& windows) {
  std::vector<RunningApp> apps;
  std::vector<std::string> lowered;
  for (const auto& w : windows) {
    const std::string low = base::to_lower_full(w.key);
    std::size_t i = 0;
    while (i < lowered.size() && lowered[i] != low) ++i;
    if (i == lowered.size()) {
      // Both vectors grow together, so index i means the same application in each.
      lowered.push_back(low);
      apps.push_back({w.key, name_of(platform, w), {}, w.pid});
    }
    apps[i].windows.push_back(w.hwnd);
  }
  return apps;
}

}  // namespace dock
