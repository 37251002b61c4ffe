#include "wall/transcode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>

#include "base/unicode.h"
#include "wall/ffmpeg_find.h"
#include "wall/files.h"

namespace wall {
namespace fs = std::filesystem;

namespace {

bool regular_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Digits only, with one optional leading "+", within 32 bits.
std::optional<std::uint32_t> parse_u32(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A decimal float ("59.94", "1e2", "+30", "inf", "NaN"); the whole text must be the number.
std::optional<float> parse_float(std::string_view s) {
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  float v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (end != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return s.front() == '-' ? -0.0f : std::numeric_limits<float>::infinity();
  if (ec != std::errc{}) return std::nullopt;
  return v;
}

std::vector<std::string_view> split_any(std::string_view s, std::string_view separators) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto cut = s.find_first_of(separators, start);
    out.push_back(s.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) return out;
    start = cut + 1;
  }
}

std::optional<std::uint32_t> size_piece_height(std::string_view piece) {
  const auto x = piece.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = parse_u32(piece.substr(0, x));
  const auto h = parse_u32(piece.substr(x + 1));
  if (!w || !h || *w < 16 || *h < 16) return std::nullopt;
  return h;
}

// The system's path form (backslashes on Windows).
std::string system_path(const fs::path& p) {
  fs::path q = p;
  q.make_preferred();
  return q.string();
}

}  // namespace

std::optional<std::uint32_t> target_video_height(std::string_view quality, std::uint32_t screen_w,
                                                 std::uint32_t screen_h) {
  std::uint32_t h = 0;
  if (quality == "1080")
    h = 1080;
  else if (quality == "1440")
    h = 1440;
  else if (quality == "2160")
    h = 2160;
  else if (quality == "original")
    return std::nullopt;
  else
    h = screen_w <= 3000 ? 1440 : 2160;
  if (screen_h != 0) h = std::min(h, std::max<std::uint32_t>(screen_h, 1080));
  return h;
}

bool needs_encoding(std::uint32_t target, const VideoProbe& probe) {
  const bool short_enough = static_cast<float>(target) * 1.03f >= static_cast<float>(probe.height);
  const bool slow_enough = probe.fps <= 60.5f;
  return !(short_enough && slow_enough);
}

std::string_view bitrate_text(std::uint32_t out_height) {
  if (out_height <= 1080) return "6M";
  if (out_height <= 1440) return "10M";
  return "16M";
}

std::uint32_t bitrate_bps(std::uint32_t out_height) {
  if (out_height <= 1080) return 6'000'000;
  if (out_height <= 1440) return 10'000'000;
  return 16'000'000;
}

std::string filter_chain(std::uint32_t target, const VideoProbe& probe) {
  std::vector<std::string> parts;
  if (target < probe.height) parts.push_back("scale=-2:" + std::to_string(target) + ":flags=lanczos");
  if (probe.fps > 60.5f) parts.push_back("fps=60");
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

const std::vector<std::string>& ffmpeg_encoders() {
  static const std::vector<std::string> kEncoders = {"h264_nvenc", "h264_qsv", "h264_amf", "h264_mf", "libx264"};
  return kEncoders;
}

std::vector<std::string> ffmpeg_encode_args(const std::string& ffmpeg, const std::string& source,
                                            const std::string& output, const std::string& chain,
                                            const std::string& encoder, std::string_view bitrate) {
  std::vector<std::string> a = {ffmpeg, "-y", "-hide_banner", "-loglevel", "error", "-i", source};
  if (!chain.empty()) a.insert(a.end(), {"-vf", chain});
  if (encoder == "libx264")
    a.insert(a.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "23"});
  else
    a.insert(a.end(), {"-c:v", encoder, "-b:v", std::string(bitrate)});
  a.insert(a.end(), {"-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart", output});
  return a;
}

std::optional<VideoProbe> parse_ffmpeg_probe(std::string_view report) {
  const std::string text = base::utf8_lossy(report);
  std::optional<std::string_view> stream;
  for (auto line : split_any(text, "\n")) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find("Video:") == std::string_view::npos) continue;
    if (line.find("Video: mjpeg") != std::string_view::npos || line.find("attached pic") != std::string_view::npos)
      continue;
    stream = line;
    break;
  }
  if (!stream) return std::nullopt;
  VideoProbe probe;
  bool sized = false;
  for (auto piece : split_any(*stream, " ,[")) {
    if (auto h = size_piece_height(piece)) {
      probe.height = *h;
      sized = true;
      break;
    }
  }
  if (!sized) return std::nullopt;
  for (auto piece : split_any(*stream, ",")) {
    piece = base::trim_unicode_space(piece);
    constexpr std::string_view kFps = " fps";
    if (piece.size() < kFps.size() || piece.substr(piece.size() - kFps.size()) != kFps) continue;
    probe.fps = parse_float(piece.substr(0, piece.size() - kFps.size())).value_or(30.0f);
    break;
  }
  return probe;
}

WindowsOutputSize windows_output_size(std::uint32_t out_height, const VideoProbe& probe) {
  const double h = probe.height == 0 ? 1.0 : static_cast<double>(probe.height);
  const double w = std::round(static_cast<double>(out_height) * static_cast<double>(probe.width) / h);
  const double clamped = std::clamp(w, 0.0, 4294967295.0);
  return {static_cast<std::uint32_t>(clamped) & ~1u, out_height & ~1u};
}

std::uint32_t windows_frame_rate(float fps) {
  const float capped = std::isnan(fps) ? 60.0f : std::min(fps, 60.0f);
  const float r = std::round(capped);
  return r < 1.0f ? 1u : static_cast<std::uint32_t>(r);
}

base::Result<VideoProbe> probe_with_ffmpeg(platform::Processes& processes, const fs::path& ffmpeg,
                                           const fs::path& source) {
  platform::RunRequest req;
  req.argv = {ffmpeg.string(), "-hide_banner", "-i", source.string()};
  req.capture = true;
  req.no_window = false;
  auto run = processes.run(req);
  if (!run) return base::err(std::string(transcode_error::kCannotRead));
  auto probe = parse_ffmpeg_probe(run->err);
  if (!probe) return base::err(std::string(transcode_error::kCannotRead));
  return *probe;
}

TranscodeOutcome encode_with_ffmpeg(platform::Processes& processes, const fs::path& ffmpeg, const fs::path& source,
                                    const fs::path& output, std::uint32_t target, const VideoProbe& probe,
                                    std::stop_token stop) {
  const std::string chain = filter_chain(target, probe);
  const auto bitrate = bitrate_text(std::min(target, probe.height));
  for (const auto& encoder : ffmpeg_encoders()) {
    if (stop.stop_requested()) break;
    remove_quietly(output);
    platform::RunRequest req;
    req.argv = ffmpeg_encode_args(ffmpeg.string(), source.string(), output.string(), chain, encoder, bitrate);
    req.capture = false;
    req.discard = true;
    req.no_window = false;
    auto child = processes.start_piped(req);
    if (!child) continue;
    int code = 0;
    {
      std::stop_callback kill_on_stop(stop, [&child] { (*child)->kill(); });
      code = (*child)->wait();
    }
    if (code == 0 && !stop.stop_requested()) return TranscodeOutcome::written();
  }
  remove_quietly(output);
  return TranscodeOutcome::failed(std::string(transcode_error::kFfmpegFailed));
}

base::Result<VideoProbe> probe_with_windows(platform::Transcoding& t, const fs::path& source) {
  const auto cannot_read = [] { return base::err(std::string(transcode_error::kCannotRead)); };
  t.init_apartment();
  auto file = t.file_from_path(system_path(source));
  if (!file) {
    std::cerr << "winrt file: " << file.error() << std::endl;
    return cannot_read();
  }
  auto profile = t.profile_from_file(**file);
  if (!profile) {
    std::cerr << "winrt profile: " << profile.error() << std::endl;
    return cannot_read();
  }
  auto rate = (*profile)->video_frame_rate();
  auto width = (*profile)->video_width();
  auto height = (*profile)->video_height();
  if (!rate || !width || !height) return cannot_read();
  VideoProbe probe;
  const std::uint32_t den = rate->denominator == 0 ? 1 : rate->denominator;
  probe.fps = rate->numerator == 0 ? 30.0f : static_cast<float>(rate->numerator) / static_cast<float>(den);
  probe.width = *width;
  probe.height = *height;
  return probe;
}

TranscodeOutcome encode_with_windows(platform::Transcoding& t, const fs::path& source, const fs::path& output,
                                     std::uint32_t target, const VideoProbe& probe) {
  remove_quietly(output);
  t.init_apartment();
  const auto fail = [&output](std::string text) {
    remove_quietly(output);
    return TranscodeOutcome::failed(std::move(text));
  };
  auto src = t.file_from_path(system_path(source));
  if (!src) return fail(src.error());
  if (!output.has_parent_path()) return fail(std::string(transcode_error::kNoFolder));
  if (!output.has_filename()) return fail(std::string(transcode_error::kNoName));
  auto folder = t.folder_from_path(system_path(output.parent_path()));
  if (!folder) return fail(folder.error());
  auto dest = (*folder)->create_file(output.filename().string(), platform::CreationCollision::kReplaceExisting);
  if (!dest) return fail(dest.error());

  auto profile = t.create_mp4(platform::VideoEncodingQuality::kHD1080p);
  if (!profile) return fail(profile.error());
  const std::uint32_t hv = std::min(target, probe.height);
  const auto size = windows_output_size(hv, probe);
  if (auto s = (*profile)->set_video_width(size.width); !s) return fail(s.error());
  if (auto s = (*profile)->set_video_height(size.height); !s) return fail(s.error());
  if (auto s = (*profile)->set_video_bitrate(bitrate_bps(hv)); !s) return fail(s.error());
  (void)(*profile)->set_video_frame_rate({windows_frame_rate(probe.fps), 1});

  auto transcoder = t.create_transcoder();
  if (!transcoder) return fail(transcoder.error());
  (void)(*transcoder)->set_hardware_acceleration_enabled(true);
  auto prepared = (*transcoder)->prepare_file_transcode(**src, **dest, **profile);
  if (!prepared) return fail(prepared.error());
  if (!(*prepared)->can_transcode()) return fail(std::string(transcode_error::kUnsupportedCodec));
  if (auto s = (*prepared)->transcode(); !s) return fail(s.error());
  if (!regular_file(output)) return TranscodeOutcome::failed(std::string(transcode_error::kNotCreated));
  return TranscodeOutcome::written();
}

TranscodeOutcome transcode_for_wallpaper(platform::Platform& platform, const fs::path& source, const fs::path& output,
                                         std::string_view quality, std::uint32_t screen_w, std::uint32_t screen_h,
                                         std::stop_token stop) {
  const auto target = target_video_height(quality, screen_w, screen_h);
  if (!target) return TranscodeOutcome::not_needed();
  const auto ffmpeg = find_ffmpeg(platform);
  auto probe = ffmpeg ? probe_with_ffmpeg(platform.processes(), *ffmpeg, source)
                      : probe_with_windows(platform.transcoding(), source);
  if (!probe) return TranscodeOutcome::failed(probe.error());
  if (!needs_encoding(*target, *probe)) return TranscodeOutcome::not_needed();
  if (ffmpeg) return encode_with_ffmpeg(platform.processes(), *ffmpeg, source, output, *target, *probe, stop);
  return encode_with_windows(platform.transcoding(), source, output, *target, *probe);
}

}  // namespace wall
