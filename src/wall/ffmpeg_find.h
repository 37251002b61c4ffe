// Finding the FFmpeg program. Nothing is cached: an FFmpeg installed while the program runs is
// found by the next search.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace wall {

// Where the search looks; each member is left empty when the system does not give it.
struct FfmpegPlaces {
  std::optional<std::filesystem::path> exe_dir;        // folder of the running executable
  std::optional<std::string> path_env;                 // PATH as it stands
  std::optional<std::string> local_app_data;           // LOCALAPPDATA, when it is valid text
  std::vector<std::filesystem::path> fixed_folders;    // ...\ffmpeg\bin folders of the system drive
  std::string exe_name;                                // "ffmpeg.exe" on Windows
  char list_separator = ';';                           // of PATH
};

// The places of this process: its own folder, its environment and the system drive.
FfmpegPlaces ffmpeg_places(platform::Platform& platform);

// PATH entries split at `separator`, a stretch in double quotes kept whole without its quotes.
std::vector<std::string> split_path_list(std::string_view text, char separator);

// Every place FFmpeg may be, in search order: beside the executable, along PATH (empty entries
// skipped: they would make the current folder a place to run programs from), the winget package
// folders and link folder, then the fixed folders.
std::vector<std::filesystem::path> ffmpeg_candidates(const FfmpegPlaces& places);

// The first candidate that is a regular file (links followed), exactly as built.
std::optional<std::filesystem::path> first_regular_file(const std::vector<std::filesystem::path>& candidates);

// The first existing FFmpeg executable, or none. Safe on any thread.
std::optional<std::filesystem::path> find_ffmpeg(platform::Platform& platform);

}  // namespace wall
