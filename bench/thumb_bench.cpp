// The thumbnail of a 1080p video without a shell thumbnail: the frame at 1.5 s decoded, scaled
// to 640 x 360 and written as a JPEG. The video is made once, before the timed runs, and the
// FFmpeg libraries are loaded by a first thumbnail outside them. Target: under 100 ms.
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>

#include "figures.h"
#include "platform/sim/sim_platform.h"
#include "wall/thumbnail_render.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path root;
  fs::path video;
  std::unique_ptr<sim::SimPlatform> sim;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "qb-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    video = root / "hd.mp4";
    // Four seconds at 30 frames a second, a key frame every second, as a camera would make.
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                            "testsrc2=size=1920x1080:rate=30:duration=4 -c:v libx264 -preset veryfast -g 30 "
                            "-pix_fmt yuv420p " + video.string() + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) std::abort();
    auto made = sim::SimPlatform::create({root / "sim", std::nullopt});
    if (!made) std::abort();
    sim = std::move(*made);
  }
  ~Fixture() {
    sim.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Pages the process was given since it started: each a fault and a page cleared by the system.
long minor_faults() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

}  // namespace

int main(int argc, char** argv) {
  Fixture f;
  const fs::path out = f.root / "thumb.jpg";
  if (auto first = wall::render_thumbnail(*f.sim, f.video.string(), out); !first) {
    std::fprintf(stderr, "thumb_bench: %s\n", first.error().c_str());
    return 1;
  }
  benchmark::RegisterBenchmark("BM_VideoThumbnail1080p", [&](benchmark::State& st) {
    const long faults = minor_faults();
    for (auto _ : st)
      if (!wall::render_thumbnail(*f.sim, f.video.string(), out)) st.SkipWithError("no thumbnail");
    st.counters["page_faults"] = benchmark::Counter(static_cast<double>(minor_faults() - faults),
                                                    benchmark::Counter::kAvgIterations);
  })->Unit(benchmark::kMillisecond);
  return bench::run_with_targets(argc, argv, {{"BM_VideoThumbnail1080p", "1080p thumbnail", 100}});
}
