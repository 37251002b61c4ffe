/*
 * Gathers the search places into a plain value, expands them into an ordered list of candidate
 * paths, and takes the first one that is a regular file. The order in which ffmpeg_candidates
 * appends therefore decides which of several installed copies wins. The environment and the known
 * folders are read only in ffmpeg_places; the later steps work from its result and the disk.
 */
#include "wall/ffmpeg_find.h"

#include <cstdlib>

#include "base/path_text.h"
#include "base/unicode.h"

namespace wall {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr std::string_view kExeName = "ffmpeg.exe";
constexpr char kListSeparator = ';';
#else
constexpr std::string_view kExeName = "ffmpeg";
constexpr char kListSeparator = ':';
#endif

// Copies the value, since the pointer from getenv may not survive a later change of the
// environment. An unset variable gives none, a variable set to nothing an empty string.
std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

// Entries of a folder in listing order; nothing when it cannot be listed.
std::vector<fs::path> entries_of(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  // increment reports a failure through ec instead of throwing; the entries read so far are kept.
  for (; !ec && it != end; it.increment(ec)) out.push_back(it->path());
  return out;
}

}  // namespace

FfmpegPlaces ffmpeg_places(platform::Platform& platform) {
  FfmpegPlaces p;
  auto& processes = platform.processes();
  if (auto exe = processes.image_path(processes.current_pid()); exe && exe->has_parent_path())
    p.exe_dir = exe->parent_path();
  p.path_env = env("PATH");
  if (auto local = env("LOCALAPPDATA"); local && base::is_valid_utf8(*local)) p.local_app_data = std::move(local);
  // C:\ffmpeg\bin and C:\Program Files\ffmpeg\bin, on the drive Windows is on.
  if (auto windows = platform.files().known_folder(platform::KnownFolder::kWindows); windows && windows->has_parent_path())
    p.fixed_folders.push_back(windows->parent_path() / "ffmpeg" / "bin");
  if (auto program_files = platform.files().known_folder(platform::KnownFolder::kProgramFiles))
    p.fixed_folders.push_back(*program_files / "ffmpeg" / "bin");
  p.exe_name = std::string(kExeName);
  p.list_separator = kListSeparator;
  return p;
}

std::vector<std::string> split_path_list(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::string entry;
  bool quoted = false;
  // With ';' as separator, "C:\a;b";C:\c gives C:\a;b and C:\c: the quotes only switch the flag
  // and are never added to the entry.
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      out.push_back(std::move(entry));
      entry.clear();
    } else {
      entry += c;
    }
  }
  // The last entry has no separator after it, so it is added here; empty text gives one empty
  // entry.
  out.push_back(std::move(entry));
  return out;
}

std::vector<fs::path> ffmpeg_candidates(const FfmpegPlaces& places) {
  std::vector<fs::path> out;
  const fs::path exe = base::to_path(places.exe_name);
  if (places.exe_dir) out.push_back(*places.exe_dir / "ffmpeg" / exe);
  if (places.path_env)
    for (const auto& entry : split_path_list(*places.path_env, places.list_separator))
      if (!entry.empty()) out.push_back(base::to_path(entry) / exe);
  if (places.local_app_data) {
    const fs::path winget = base::to_path(*places.local_app_data) / "Microsoft" / "WinGet";
    for (const auto& package : entries_of(winget / "Packages")) {
      // The match is case-sensitive. Each entry of a matching package is taken as a build folder
      // with its own bin.
      if (base::path_text(package.filename()).find("FFmpeg") == std::string::npos) continue;
      for (const auto& build : entries_of(package)) out.push_back(build / "bin" / exe);
    }
    out.push_back(winget / "Links" / exe);
  }
  for (const auto& folder : places.fixed_folders) out.push_back(folder / exe);
  return out;
}

std::optional<fs::path> first_regular_file(const std::vector<fs::path>& candidates) {
  for (const auto& c : candidates) {
    std::error_code ec;
    // With ec, a candidate that cannot be examined counts as absent and the search goes on.
    if (fs::is_regular_file(c, ec)) return c;
  }
  return std::nullopt;
}

std::optional<fs::path> find_ffmpeg(platform::Platform& platform) {
  return first_regular_file(ffmpeg_candidates(ffmpeg_places(platform)));
}

}  // namespace wall
