/*
 * Turns a source video into a lighter copy in three steps: a probe fills a VideoProbe, plan_copy
 * makes a CopyPlan of it, and an encode follows when the plan asks for one.
 * transcode_for_wallpaper looks for FFmpeg once and lets that answer pick both the probe and the
 * encode, so the two routes do not mix within a call. The FFmpeg route reads a child process's
 * text report with the small parsers at the top; the Windows route asks media objects for the same
 * facts. Both encoders clear the output path before they write to it.
 */
#include "wall/transcode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <utility>

#include "base/path_text.h"
#include "base/unicode.h"
#include "wall/ffmpeg_find.h"
#include "wall/files.h"
#include "wall/video_facts.h"

namespace wall {
namespace fs = std::filesystem;

namespace {

bool regular_file(const fs::path& p) {
  std::error_code ec;
  // The error_code overload does not throw, so a missing or unreadable path simply counts as no
  // file.
  return fs::is_regular_file(p, ec);
}

// Digits only, with one optional leading "+", within 32 bits.
std::optional<std::uint32_t> parse_u32(std::string_view s) {
  // from_chars takes no leading plus, so one is removed by hand; "++5" still holds a plus
  // afterwards and is refused.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Both tests are needed: "1920p" parses as 1920 but stops before the end, and 4294967296 reaches
  // the end but reports an overflow.
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A decimal float ("59.94", "1e2", "+30", "inf", "NaN"); the whole text must be the number.
std::optional<float> parse_float(std::string_view s) {
  // The plus stays when another sign follows, so that "+-5" is refused instead of being read as
  // -5.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  float v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Tested before the range error because from_chars also moves its end past a number that does
  // not fit: "1e99x" is refused here, while "1e99" goes on to the next test.
  if (end != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return s.front() == '-' ? -0.0f : std::numeric_limits<float>::infinity();
  if (ec != std::errc{}) return std::nullopt;
  return v;
}

// Keeps empty pieces ("a,,b" gives three) and returns one empty piece for empty text, so the
// result is never empty. The pieces are views into `s`, which must outlive them.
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

// Lines are split at the line feed alone, which leaves the carriage return of a Windows line
// ending on the text.
std::string_view without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// "1920x1080": both at least 16.
std::optional<std::pair<std::uint32_t, std::uint32_t>> size_piece(std::string_view piece) {
  const auto x = piece.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = parse_u32(piece.substr(0, x));
  const auto h = parse_u32(piece.substr(x + 1));
  // The lower bound also weeds out hexadecimal codec tags: "0x31637661" splits at its x as well,
  // but its width of 0 is too small.
  if (!w || !h || *w < 16 || *h < 16) return std::nullopt;
  return std::pair{*w, *h};
}

// The word after "Video: " ("Video: prores (HQ) ..." is "prores").
std::string codec_name(std::string_view stream) {
  constexpr std::string_view kVideo = "Video: ";
  const auto at = stream.find(kVideo);
  if (at == std::string_view::npos) return {};
  std::string_view rest = stream.substr(at + kVideo.size());
  // Without a separator find_first_of gives npos and the rest of the line is the name. An empty
  // result means an unknown codec, which transcode_for_wallpaper treats as playable.
  return std::string(rest.substr(0, rest.find_first_of(" ,(")));
}

// "SAR 2:1"; none when absent or not two positive numbers.
std::optional<platform::Ratio> sample_aspect(std::string_view stream) {
  const auto at = stream.find("SAR ");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = stream.substr(at + 4);
  // In "[SAR 4:3 DAR 16:9]" the cut at the space leaves "4:3", which the colon then splits into 4
  // and 3.
  rest = rest.substr(0, rest.find_first_of(" ,]"));
  const auto colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto n = parse_u32(rest.substr(0, colon));
  const auto d = parse_u32(rest.substr(colon + 1));
  if (!n || !d || *n == 0 || *d == 0) return std::nullopt;
  return platform::Ratio{*n, *d};
}

// "displaymatrix: rotation of -90.00 degrees": FFmpeg's counter-clockwise turn, as the quarter
// turns clockwise the picture is seen at (0, 90, 180 or 270).
std::optional<std::uint32_t> display_turn(std::string_view line) {
  constexpr std::string_view kRotation = "displaymatrix: rotation of ";
  const auto at = line.find(kRotation);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(at + kRotation.size());
  const auto degrees = parse_float(rest.substr(0, rest.find(' ')));
  if (!degrees || !std::isfinite(*degrees)) return std::nullopt;
  // The sign flips counter-clockwise to clockwise and lround picks the nearest quarter: -90.00
  // gives 1, and 90.00 gives -1.
  const long quarter = std::lround(-*degrees / 90.0f);
  // The remainder of a negative number is negative in C++, so 4 is added before the second modulo:
  // -1 becomes 3, hence 270.
  return static_cast<std::uint32_t>(((quarter % 4) + 4) % 4 * 90);
}

// The system's path form (backslashes on Windows).
std::string system_path(const fs::path& p) {
  fs::path q = p;
  q.make_preferred();
  return base::path_text(q);
}

}  // namespace

// The order is the order in which encode_with_ffmpeg tries them. The list is built once, so the
// reference stays valid between calls.
const std::vector<std::string>& ffmpeg_encoders() {
  static const std::vector<std::string> kEncoders = {"h264_nvenc", "h264_qsv", "h264_amf", "h264_mf", "libx264"};
  return kEncoders;
}

std::vector<std::string> ffmpeg_encode_args(const std::string& ffmpeg, const std::string& source,
                                            const std::string& output, const std::string& chain,
                                            const std::string& encoder, std::string_view bitrate) {
  // -y overwrites an existing output without a question that would otherwise wait for an answer.
  std::vector<std::string> a = {ffmpeg, "-y", "-hide_banner", "-loglevel", "error", "-i", source};
  // An empty chain must leave out -vf altogether, since FFmpeg would take the next argument as its
  // value or reject an empty filter.
  if (!chain.empty()) a.insert(a.end(), {"-vf", chain});
  // libx264 runs at constant quality (CRF 23) and ignores `bitrate`; the other encoders get it as
  // their target rate.
  if (encoder == "libx264")
    a.insert(a.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "23"});
  else
    a.insert(a.end(), {"-c:v", encoder, "-b:v", std::string(bitrate)});
  // yuv420p brings sources with more bits or finer colour down to the format H.264 players
  // commonly accept, and faststart moves the index to the front so that playback can begin before
  // the whole file is read. The output comes last because FFmpeg applies options to the file named
  // after them.
  a.insert(a.end(), {"-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart", output});
  return a;
}

std::optional<VideoProbe> parse_ffmpeg_probe(std::string_view report) {
  // `lines` and `stream` are views into this string, so it has to live until the probe is filled;
  // the probe itself keeps no view of it.
  const std::string text = base::utf8_lossy(report);
  const auto lines = split_any(text, "\n");
  std::size_t at = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = without_cr(lines[i]);
    if (line.find("Video:") == std::string_view::npos) continue;
    // Cover art is listed as a video stream too and may come first; measuring it would give the
    // picture's size instead of the film's.
    if (line.find("Video: mjpeg") != std::string_view::npos || line.find("attached pic") != std::string_view::npos)
      continue;
    at = i;
    break;
  }
  if (at == lines.size()) return std::nullopt;
  const std::string_view stream = without_cr(lines[at]);
  VideoProbe probe;
  bool sized = false;
  // The bracket is a separator because the aspect follows the size, as in "1920x1080 [SAR 1:1 DAR
  // 16:9]". The first piece that passes size_piece wins.
  for (auto piece : split_any(stream, " ,[")) {
    if (auto size = size_piece(piece)) {
      probe.width = size->first;
      probe.height = size->second;
      sized = true;
      break;
    }
  }
  if (!sized) return std::nullopt;
  // Split at commas alone, as the space belongs to the suffix looked for: "29.97 fps" gives 29.97,
  // while a "30 tbr" piece is passed over.
  for (auto piece : split_any(stream, ",")) {
    piece = base::trim_unicode_space(piece);
    constexpr std::string_view kFps = " fps";
    if (piece.size() < kFps.size() || piece.substr(piece.size() - kFps.size()) != kFps) continue;
    // An fps piece with an unreadable number counts as 30; without such a piece the probe keeps
    // its default rate.
    probe.fps = parse_float(piece.substr(0, piece.size() - kFps.size())).value_or(30.0f);
    break;
  }
  probe.codec = codec_name(stream);
  if (auto sar = sample_aspect(stream)) probe.shape.pixel_aspect = *sar;
  // The stream's own lines follow its line, up to the next stream's.
  for (std::size_t i = at + 1; i < lines.size(); ++i) {
    const std::string_view line = without_cr(lines[i]);
    // A matrix found beyond this point would belong to another stream and turn the wrong picture.
    if (line.find("Stream #") != std::string_view::npos) break;
    if (auto turn = display_turn(line)) {
      probe.shape.rotation = *turn;
      break;
    }
  }
  return probe;
}

base::Result<VideoProbe> probe_with_ffmpeg(platform::Processes& processes, const fs::path& ffmpeg,
                                           const fs::path& source) {
  platform::RunRequest req;
  // With an input and no output FFmpeg prints its report to the error stream and then exits with
  // an error code. The exit code is therefore not looked at; a report that yields no probe is what
  // counts as failure.
  req.argv = {base::path_text(ffmpeg), "-hide_banner", "-i", base::path_text(source)};
  req.capture = true;
  req.no_window = false;
  auto run = processes.run(req);
  if (!run) return base::err(std::string(transcode_error::kCannotRead));
  auto probe = parse_ffmpeg_probe(run->err);
  if (!probe) return base::err(std::string(transcode_error::kCannotRead));
  return *probe;
}

TranscodeOutcome encode_with_ffmpeg(platform::Processes& processes, const fs::path& ffmpeg, const fs::path& source,
                                    const fs::path& output, const CopyPlan& plan, std::stop_token stop) {
  const auto bitrate = bitrate_text(plan.short_side);
  for (const auto& encoder : ffmpeg_encoders()) {
    if (stop.stop_requested()) break;
    remove_quietly(output);
    platform::RunRequest req;
    req.argv = ffmpeg_encode_args(base::path_text(ffmpeg), base::path_text(source), base::path_text(output), plan.chain, encoder, bitrate);
    req.capture = false;
    req.discard = true;
    req.no_window = false;
    auto child = processes.start_piped(req);
    // An encoder whose process does not start is handled like one that fails: the next one gets
    // its turn.
    if (!child) continue;
    int code = 0;
    {
      // If the stop came after the check at the top of the loop, the callback runs right here in
      // the constructor, so the request is not lost. The block ends its life before `child` goes
      // away, and its destructor waits for a kill still running on another thread.
      std::stop_callback kill_on_stop(stop, [&child] { (*child)->kill(); });
      code = (*child)->wait();
    }
    // An exit code of 0 is not enough after a stop: the output is then dropped and the loop ends
    // at its next check.
    if (code == 0 && !stop.stop_requested()) return TranscodeOutcome::written(plan.height);
  }
  remove_quietly(output);
  // A stop has no outcome of its own and is reported with the same text as a chain in which every
  // encoder failed.
  return TranscodeOutcome::failed(std::string(transcode_error::kFfmpegFailed));
}

base::Result<VideoProbe> probe_with_windows(platform::Transcoding& t, platform::MediaFrames& frames,
                                            const fs::path& source) {
  const auto cannot_read = [] { return base::err(std::string(transcode_error::kCannotRead)); };
  // The Windows Runtime calls below need the calling thread to have joined an apartment first.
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
  // A zero denominator is read as 1 to avoid the division by zero, and a zero numerator as 30
  // frames per second; 30000/1001 gives about 29.97.
  const std::uint32_t den = rate->denominator == 0 ? 1 : rate->denominator;
  probe.fps = rate->numerator == 0 ? 30.0f : static_cast<float>(rate->numerator) / static_cast<float>(den);
  probe.width = *width;
  probe.height = *height;
  // A reader that fails does not fail the probe: size and rate are already known, and codec and
  // shape keep their defaults.
  if (auto reader = frames.open_reader(source))
    if (auto native = (*reader)->native_video_type(); native && *native) {
      probe.codec = codec_of_subtype((*native)->subtype);
      probe.shape = (*native)->shape;
    }
  return probe;
}

TranscodeOutcome encode_with_windows(platform::Transcoding& t, const fs::path& source, const fs::path& output,
                                     const CopyPlan& plan, const VideoProbe& probe) {
  remove_quietly(output);
  t.init_apartment();
  // From create_file on a file may exist at the output path, so each later error that goes through
  // here removes it before reporting.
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
  auto dest = (*folder)->create_file(base::path_text(output.filename()), platform::CreationCollision::kReplaceExisting);
  if (!dest) return fail(dest.error());

  // The 1080p preset is just a base whose size and bitrate are replaced below. Those settings must
  // succeed, whereas a refused frame rate or hardware acceleration is ignored and the encode goes
  // on.
  auto profile = t.create_mp4(platform::VideoEncodingQuality::kHD1080p);
  if (!profile) return fail(profile.error());
  const auto size = windows_output_size(plan.height, probe);
  if (auto s = (*profile)->set_video_width(size.width); !s) return fail(s.error());
  if (auto s = (*profile)->set_video_height(size.height); !s) return fail(s.error());
  if (auto s = (*profile)->set_video_bitrate(bitrate_bps(plan.short_side)); !s) return fail(s.error());
  (void)(*profile)->set_video_frame_rate({windows_frame_rate(probe.fps), 1});

  auto transcoder = t.create_transcoder();
  if (!transcoder) return fail(transcoder.error());
  (void)(*transcoder)->set_hardware_acceleration_enabled(true);
  auto prepared = (*transcoder)->prepare_file_transcode(**src, **dest, **profile);
  if (!prepared) return fail(prepared.error());
  if (!(*prepared)->can_transcode()) return fail(std::string(transcode_error::kUnsupportedCodec));
  if (auto s = (*prepared)->transcode(); !s) return fail(s.error());
  // A transcode that reports success still has to have left a file; with none there, nothing needs
  // removing.
  if (!regular_file(output)) return TranscodeOutcome::failed(std::string(transcode_error::kNotCreated));
  // The height reported is the one set in the profile, which windows_output_size derived from the
  // plan and the probe.
  return TranscodeOutcome::written(size.height);
}

TranscodeOutcome transcode_for_wallpaper(platform::Platform& platform, const fs::path& source, const fs::path& output,
                                         const CopyNeeds& needs, std::stop_token stop) {
  const auto ffmpeg = find_ffmpeg(platform);
  auto probe = ffmpeg ? probe_with_ffmpeg(platform.processes(), *ffmpeg, source)
                      : probe_with_windows(platform.transcoding(), platform.media_frames(), source);
  if (!probe) return TranscodeOutcome::failed(probe.error());
  const CopyPlan plan = plan_copy(needs, *probe);
  // Stays as it is when the plan needs no encode, in which case the output path is not touched.
  TranscodeOutcome outcome = TranscodeOutcome::not_needed();
  if (plan.encode)
    outcome = ffmpeg ? encode_with_ffmpeg(platform.processes(), *ffmpeg, source, output, plan, stop)
                     : encode_with_windows(platform.transcoding(), source, output, plan, *probe);
  // Set whatever the encode's outcome, so a caller learns of an unplayable source even when no
  // copy was made. A failed probe returns earlier and leaves the default of true.
  outcome.source_playable = probe->codec.empty() || playable_codec(probe->codec);
  return outcome;
}

}  // namespace wall
