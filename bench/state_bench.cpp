// save_state with a library of the user's items, 500 (a large library) and 50,000 (far beyond any
// real one, to show the cost grows linearly): after a change of one item, when both files are
// built and written atomically, and after a change of the settings alone, when library.json is
// left as it is. Beside them, the bare write of library.json: what the disk itself takes.
// Targets: under 20 ms; a save of 50,000 items that rewrites library.json within 1.3x the bare
// write of the same file, run side by side with it (the repetitions interleaved).
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "base/file.h"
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

// Each save after a change of one item: library.json is written again.
void BM_SaveState(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  state::save_state(f.data);  // the keys are protected once, as after the first save of a run
  const std::size_t first = f.data.library.size() - static_cast<std::size_t>(st.range(0));
  std::size_t next = 0;
  bool flip = false;
  for (auto _ : st) {
    f.data.config.sound = (flip = !flip);
    f.data.library[first + next++ % static_cast<std::size_t>(st.range(0))].added += 1;
    state::save_state(f.data);
  }
  st.counters["library_bytes"] = static_cast<double>(fs::file_size(f.root / "appdata" / "library.json"));
}
BENCHMARK(BM_SaveState)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

// Each save after a change of the settings alone: library.json stays as it is.
void BM_SaveSettings(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  state::save_state(f.data);
  bool flip = false;
  for (auto _ : st) {
    f.data.config.sound = (flip = !flip);
    state::save_state(f.data);
  }
}
BENCHMARK(BM_SaveSettings)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

// library.json's text written through a temporary file, flushed and renamed, without building
// it: what the disk takes, the floor of a save that changed the library.
void BM_WriteLibraryText(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  const std::string text = state::serialize_library(f.data.library);
  for (auto _ : st)
    if (!base::write_file_atomic(f.root / "appdata" / "library.json", text)) st.SkipWithError("write failed");
}
BENCHMARK(BM_WriteLibraryText)->Arg(50000)->Unit(benchmark::kMillisecond);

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
  // The repetitions of the save and of its floor take turns, so that a change of load falls on both.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);  // a later flag of the caller's still wins
  return bench::run_with_targets(static_cast<int>(args.size()), args.data(),
                                 {{"BM_SaveState/500", "save_state, 500 items, one item changed", 20},
                                  {"BM_SaveState/50000", "save_state, 50,000 items, one item changed", 1.3,
                                   "BM_WriteLibraryText/50000"},
                                  {"BM_SaveSettings/500", "save_state, 500 items, settings changed", 20},
                                  {"BM_SaveSettings/50000", "save_state, 50,000 items, settings changed", 20},
                                  {"BM_WriteLibraryText/50000", "library.json of 50,000 items written alone, the disk's floor", 0}});
}
