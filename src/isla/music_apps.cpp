/*
 * Finds what Explorer should open for a music service and hands it over. open_music asks
 * music_target for the text, which looks on disk for signs of the desktop application and falls
 * back to the web address when it finds none. Nothing is kept between calls, so an application
 * installed meanwhile is seen on the next one.
 */
#include "isla/music_apps.h"

#include <filesystem>

#include "base/path_text.h"
#include "base/unicode.h"
#include "isla/quick_actions.h"

namespace isla {

namespace fs = std::filesystem;

namespace {

// These two are compared with the start of a folder name, because a package's folder goes on after
// its name with an underscore and a publisher id.
constexpr std::string_view kSpotifyPackage = "SpotifyAB.SpotifyMusic";
constexpr std::string_view kApplePackage = "AppleInc.AppleMusicWin";
constexpr const char* kSpotifyApp = "spotify:";
constexpr const char* kSpotifyWeb = "https://open.spotify.com/";
constexpr const char* kAppleApp = "shell:AppsFolder\\AppleInc.AppleMusicWin_nzyj5cx40ttqa!App";
constexpr const char* kAppleWeb = "https://music.apple.com/";

std::optional<fs::path> folder(platform::Files& files, platform::KnownFolder id) {
  auto p = files.known_folder(id);
  if (!p) return std::nullopt;
  return *p;
}

// Whether Packages in the local application data has an entry whose name begins with `prefix`.
bool has_package(platform::Files& files, std::string_view prefix) {
  const auto local = folder(files, platform::KnownFolder::kLocalAppData);
  if (!local) return false;
  std::error_code ec;
  // With an error code a missing or unreadable Packages folder does not throw: the loop ends at
  // once and the answer is false.
  fs::directory_iterator it(*local / "Packages", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = base::utf8_lossy(base::path_text(it->path().filename()));
    if (name.size() >= prefix.size() && name.starts_with(prefix)) return true;
  }
  return false;
}

bool spotify_installed(platform::Files& files) {
  if (const auto roaming = folder(files, platform::KnownFolder::kRoamingAppData)) {
    std::error_code ec;
    // A lookup that fails for another reason, such as denied access, does not count as installed;
    // the package check below then decides.
    if (fs::status(*roaming / "Spotify" / "Spotify.exe", ec).type() != fs::file_type::not_found && !ec) return true;
  }
  return has_package(files, kSpotifyPackage);
}

}  // namespace

// Names are compared exactly, so "Spotify" with a capital gives nullopt, which open_music turns
// into an error.
std::optional<std::string> music_target(platform::Files& files, std::string_view app) {
  if (app == "spotify") return spotify_installed(files) ? kSpotifyApp : kSpotifyWeb;
  if (app == "apple") return has_package(files, kApplePackage) ? kAppleApp : kAppleWeb;
  return std::nullopt;
}

base::Status open_music(platform::Platform& platform, std::string_view app) {
  const auto target = music_target(platform.files(), app);
  if (!target) return base::err("app desconocida");
  return open_with_explorer(platform.processes(), *target);
}

}  // namespace isla
