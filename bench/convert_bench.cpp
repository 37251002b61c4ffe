// What a conversion run adds to FFmpeg's own work: the same generated clip converted to MP4 by
// running FFmpeg's command directly and through convert_start (duration probe, progress stream,
// error-stream thread, events), in rounds of one of each, their order alternating. Each run is
// measured by the CPU time it costs, this process's and its children's, which a busy machine
// changes far less than the time on the clock. Rounds go on until the ratio is known to within
// 2 % (the 95 % confidence interval of its mean), at least 5 and at most `rounds`.
// Target: the run within 5 % of the direct command.
//   convert_bench [rounds=40] [seconds=10]
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "context/permissions.h"
#include "machine_load.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "wall/convert_ffmpeg.h"
#include "wall/convert_run.h"
#include "wall/ffmpeg_find.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMinRounds = 5;
constexpr double kTarget = 0.05;  // of the direct command's CPU time

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// User and system time of this process and of the children it has waited for, in seconds.
double cpu_seconds() {
  rusage self{}, children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

struct Spread {
  double mean = 0;
  double half_width = 0;  // of the 95 % confidence interval
};

Spread spread(const std::vector<double>& v) {
  const double n = static_cast<double>(v.size());
  double sum = 0;
  for (double x : v) sum += x;
  const double mean = sum / n;
  double sq = 0;
  for (double x : v) sq += (x - mean) * (x - mean);
  // Student's t for 95 % at n - 1 degrees of freedom, close enough from 5 samples on.
  const double t = n < 6 ? 2.78 : n < 11 ? 2.26 : n < 21 ? 2.09 : 2.0;
  return {mean, t * std::sqrt(sq / (n - 1) / n)};
}

int fail(const std::string& why) {
  std::fprintf(stderr, "convert_bench: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int max_rounds = argc > 1 ? std::max(kMinRounds, std::atoi(argv[1])) : 40;
  const int clip_seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

  std::string tmpl = (fs::temp_directory_path() / "qb-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return fail("no temporary folder");
  const fs::path root = tmpl;
  int rc = 0;
  {
    auto made = sim::SimPlatform::create({root / "sim", std::nullopt});
    if (!made) return fail(made.error());
    auto sim = std::move(*made);
    shell::ShellSetup setup;
    setup.identifier = "com.corvantix.tovask";
    setup.permissions = std::make_shared<context::PagePermissionTable>(*context::build_page_permission_table());
    auto shell = std::make_unique<shell::test::TestShell>(std::move(setup), *sim);
    auto converter = wall::register_conversion(*shell);

    const auto ffmpeg = wall::find_ffmpeg(*sim);
    if (!ffmpeg) return fail("no ffmpeg on PATH");
    const fs::path input = root / "clip.mp4";
    platform::RunRequest gen;
    const std::string secs = std::to_string(clip_seconds);
    gen.argv = {ffmpeg->string(), "-hide_banner", "-loglevel", "error", "-y",
                "-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=" + secs,
                "-f", "lavfi", "-i", "sine=frequency=440:duration=" + secs,
                "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest", input.string()};
    if (auto r = sim->processes().run(gen); !r || r->exit_code != 0) return fail("cannot generate the clip");

    const fs::path output = root / "clip (2).mp4";
    std::vector<double> ratios;
    double direct_total = 0, through_total = 0;
    for (int i = 0; i < max_rounds && rc == 0; ++i) {
      if (i >= kMinRounds && spread(ratios).half_width < 0.01) break;
      double direct = 0, through = 0;
      for (int pass = 0; pass < 2; ++pass) {
        const bool run_direct = (pass == 0) == (i % 2 == 0);
        const double t0 = cpu_seconds();
        if (run_direct) {
          platform::RunRequest req;
          req.argv = wall::ffmpeg_convert_argv(*ffmpeg, input, *wall::ffmpeg_format("mp4"), output);
          auto r = sim->processes().run(req);
          if (!r || r->exit_code != 0) rc = fail("the direct command failed");
          direct = cpu_seconds() - t0;
        } else {
          shell->take_events();
          if (auto st = wall::convert_start(*shell, *sim, {input.string()}, "mp4"); !st) rc = fail(st.error());
          bool finished = false;
          while (rc == 0 && !finished) {
            for (const auto& e : shell->take_events())
              if (e.event == "isla:convert" && e.payload["finished"] == true) {
                finished = true;
                if (e.payload["ok"] != 1) rc = fail("the run failed: " + e.payload.dump());
              }
            if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          while (converter->running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          through = cpu_seconds() - t0;
        }
        std::error_code ec;
        if (!fs::exists(output, ec) && rc == 0) rc = fail("no output written");
        fs::remove(output, ec);
      }
      if (rc == 0 && direct > 0) {
        ratios.push_back(through / direct);
        direct_total += direct;
        through_total += through;
      }
    }
    if (rc == 0) {
      const auto [mean, half] = spread(ratios);
      const double n = static_cast<double>(ratios.size());
      std::printf("CPU time of converting a %d s 640x360 clip to MP4: ffmpeg directly %.3f s, through convert_start "
                  "%.3f s (means of %zu rounds)\n",
                  clip_seconds, direct_total / n, through_total / n, ratios.size());
      const bool held = mean - 1 < kTarget;
      std::printf("conversion through convert_start: %+.1f %% of ffmpeg's CPU time, +/- %.1f %% (target within %.0f %%; "
                  "%s)%s\n",
                  (mean - 1) * 100, half * 100, kTarget * 100, bench::machine_load().c_str(), held ? "" : " MISSED");
      if (half >= 0.01) std::printf("  the spread stayed above 2 %% after %zu rounds\n", ratios.size());
      if (!held) rc = 1;
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return rc;
}
