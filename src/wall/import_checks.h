// The look inside a file being imported: an empty or damaged picture or video is refused with
// its reason, and a video the wallpaper page cannot play is imported with a word to the person.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/media_frames.h"

namespace wall {

struct ContentCheck {
  std::optional<std::string> refusal;  // the file is not imported, for this reason
  std::optional<std::string> notice;   // the file is imported, and the person is told this
};

// For a file of kind "video" or "image" (other kinds pass); the texts are in the UI language and
// begin with `title`.
ContentCheck check_content(platform::MediaFrames& frames, const std::filesystem::path& file, std::string_view kind,
                           std::string_view ext, std::string_view title);

}  // namespace wall
