#include "wall/convert_run.h"

#include <filesystem>
#include <optional>

#include "base/path_text.h"
#include "base/unicode.h"
#include "state/events.h"
#include "wall/convert_choices.h"
#include "wall/convert_ffmpeg.h"
#include "wall/convert_image.h"
#include "wall/convert_texts.h"
#include "wall/ffmpeg_find.h"

namespace wall {
namespace fs = std::filesystem;

namespace {

std::string picked_text(const state::TextTriple& t) { return std::string(state::pick_text(t)); }

struct Accepted {
  fs::path path;  // absolute, so FFmpeg never takes it for an option
  std::string name;
};

// The counters and last results of one run, and its events.
class RunReport {
 public:
  RunReport(shell::Shell& shell, std::uint64_t total) : shell_(shell) { p_.total = total; }

  void start_file(const std::string& name) {
    p_.file = name;
    send(0);
  }
  void progress(double pct) { send(pct); }
  void file_done(const base::Result<fs::path>& result) {
    if (result) {
      ++p_.ok;
      p_.out = lossy_text(*result);
    } else {
      p_.error = base::utf8_lossy(result.error());  // codec and system texts may quote a path's raw bytes
    }
    ++p_.done;
  }
  void finish(std::optional<std::string> error_override) {
    state::ConvertProgress last = p_;
    last.pct = p_.done > 0 ? 1.0 : 0.0;
    last.finished = true;
    if (error_override) last.error = std::move(error_override);
    state::emit_convert_progress(shell_, last);
    finished_ = true;
  }
  bool finished() const { return finished_; }

 private:
  void send(double pct) {
    state::ConvertProgress now = p_;
    now.pct = pct;
    state::emit_convert_progress(shell_, now);
  }

  shell::Shell& shell_;
  state::ConvertProgress p_;
  bool finished_ = false;
};

std::vector<Accepted> accepted_files(const std::vector<std::string>& paths) {
  std::vector<Accepted> out;
  for (const auto& t : paths) {
    const fs::path p = base::to_path(t);
    if (!is_existing_file(p) || file_kind(p) == "none") continue;
    std::error_code ec;
    fs::path absolute = fs::absolute(p, ec);
    if (ec) continue;
    out.push_back({std::move(absolute), p.has_filename() ? lossy_text(p.filename()) : std::string()});
  }
  return out;
}

// What a run reads to know it should end: the user's cancel, and the stop at exit, which also
// ends FFmpeg at once.
struct RunStop {
  const std::atomic<bool>& cancel;
  std::stop_token exit;
};

void run_files(shell::Shell& shell, platform::Platform& platform, const RunStop& stop,
               const std::vector<std::string>& paths, const std::string& format, std::optional<RunReport>& report) {
  const std::vector<Accepted> files = accepted_files(paths);
  report.emplace(shell, files.size());
  const std::optional<fs::path> ffmpeg = find_ffmpeg(platform);
  bool left_with_files = false;
  for (const auto& f : files) {
    if (stop.cancel.load()) {
      left_with_files = true;
      break;
    }
    report->start_file(f.name);
    if (file_kind(f.path) == "image") {
      report->file_done(convert_image(f.path, format));
    } else {
      report->file_done(convert_with_ffmpeg(platform.processes(), platform.media_frames(), ffmpeg, f.path, format,
                                            stop.cancel, stop.exit, [&](double pct) { report->progress(pct); }));
    }
  }
  report->finish(left_with_files ? std::optional<std::string>(picked_text(convert_text::kCancelled)) : std::nullopt);
}

// The body of the worker: converts the accepted files and sends isla:convert events, the last
// one with `finished` set, also when something fails.
void convert_worker(shell::Shell& shell, platform::Platform& platform, const RunStop& stop,
                    const std::vector<std::string>& paths, const std::string& format) {
  std::optional<RunReport> report;
  const bool ok = base::run_guarded("convert", [&] { run_files(shell, platform, stop, paths, format, report); });
  if (ok || (report && report->finished())) return;
  // The page waits for a final event; it gets one that says the run broke off.
  (void)base::run_guarded("convert", [&] {
    if (!report) report.emplace(shell, 0);
    report->finish(picked_text(convert_text::kRunStopped));
  });
}

}  // namespace

base::Status Converter::start(shell::Shell& shell, platform::Platform& platform, std::vector<std::string> paths,
                              std::string format) {
  std::lock_guard l(mu_);
  if (stopped_) return base::err(picked_text(convert_text::kCantStartRun));
  if (running_.exchange(true)) return base::err(picked_text(convert_text::kAlreadyRunning));
  cancel_.store(false);
  worker_.join();  // the previous run's worker, which has ended
  auto t = base::Thread::start("convert", [this, &shell, &platform, paths = std::move(paths),
                                           format = std::move(format)](std::stop_token exit) {
    convert_worker(shell, platform, RunStop{cancel_, exit}, paths, format);
    running_.store(false);  // last: nothing touches the shell after it
  });
  if (!t) {  // no thread: no worker will clear the flag
    running_.store(false);
    return base::err(picked_text(convert_text::kCantStartRun) + ": " + t.error());
  }
  worker_ = std::move(*t);
  return {};
}

void Converter::stop() {
  base::Thread worker;
  {
    std::lock_guard l(mu_);
    stopped_ = true;
    worker = std::move(worker_);
  }
  cancel_.store(true);
  worker.request_stop();
  worker.join();
}

std::shared_ptr<Converter> register_conversion(shell::Shell& shell) {
  if (auto existing = shell.state<Converter>()) return existing;
  shell.manage<Converter>(std::make_shared<Converter>());
  return shell.state<Converter>();
}

base::Status convert_start(shell::Shell& shell, platform::Platform& platform, std::vector<std::string> paths,
                           std::string format) {
  auto converter = shell.state<Converter>();
  if (!converter) return base::err("the converter is not set up");
  return converter->start(shell, platform, std::move(paths), std::move(format));
}

void convert_cancel(shell::Shell& shell) {
  if (auto converter = shell.state<Converter>()) converter->cancel();
}

}  // namespace wall
