// Finding the FFmpeg program, and the page command that installs it. Nothing is cached: an
// FFmpeg installed while the program runs is found by the next search.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"

namespace wall {

// The first existing FFmpeg executable of the usual places, or none. Safe on any thread.
std::optional<std::filesystem::path> find_ffmpeg(platform::Platform& platform);

}  // namespace wall
