// What the island's converter offers before a conversion starts: the kind of each file by its
// extension, the format menu of a set of files, the pick dialog, and showing a result in Explorer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace wall {

// The text of a path, bytes that are not UTF-8 replaced by U+FFFD.
std::string lossy_text(const std::filesystem::path& path);

// The last component's text after its last dot, fully lower-cased; "" when the name has no dot
// or its only dot is the first character (".mp3").
std::string lower_extension(const std::filesystem::path& path);

// "image", "video", "audio" or "none", by the extension alone.
std::string_view file_kind(const std::filesystem::path& path);

// An existing regular file, links followed.
bool is_existing_file(const std::filesystem::path& path);

// One button of the format wheel.
struct ConvertFormat {
  std::string id;     // sent back as convert_start's format
  std::string label;
  std::string hint;
};

// The six entries of a kind's menu in the current UI language; none for "mixed" and "none".
std::vector<ConvertFormat> convert_menu(std::string_view kind);

// The kind of a set of known file kinds: "none" when empty, the one kind when all agree,
// "mixed" when an image is among others, else "audio" (videos with audio files).
std::string set_kind(const std::vector<std::string_view>& kinds);

struct ConvertOptions {
  std::string kind;
  std::uint64_t count = 0;
  std::string name;
  std::vector<ConvertFormat> formats;
  bool needs_ffmpeg = false;
};

// Classifies the paths (missing paths and folders dropped); looks FFmpeg up for video and audio.
ConvertOptions convert_options(platform::Platform& platform, const std::vector<std::string>& paths);
// Keys kind, count, name, formats [id, label, hint], needsFfmpeg, in that order.
base::Json convert_options_json(const ConvertOptions& options);

// Opens the converter's open-files dialog and returns at once; `done` later receives the chosen
// paths, none when it was cancelled.
void convert_pick(shell::Shell& shell, std::function<void(std::vector<std::string>)> done);

// Opens Explorer with the file selected. A path with a double quote or a control character is
// refused: it would change the arguments Explorer receives.
base::Status reveal_file(platform::Processes& processes, const std::string& path);

}  // namespace wall
