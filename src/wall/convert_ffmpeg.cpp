#include "wall/convert_ffmpeg.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include "base/path_text.h"
#include "base/unicode.h"
#include "wall/convert_choices.h"
#include "wall/convert_failure.h"
#include "wall/convert_output.h"
#include "wall/convert_texts.h"
#include "wall/files.h"

namespace wall {
namespace fs = std::filesystem;

namespace {

// H.264 in 4:2:0 takes only even sizes: an odd width or height loses its last pixel. Even
// sizes pass through unchanged.
constexpr std::string_view kEvenSize = "scale=trunc(iw/2)*2:trunc(ih/2)*2";

constexpr bool kAudioOnly = true;

const std::array<FfmpegFormat, 11>& formats() {
  static const std::array<FfmpegFormat, 11> table{{
      {"mp3", {"-vn", "-c:a", "libmp3lame", "-q:a", "2"}, "mp3", "", kAudioOnly},
      {"m4a", {"-vn", "-c:a", "aac", "-b:a", "192k"}, "m4a", "", kAudioOnly},
      {"wav", {"-vn", "-c:a", "pcm_s16le"}, "wav", "", kAudioOnly},
      {"ogg", {"-vn", "-c:a", "libvorbis", "-q:a", "5"}, "ogg", "", kAudioOnly},
      {"opus", {"-vn", "-c:a", "libopus", "-b:a", "128k"}, "opus", "", kAudioOnly},
      {"flac", {"-vn", "-c:a", "flac"}, "flac", "", kAudioOnly},
      {"mp4",
       {"-vf", kEvenSize, "-c:v", "libx264", "-preset", "medium", "-crf", "21", "-pix_fmt", "yuv420p", "-c:a", "aac",
        "-b:a", "160k", "-movflags", "+faststart"},
       "mp4",
       ""},
      {"mov",
       {"-vf", kEvenSize, "-c:v", "libx264", "-crf", "20", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"},
       "mov",
       ""},
      {"webm",
       {"-c:v", "libvpx-vp9", "-crf", "33", "-b:v", "0", "-row-mt", "1", "-c:a", "libopus", "-b:a", "128k"},
       "webm",
       ""},
      // fps=12 ends the stream at the source's end rounded to the nearest twelfth of a second, which
      // leaves no frame of a source shorter than half of one, such as a single frame. Letting the
      // last frame pass gives it its frame, but would add a frame to the end of longer videos, so
      // only a run that came out empty is done again that way.
      {"gif",
       {"-vf", "fps=12,scale='min(480,iw)':-1:flags=lanczos,split[a][b];[a]palettegen[p];[b][p]paletteuse", "-loop",
        "0"},
       "gif",
       "",
       false,
       {"-vf",
        "fps=12:eof_action=pass,scale='min(480,iw)':-1:flags=lanczos,split[a][b];[a]palettegen[p];[b][p]paletteuse",
        "-loop", "0"}},
      // At most 1280 wide, keeping the aspect; the width rounded down to even, -2 makes the height even.
      {"small",
       {"-vf", "scale='trunc(min(1280,iw)/2)*2':-2", "-c:v", "libx264", "-preset", "medium", "-crf", "26",
        "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart"},
       "mp4",
       " (ligero)"},
  }};
  return table;
}

// A decimal floating-point number filling the whole text (an optional sign, "inf" and "nan" too).
std::optional<double> parse_number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Lines of the child's standard output through an 8 KiB line buffer: a longer line keeps only
// its first 8 KiB.
class LineReader {
 public:
  explicit LineReader(platform::ChildProcess& child) : child_(child) {}

  std::optional<std::string> next() {
    while (true) {
      if (const auto nl = buf_.find('\n'); nl != std::string::npos) {
        std::string line = buf_.substr(0, std::min(nl, kBuffer));
        buf_.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      if (ended_) {
        if (buf_.empty()) return std::nullopt;
        return std::exchange(buf_, {});
      }
      auto chunk = child_.read_stdout();
      if (!chunk)
        ended_ = true;
      else
        append(*chunk);
    }
  }

  // Reads and drops the rest of the stream, so the child never waits on a full pipe.
  void drain() {
    while (!ended_)
      if (!child_.read_stdout()) ended_ = true;
    buf_.clear();
  }

 private:
  static constexpr std::size_t kBuffer = 8 * 1024;

  void append(std::string_view chunk) {
    if (dropping_) {
      const auto nl = chunk.find('\n');
      if (nl == std::string_view::npos) return;
      chunk.remove_prefix(nl);
      dropping_ = false;
    }
    buf_.append(chunk);
    const auto last_nl = buf_.rfind('\n');
    const std::size_t tail = last_nl == std::string::npos ? 0 : last_nl + 1;
    if (buf_.size() - tail > kBuffer) {
      buf_.resize(tail + kBuffer);
      dropping_ = true;
    }
  }

  platform::ChildProcess& child_;
  std::string buf_;
  bool ended_ = false;
  bool dropping_ = false;
};

// The error-stream reader of one FFmpeg run. However the run ends, FFmpeg is killed if still
// needed and the reader is joined before the child goes away.
class StderrReader {
 public:
  explicit StderrReader(platform::ChildProcess& child) : child_(child) {}
  StderrReader(const StderrReader&) = delete;
  StderrReader& operator=(const StderrReader&) = delete;
  ~StderrReader() {
    if (thread_.joinable()) {
      child_.kill();
      thread_.join();
    }
  }

  base::Status start() {
    std::promise<std::string> promise;
    text_ = promise.get_future();
    try {
      thread_ = std::thread([this, p = std::move(promise)]() mutable {
        try {
          p.set_value(read_ffmpeg_stderr(&child_));
        } catch (...) {
          p.set_exception(std::current_exception());
        }
      });
    } catch (const std::exception& e) {
      return base::err(e.what());
    }
    return {};
  }

  // Joins the reader; a reader that failed gives "".
  std::string finish() {
    if (thread_.joinable()) thread_.join();
    try {
      return text_.get();
    } catch (...) {
      return "";
    }
  }

 private:
  platform::ChildProcess& child_;
  std::thread thread_;
  std::future<std::string> text_;
};

std::vector<std::string> convert_argv(const fs::path& ffmpeg, const fs::path& source,
                                      const std::vector<std::string_view>& format_args, const fs::path& output) {
  std::vector<std::string> argv = {base::path_text(ffmpeg), "-hide_banner", "-nostdin", "-y",      "-loglevel", "error",
                                   "-progress",     "pipe:1",       "-nostats", "-i",      base::path_text(source)};
  for (auto a : format_args) argv.emplace_back(a);
  argv.push_back(base::path_text(output));
  return argv;
}

// How one FFmpeg run ended.
struct FfmpegEnd {
  int code = 0;
  std::string error_text;
};

// One FFmpeg run to its end: the fraction done from its progress lines, while `duration` (asked
// once FFmpeg runs) is known, and its error stream drained on a thread of its own. A set `cancel`
// ends FFmpeg at its next progress line, a stop on `exit` at once. Fails only when FFmpeg cannot
// be started or watched.
base::Result<FfmpegEnd> run_ffmpeg(platform::Processes& processes, std::vector<std::string> argv,
                                   const std::function<double()>& duration, const std::atomic<bool>& cancel,
                                   std::stop_token exit, const std::function<void(double)>& on_progress) {
  platform::RunRequest req;
  req.argv = std::move(argv);
  req.capture = true;
  req.no_window = true;
  auto started = processes.start_piped(req);
  if (!started) return base::err(with_reason(convert_text::kCantStartFfmpeg, started.error()));
  platform::ChildProcess& child = **started;
  const std::stop_callback end_on_exit(exit, [&child] { child.kill(); });

  StderrReader errors(child);
  if (auto st = errors.start(); !st) {
    child.kill();
    LineReader(child).drain();
    child.wait();
    return base::err(with_reason(convert_text::kCantStartFfmpeg, st.error()));
  }

  // Read while FFmpeg starts converting; its progress lines wait in the pipe meanwhile, so every
  // line is still read with the duration known.
  const double seconds = duration();
  LineReader lines(child);
  while (auto line = lines.next()) {
    if (cancel.load()) {
      child.kill();
      break;
    }
    if (auto us = progress_microseconds(*line); us && seconds > 0)
      on_progress(std::clamp(*us / 1'000'000.0 / seconds, 0.0, 1.0));
  }
  lines.drain();
  const int code = child.wait();
  return FfmpegEnd{code, errors.finish()};
}

bool is_empty_file(const fs::path& p) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  return ec || size == 0;
}

}  // namespace

const FfmpegFormat* ffmpeg_format(std::string_view id) {
  for (const auto& f : formats())
    if (f.id == id) return &f;
  return nullptr;
}

std::vector<std::string> ffmpeg_convert_argv(const fs::path& ffmpeg, const fs::path& source, const FfmpegFormat& format,
                                             const fs::path& output) {
  return convert_argv(ffmpeg, source, format.args, output);
}

double probe_duration(platform::MediaFrames& media, const fs::path& source) {
  auto duration = media.media_duration(source);
  if (!duration || !*duration) return 0;
  // In hundredths of a second, rounded to the nearest, as FFmpeg describes the input (100-ns units).
  return std::floor((static_cast<double>(**duration) + 50'000) / 100'000) / 100;
}

std::optional<double> progress_microseconds(std::string_view line) {
  if (line.size() < 12 || (!line.starts_with("out_time_us=") && !line.starts_with("out_time_ms="))) return std::nullopt;
  return parse_number(base::trim_unicode_space(line.substr(12)));
}

std::string read_ffmpeg_stderr(platform::ChildProcess* child) {
  std::string text;
  if (!child) return text;
  while (auto chunk = child->read_stderr()) text += *chunk;
  if (!base::is_valid_utf8(text)) return "";
  return text;
}

base::Result<fs::path> convert_with_ffmpeg(platform::Processes& processes, platform::MediaFrames& media,
                                           const std::optional<fs::path>& ffmpeg,
                                           const fs::path& source, std::string_view format_id,
                                           const std::atomic<bool>& cancel, std::stop_token exit,
                                           const std::function<void(double)>& on_progress) {
  if (!ffmpeg) return state::text_error(convert_text::kFfmpegMissing);
  const FfmpegFormat* format = ffmpeg_format(format_id);
  if (!format) return state::text_error(convert_text::kUnknownFormat);
  const fs::path output = conversion_output_path(source, format->ext, format->suffix);
  std::optional<double> seconds;
  const auto duration = [&] {
    if (!seconds) seconds = probe_duration(media, source);
    return *seconds;
  };
  const auto run = [&](const std::vector<std::string_view>& args) {
    return run_ffmpeg(processes, convert_argv(*ffmpeg, source, args, output), duration, cancel, exit, on_progress);
  };

  auto end = run(format->args);
  if (end && end->code == 0 && !cancel.load() && !format->empty_retry_args.empty() && is_empty_file(output))
    end = run(format->empty_retry_args);
  if (!end) {
    remove_quietly(output);
    return base::err(end.error());
  }
  if (cancel.load()) {
    remove_quietly(output);
    return state::text_error(convert_text::kCancelled);
  }
  if (end->code != 0) {
    remove_quietly(output);
    return base::err(ffmpeg_failure_message(end->error_text, format->audio_only));
  }
  // FFmpeg ends well also when nothing reached the muxer.
  if (is_empty_file(output)) {
    remove_quietly(output);
    return state::text_error(convert_text::kEmptyOutput);
  }
  return output;
}

}  // namespace wall
