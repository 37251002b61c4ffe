// The thumbnail of a 1080p video without a shell thumbnail: the frame at 1.5 s decoded, scaled
// to 640 x 360 and written as a JPEG. Target: under 150 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "wall/thumbnail_render.h"
#include "platform/sim/sim_platform.h"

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

void BM_VideoThumbnail1080p(benchmark::State& st) {
  Fixture f;
  const fs::path out = f.root / "thumb.jpg";
  for (auto _ : st)
    if (!wall::render_thumbnail(*f.sim, f.video.string(), out)) st.SkipWithError("no thumbnail");
}
BENCHMARK(BM_VideoThumbnail1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
