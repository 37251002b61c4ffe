// spot_files over a profile of 100,000 files in the sim: the first query walks the folders
// (bounded by the index cap), every later one answers from the index. Target: under 50 ms a
// query after the first.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "figures.h"
#include "platform/sim/sim_platform.h"
#include "shell/task_runtime.h"
#include "shell/test/test_shell.h"
#include "spot/file_search.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 100000;

struct Fixture {
  test_support::TempDir root;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::TaskRuntime> runtime;
  std::unique_ptr<shell::test::TestShell> shell;

  Fixture() {
    auto made = sim::SimPlatform::create({root.path(), std::nullopt});
    auto rt = shell::TaskRuntime::create();
    if (!made || !rt) std::abort();
    sim = std::move(*made);
    runtime = std::move(*rt);
    // Spread over the roots, 100 files a folder, two levels down.
    const fs::path home = *sim->files().known_folder(platform::KnownFolder::kProfile);
    const char* roots[] = {"Documents", "Downloads", "Pictures", "Music"};
    for (int i = 0; i < kFiles; ++i) {
      const fs::path dir = home / roots[i % 4] / ("project " + std::to_string(i / 400)) / ("part " + std::to_string(i / 100 % 4));
      if (i % 100 < 4) fs::create_directories(dir);
      std::ofstream(dir / ("file " + std::to_string(i) + (i % 3 ? ".txt" : ".docx")));
    }
    shell::ShellSetup setup;
    setup.identifier = "com.corvantix.tovask";
    setup.version = "0.9.0";
    shell = std::make_unique<shell::test::TestShell>(std::move(setup), *sim);
  }
  ~Fixture() {
    (void)runtime->stop(std::chrono::seconds(5));
    runtime.reset();
    shell.reset();
    sim.reset();
  }
  base::Json search(const std::string& q) {
    auto index = spot::file_index(*shell, *sim);
    return spot::spot_files(*index, [this](std::function<void()> work) { runtime->spawn_blocking(std::move(work)); }, q);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Fixture f;
  benchmark::RegisterBenchmark("BM_SpotFilesFirst", [&](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(f.search("file 12"));
  })->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SpotFilesIndexed", [&](benchmark::State& st) {
    const char* queries[] = {"file 4", "docx", "part", "zz", "file 99999"};
    std::size_t i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(f.search(queries[i++ % 5]));
  })->Unit(benchmark::kMillisecond);
  return bench::run_with_targets(argc, argv, {{"BM_SpotFilesIndexed", "spot_files after the first query, 100,000 files", 50}});
}
