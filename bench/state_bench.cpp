// save_state with a library of the user's items: both files built and written atomically, with
// 500 items (a large library) and 50,000 (far beyond any real one, to show the cost grows
// linearly). Target: under 20 ms for both.
#include <stdlib.h>

#include <filesystem>

#include "figures.h"
#include "platform/sim/sim_platform.h"
#include "state/secrets.h"
#include "state/settings_json.h"
#include "state/store.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path root;
  std::unique_ptr<sim::SimPlatform> sim;
  state::AppStateData data;

  explicit Fixture(int items) {
    std::string tmpl = (fs::temp_directory_path() / "qb-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    auto made = sim::SimPlatform::create({root / "sim", std::nullopt});
    if (!made) std::abort();
    sim = std::move(*made);
    data = state::load_state(root / "appdata", sim->files());
    for (int i = 0; i < items; ++i) {
      const std::string id = "w" + std::to_string(100000 + i);
      data.library.push_back({id, "Wallpaper " + std::to_string(i), i % 3 ? "video" : "image",
                              (root / "appdata" / "library" / (id + ".mp4")).string(),
                              (root / "appdata" / "library" / "thumbs" / (id + ".jpg")).string(), false,
                              1767225600u + static_cast<unsigned>(i), std::nullopt, 1u << 24});
    }
    data.config.ai_key = "sk-bench-0123456789";
    data.config.favorites = {"w100001", "w100002"};
    data.config.assignments = {{"0", "w100003"}, {"1", "builtin-seda"}};
    data.config.widget_layout.push_back(
        {"r", "revenue", 0.7, 0.1, "m", std::nullopt, std::nullopt, base::Json{{"key", "wk-bench"}}, {}});
  }
  ~Fixture() {
    sim.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_SaveState(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  state::save_state(f.data);  // the keys are protected once, as after the first save of a run
  bool flip = false;
  for (auto _ : st) {
    f.data.config.sound = (flip = !flip);
    state::save_state(f.data);
  }
  st.counters["library_bytes"] = static_cast<double>(fs::file_size(f.root / "appdata" / "library.json"));
}
BENCHMARK(BM_SaveState)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same texts without the disk, to tell building from writing.
void BM_BuildTexts(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  (void)state::seal_secrets(f.data.config, f.sim->files());
  for (auto _ : st) {
    auto lib = state::serialize_library(f.data.library);
    auto cfg = state::serialize_settings_pretty(f.data.config, f.sim->files());
    benchmark::DoNotOptimize(lib);
    benchmark::DoNotOptimize(cfg);
  }
}
BENCHMARK(BM_BuildTexts)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_targets(argc, argv,
                                 {{"BM_SaveState/500", "save_state, 500 items", 20},
                                  {"BM_SaveState/50000", "save_state, 50,000 items", 20}});
}
