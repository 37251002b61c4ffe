// spot_files over a profile of 100,000 files in the sim. The first query of a fresh index walks
// the folders (bounded by the index cap): each repetition starts from a cold index, so the walk
// is inside every timed run; the tree itself is made once. Every later query answers from the
// index. The work runs on the blocking pool, so the runs are counted and timed by the clock on the
// wall. Targets: under 150 ms for the first query, under 50 ms for each one after it.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "figures.h"
#include "platform/sim/sim_platform.h"
#include "shell/task_runtime.h"
#include "spot/file_search.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 100000;

struct Fixture {
  test_support::TempDir root;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::TaskRuntime> runtime;

  Fixture() {
    auto made = sim::SimPlatform::create({root.path(), std::nullopt});
    auto rt = shell::TaskRuntime::create();
    if (!made || !rt) std::abort();
    sim = std::move(*made);
    runtime = std::move(*rt);
    // Spread over the roots, 25 files a folder, two levels down.
    const fs::path home = *sim->files().known_folder(platform::KnownFolder::kProfile);
    const char* roots[] = {"Documents", "Downloads", "Pictures", "Music"};
    for (int i = 0; i < kFiles; ++i) {
      const fs::path dir = home / roots[i % 4] / ("project " + std::to_string(i / 400)) / ("part " + std::to_string(i / 100 % 4));
      if (i % 100 < 4) fs::create_directories(dir);
      std::ofstream(dir / ("file " + std::to_string(i) + (i % 3 ? ".txt" : ".docx")));
    }
  }
  ~Fixture() {
    (void)runtime->stop(std::chrono::seconds(5));
    runtime.reset();
    sim.reset();
  }
  // An index over the sim's profile that has not walked yet, as the launcher's is at start.
  std::unique_ptr<spot::FileIndex> cold_index() {
    return std::make_unique<spot::FileIndex>(base::real_clock(), spot::profile_walk(*sim));
  }
  base::Json search(spot::FileIndex& index, const std::string& q) {
    return spot::spot_files(index, [this](std::function<void()> work) { runtime->spawn_blocking(std::move(work)); }, q);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Fixture f;
  benchmark::RegisterBenchmark("BM_SpotFilesFirst", [&](benchmark::State& st) {
    std::unique_ptr<spot::FileIndex> index;
    for (auto _ : st) {
      st.PauseTiming();
      index = f.cold_index();  // the last run's index goes away untimed
      st.ResumeTiming();
      benchmark::DoNotOptimize(f.search(*index, "file 12"));
      if (index->walks() != 1) {
        st.SkipWithError("the first query did not walk");
        break;
      }
    }
  })->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SpotFilesIndexed", [&](benchmark::State& st) {
    auto index = f.cold_index();
    (void)index->entries();
    const char* queries[] = {"file 4", "docx", "part", "zz", "file 99999"};
    std::size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(f.search(*index, queries[i++ % 5]));
    if (index->walks() != 1) st.SkipWithError("a query after the first walked again");
  })->UseRealTime()->Unit(benchmark::kMillisecond);
  return bench::run_with_targets(argc, argv,
                                 {{"BM_SpotFilesFirst/real_time", "spot_files, first query of a cold index, 100,000 files", 150},
                                  {"BM_SpotFilesIndexed/real_time", "spot_files after the first query, 100,000 files", 50}});
}
