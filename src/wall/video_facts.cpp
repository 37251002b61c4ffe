/*
 * Gathers what can be told about a video by opening it with the media reader, and holds the pure
 * helpers that turn stored sizes and codec codes into what is seen or shown. Codec names pass from
 * codec_of_subtype to playable_codec and codec_display_name, which compare exactly and so expect
 * its lower-case form.
 */
#include "wall/video_facts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace wall {
namespace {

// Bounds the loop in read_video_facts, so a reader that keeps answering without a sample cannot
// hold it forever.
constexpr int kReadsForAFrame = 90;

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

DisplaySize display_size(std::uint32_t width, std::uint32_t height, const platform::VideoShape& shape) {
  const auto [n, d] = shape.pixel_aspect;
  std::uint32_t w = width;
  if (n > 0 && d > 0 && n != d) {
    // 1440 wide at 4:3 becomes 1920. The product is taken in double because it could overflow 32
    // bits, and the clamp keeps the cast back within range.
    const double stretched = std::round(static_cast<double>(width) * n / d);
    w = static_cast<std::uint32_t>(std::clamp(stretched, 1.0, 4294967295.0));
  }
  // The turn comes after the stretch, as the pixel aspect belongs to the stored width: 1920 x 1080
  // turned by 90 or 270 is seen as 1080 x 1920.
  if (shape.rotation % 180 == 90) return {height, w};
  return {w, height};
}

std::string codec_of_subtype(std::string_view subtype) {
  const std::string code = lower_ascii(subtype);
  static const std::pair<const char*, const char*> kNames[] = {
      {"h264", "h264"}, {"avc1", "h264"},  {"hevc", "hevc"},  {"h265", "hevc"},   {"hvc1", "hevc"},
      {"vp80", "vp8"},  {"vp90", "vp9"},   {"av01", "av1"},   {"mp4v", "mpeg4"},  {"m4s2", "mpeg4"},
      {"mjpg", "mjpeg"}, {"apch", "prores"}, {"apcn", "prores"}, {"apcs", "prores"}, {"apco", "prores"},
      {"ap4h", "prores"}, {"ap4x", "prores"},
  };
  for (const auto& [fourcc, name] : kNames)
    if (code == fourcc) return name;
  return code;
}

bool playable_codec(std::string_view codec) {
  return codec == "h264" || codec == "hevc" || codec == "vp8" || codec == "vp9" || codec == "av1";
}

std::string codec_display_name(std::string_view codec) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"h264", "H.264"},         {"hevc", "HEVC"},     {"vp8", "VP8"},           {"vp9", "VP9"},
      {"av1", "AV1"},            {"mpeg4", "MPEG-4 Part 2"}, {"prores", "ProRes"}, {"mpeg2video", "MPEG-2"},
      {"mjpeg", "Motion JPEG"},  {"dnxhd", "DNxHD"},   {"cfhd", "CineForm"},
  };
  for (const auto& [name, shown] : kNames)
    if (codec == name) return shown;
  std::string out(codec);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// `read` is set to the next step's failure before that step runs, so every early return already
// carries the right answer. A native type that cannot be read leaves kNotMedia.
VideoFacts read_video_facts(platform::MediaFrames& frames, const std::filesystem::path& file) {
  VideoFacts facts;
  auto reader = frames.open_reader(file);
  if (!reader) return facts;
  platform::VideoFrameReader& r = **reader;
  auto native = r.native_video_type();
  if (!native) return facts;
  facts.read = VideoFacts::Read::kNoVideo;
  if (!*native) return facts;
  facts.codec = codec_of_subtype((*native)->subtype);
  facts.read = VideoFacts::Read::kNoDecoder;
  if (!r.set_rgb32_output()) return facts;
  facts.read = VideoFacts::Read::kNoFrame;
  for (int i = 0; i < kReadsForAFrame; ++i) {
    const auto sample = r.read_sample();
    using Kind = platform::ReadSampleResult::Kind;
    // An empty read is not the end: a decoder may need more input before its first frame. Other
    // results end the loop, and a real sample turns kNoFrame into kFrame.
    if (sample.kind == Kind::kNoSample) continue;
    if (sample.kind == Kind::kSample && sample.sample) facts.read = VideoFacts::Read::kFrame;
    break;
  }
  return facts;
}

}  // namespace wall
