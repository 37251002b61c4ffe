// What a conversion run adds to FFmpeg's own work: the same generated clip converted to MP4 by
// running FFmpeg's command directly and through convert_start (duration probe, progress stream,
// error-stream thread, events), several times each, alternating. Prints both medians and their
// ratio. Target: the run within 5 % of the direct command.
//   convert_bench [runs=5] [seconds=10]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "context/permissions.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "wall/convert_ffmpeg.h"
#include "wall/convert_run.h"
#include "wall/ffmpeg_find.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int fail(const std::string& why) {
  std::fprintf(stderr, "convert_bench: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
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
    std::vector<double> direct, through;
    for (int i = 0; i < runs && rc == 0; ++i) {
      for (int pass = 0; pass < 2; ++pass) {
        const bool run_direct = (pass == 0) == (i % 2 == 0);
        const auto t0 = Clock::now();
        if (run_direct) {
          platform::RunRequest req;
          req.argv = wall::ffmpeg_convert_argv(*ffmpeg, input, *wall::ffmpeg_format("mp4"), output);
          auto r = sim->processes().run(req);
          if (!r || r->exit_code != 0) rc = fail("the direct command failed");
          direct.push_back(seconds_since(t0));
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
            if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          through.push_back(seconds_since(t0));
          while (converter->running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::error_code ec;
        if (!fs::exists(output, ec) && rc == 0) rc = fail("no output written");
        fs::remove(output, ec);
      }
    }
    if (rc == 0) {
      const double d = median(direct), t = median(through);
      std::printf("conversion of a %d s 640x360 clip to MP4, %d runs each\n", clip_seconds, runs);
      std::printf("  ffmpeg directly:      median %.3f s\n", d);
      std::printf("  through convert_start: median %.3f s\n", t);
      std::printf("  ratio %.3f (%+.1f %%; target within 5 %%)\n", t / d, (t / d - 1) * 100);
    }
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return rc;
}
