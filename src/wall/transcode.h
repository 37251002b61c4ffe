// Making the light copy of a wallpaper video: the probe of the source and the encode, with FFmpeg
// when it is installed and with the system's media transcoder otherwise, as copy_plan.h decides.
// The parsing of FFmpeg's report and the command lines are pure functions of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"
#include "wall/copy_plan.h"

namespace wall {

struct TranscodeOutcome {
  enum class Kind { kWritten, kNotNeeded, kFailed };
  Kind kind = Kind::kFailed;
  std::string error;         // for kFailed: the text the user sees
  std::uint32_t height = 0;  // for kWritten: the copy's height as it is seen
  // False once the probe found a codec the web view does not play.
  bool source_playable = true;

  static TranscodeOutcome written(std::uint32_t height = 0) { return {Kind::kWritten, {}, height}; }
  static TranscodeOutcome not_needed() { return {Kind::kNotNeeded, {}}; }
  static TranscodeOutcome failed(std::string text) { return {Kind::kFailed, std::move(text)}; }
};

// The failure texts, the same in every UI language.
namespace transcode_error {
inline constexpr std::string_view kCannotRead = "No pude leer el video";
inline constexpr std::string_view kFfmpegFailed = "FFmpeg no pudo convertir el video";
inline constexpr std::string_view kUnsupportedCodec = "Windows no puede convertir este video (códec no admitido)";
inline constexpr std::string_view kNotCreated = "Windows no creó el video";
inline constexpr std::string_view kNoFolder = "sin carpeta";
inline constexpr std::string_view kNoName = "sin nombre";
}  // namespace transcode_error

// The hardware encoders first, libx264 last.
const std::vector<std::string>& ffmpeg_encoders();
// The whole command line of one encode attempt, argv[0] being `ffmpeg`.
std::vector<std::string> ffmpeg_encode_args(const std::string& ffmpeg, const std::string& source,
                                            const std::string& output, const std::string& chain,
                                            const std::string& encoder, std::string_view bitrate);

// What FFmpeg's "-i" report says of the first real video stream (cover pictures skipped): the
// codec, the stored size, the frame rate, the sample aspect ratio and the display matrix's turn
// (on a side-data line of that stream); none when no stream line with a size of at least 16 x 16
// is there.
std::optional<VideoProbe> parse_ffmpeg_probe(std::string_view report);

// Runs FFmpeg on the source and parses its report.
base::Result<VideoProbe> probe_with_ffmpeg(platform::Processes& processes, const std::filesystem::path& ffmpeg,
                                           const std::filesystem::path& source);
// Tries each encoder until one succeeds; the output is deleted before each attempt and after
// the last failure. A stop request kills the running attempt and ends the chain.
TranscodeOutcome encode_with_ffmpeg(platform::Processes& processes, const std::filesystem::path& ffmpeg,
                                    const std::filesystem::path& source, const std::filesystem::path& output,
                                    const CopyPlan& plan, std::stop_token stop = {});

// The size and rate from the system transcoder's profile of the file; the codec and the shape
// from the media reader's native type (unknown when it cannot tell).
base::Result<VideoProbe> probe_with_windows(platform::Transcoding& transcoding, platform::MediaFrames& frames,
                                            const std::filesystem::path& source);
TranscodeOutcome encode_with_windows(platform::Transcoding& transcoding, const std::filesystem::path& source,
                                     const std::filesystem::path& output, const CopyPlan& plan,
                                     const VideoProbe& probe);

// Probes the source and writes the light copy to `output` when `needs` call for one (plan_copy).
// Blocks until every attempt has ended.
TranscodeOutcome transcode_for_wallpaper(platform::Platform& platform, const std::filesystem::path& source,
                                         const std::filesystem::path& output, const CopyNeeds& needs,
                                         std::stop_token stop = {});

}  // namespace wall
