/*
 * Works out a first list of dock pins and merges it once into the saved settings. seed_dock_pins
 * drives the rest: seed_places turns the Windows folder and the environment into path texts,
 * seed_pins picks from them through the existence test it is given, and merge_seed appends what
 * the user's list lacks. The dock_seeded flag, read and written under the AppState lock, makes
 * later calls return without looking anything up.
 */
#include "dock/dock_seed.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

#include "base/path_text.h"
#include "base/unicode.h"
#include "state/app_state.h"
#include "state/store.h"

namespace dock {
namespace fs = std::filesystem;

namespace {

// `base` followed by the parts, each after one separator, as text.
std::string under(const std::string& base, std::initializer_list<const char*> parts) {
  std::string out = base;
  for (const char* part : parts) {
    out += static_cast<char>(fs::path::preferred_separator);
    out += part;
  }
  return out;
}

std::string env_or(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  if (!v || !base::is_valid_utf8(v)) return fallback;
  return v;
}

bool exists_on_disk(const std::string& path) {
  // With the error_code overload a lookup that fails gives false instead of throwing, so such a
  // candidate counts as not installed.
  std::error_code ec;
  return fs::exists(base::to_path(path), ec);
}

}  // namespace

SeedPlaces seed_places(platform::Platform& platform) {
  // The drive Windows is on; the seed's fixed folders are on it.
  std::string drive = "C:";
  if (auto windows = platform.files().known_folder(platform::KnownFolder::kWindows); windows && windows->has_parent_path())
    drive = base::path_text(windows->parent_path());
  // under() writes a separator before each part, so a trailing one must go: C:\Windows has the
  // parent C:\, which becomes C:, and explorer.exe ends up at C:\Windows\explorer.exe.
  if (!drive.empty() && drive.back() == static_cast<char>(fs::path::preferred_separator)) drive.pop_back();
  SeedPlaces p;
  p.explorer = under(drive, {"Windows", "explorer.exe"});
  p.program_files = env_or("ProgramFiles", under(drive, {"Program Files"}));
  p.program_files_x86 = env_or("ProgramFiles(x86)", under(drive, {"Program Files (x86)"}));
  p.local_app_data = env_or("LOCALAPPDATA", "");
  p.app_data = env_or("APPDATA", "");
  return p;
}

std::vector<std::string> seed_pins(const SeedPlaces& places, const std::function<bool(const std::string&)>& exists) {
  std::vector<std::string> pins{places.explorer};
  const std::string browsers[] = {
      under(places.program_files, {"Google", "Chrome", "Application", "chrome.exe"}),
      under(places.local_app_data, {"Google", "Chrome", "Application", "chrome.exe"}),
      under(places.program_files_x86, {"Microsoft", "Edge", "Application", "msedge.exe"}),
      under(places.program_files, {"Mozilla Firefox", "firefox.exe"}),
  };
  // The array's order is the preference, and the loop stops at the first hit, so at most one
  // browser is pinned.
  for (const auto& browser : browsers)
    if (exists(browser)) {
      pins.push_back(browser);
      break;
    }
  if (const auto music = under(places.app_data, {"Spotify", "Spotify.exe"}); exists(music)) pins.push_back(music);
  pins.push_back(kSettingsAppKey);
  return pins;
}

std::vector<std::string> merge_seed(std::vector<std::string> pins, const std::vector<std::string>& seed) {
  std::vector<std::string> lowered;
  for (const auto& p : pins) lowered.push_back(base::to_lower_full(p));
  for (const auto& s : seed) {
    std::string low = base::to_lower_full(s);
    // Each added entry joins `lowered` too, so a seed that repeats itself in another case is added
    // once.
    if (std::find(lowered.begin(), lowered.end(), low) != lowered.end()) continue;
    lowered.push_back(std::move(low));
    pins.push_back(s);
  }
  return pins;
}

void seed_dock_pins(shell::Shell& shell, platform::Platform& platform) {
  {
    auto data = state::app_state(shell).lock();
    if (data->config.dock_seeded) return;
  }
  // Looked up with the lock released; only the change and the save happen under it.
  const auto seed = seed_pins(seed_places(platform), exists_on_disk);
  auto data = state::app_state(shell).lock();
  // Tested again because the lock was free during the lookup, when another call may have seeded
  // already.
  if (data->config.dock_seeded) return;
  data->config.dock_pinned = merge_seed(std::move(data->config.dock_pinned), seed);
  data->config.dock_seeded = true;
  state::save_state(*data);
}

}  // namespace dock
