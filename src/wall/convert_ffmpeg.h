// Converting one video or audio file with FFmpeg: the format table, the source's duration, the
// progress stream on standard output and the error stream drained on a thread of its own.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/media_frames.h"
#include "platform/system.h"

namespace wall {

struct FfmpegFormat {
  std::string_view id;
  std::vector<std::string_view> args;  // between the source and the output
  std::string_view ext;
  std::string_view suffix;
  bool audio_only = false;  // the picture dropped ("-vn")
  // The arguments of a second run when the first one wrote an empty file; none for most rows.
  std::vector<std::string_view> empty_retry_args = {};
};

// The row of a format id (exact, case-sensitive), or null.
const FfmpegFormat* ffmpeg_format(std::string_view id);

// The whole command line of one conversion, program first.
std::vector<std::string> ffmpeg_convert_argv(const std::filesystem::path& ffmpeg, const std::filesystem::path& source,
                                             const FfmpegFormat& format, const std::filesystem::path& output);

// The source's duration in seconds, to the hundredth as FFmpeg describes an input, read by the
// system's media stack rather than by a second FFmpeg; 0 when it cannot be read.
double probe_duration(platform::MediaFrames& media, const std::filesystem::path& source);

// The value of an "out_time_us=" or "out_time_ms=" progress line (both in microseconds).
std::optional<double> progress_microseconds(std::string_view line);

// Reads the error stream to its end; "" when it is not valid UTF-8.
std::string read_ffmpeg_stderr(platform::ChildProcess* child);

// Converts `source` (an absolute path) to `format`. `on_progress` gets the fraction done of the
// file for each progress line when the duration is known. A set `cancel` ends FFmpeg at its next
// progress line, a stop on `exit` at once; either deletes the partial output and gives
// "Cancelled" when `cancel` is set. A missing or empty output is a failure too. Errors are the
// page's messages.
base::Result<std::filesystem::path> convert_with_ffmpeg(platform::Processes& processes, platform::MediaFrames& media,
                                                        const std::optional<std::filesystem::path>& ffmpeg,
                                                        const std::filesystem::path& source, std::string_view format,
                                                        const std::atomic<bool>& cancel, std::stop_token exit,
                                                        const std::function<void(double)>& on_progress);

}  // namespace wall
