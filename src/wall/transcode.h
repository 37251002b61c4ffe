// Making the light copy of a wallpaper video: the height and frame-rate limits, the probe of the
// source and the encode, with FFmpeg when it is installed and with the system's media
// transcoder otherwise. The parsing and the numbers are pure functions of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"

namespace wall {

// The height a wallpaper video may have for the quality setting and the screen; none for
// "original" (keep every video as it is).
std::optional<std::uint32_t> target_video_height(std::string_view quality, std::uint32_t screen_w,
                                                 std::uint32_t screen_h);

struct VideoProbe {
  std::uint32_t width = 0;  // read by the system transcoder only
  std::uint32_t height = 0;
  float fps = 30;
};

struct TranscodeOutcome {
  enum class Kind { kWritten, kNotNeeded, kFailed };
  Kind kind = Kind::kFailed;
  std::string error;  // for kFailed: the text the user sees

  static TranscodeOutcome written() { return {Kind::kWritten, {}}; }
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

// A source at most 3 % taller than the target and at most 60.5 frames per second is kept.
bool needs_encoding(std::uint32_t target, const VideoProbe& probe);
// "6M", "10M" or "16M" for the output height min(target, source height), and in bits per second.
std::string_view bitrate_text(std::uint32_t out_height);
std::uint32_t bitrate_bps(std::uint32_t out_height);
// FFmpeg's -vf value: a Lanczos scale to the target when the source is taller, fps=60 above
// 60.5 frames per second; empty when neither applies.
std::string filter_chain(std::uint32_t target, const VideoProbe& probe);

// The hardware encoders first, libx264 last.
const std::vector<std::string>& ffmpeg_encoders();
// The whole command line of one encode attempt, argv[0] being `ffmpeg`.
std::vector<std::string> ffmpeg_encode_args(const std::string& ffmpeg, const std::string& source,
                                            const std::string& output, const std::string& chain,
                                            const std::string& encoder, std::string_view bitrate);

// What FFmpeg's "-i" report says of the first real video stream (cover pictures skipped); none
// when no stream line with a size of at least 16 x 16 is there.
std::optional<VideoProbe> parse_ffmpeg_probe(std::string_view report);

// The system transcoder's output size: the height `out_height`, the width keeping the source's
// shape, both even.
struct WindowsOutputSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
WindowsOutputSize windows_output_size(std::uint32_t out_height, const VideoProbe& probe);
// Whole frames per second for the output profile: the source's, at most 60, at least 1.
std::uint32_t windows_frame_rate(float fps);

// Runs FFmpeg on the source and parses its report.
base::Result<VideoProbe> probe_with_ffmpeg(platform::Processes& processes, const std::filesystem::path& ffmpeg,
                                           const std::filesystem::path& source);
// Tries each encoder until one succeeds; the output is deleted before each attempt and after
// the last failure. A stop request kills the running attempt and ends the chain.
TranscodeOutcome encode_with_ffmpeg(platform::Processes& processes, const std::filesystem::path& ffmpeg,
                                    const std::filesystem::path& source, const std::filesystem::path& output,
                                    std::uint32_t target, const VideoProbe& probe, std::stop_token stop = {});

base::Result<VideoProbe> probe_with_windows(platform::Transcoding& transcoding, const std::filesystem::path& source);
TranscodeOutcome encode_with_windows(platform::Transcoding& transcoding, const std::filesystem::path& source,
                                     const std::filesystem::path& output, std::uint32_t target,
                                     const VideoProbe& probe);

// Probes the source and writes the light copy to `output` when the source is over the limits.
// Blocks until every attempt has ended.
TranscodeOutcome transcode_for_wallpaper(platform::Platform& platform, const std::filesystem::path& source,
                                         const std::filesystem::path& output, std::string_view quality,
                                         std::uint32_t screen_w, std::uint32_t screen_h, std::stop_token stop = {});

}  // namespace wall
