// sys_stats with the process lists on a sim computer running 300 processes besides this one;
// the machine figures are this machine's own. Target: under 5 ms a call.
#include <cstdio>

#include "figures.h"
#include "platform/sim/sim_platform.h"
#include "test_support/temp_dir.h"
#include "widgets/sys_stats.h"

namespace {

constexpr int kProcesses = 300;

// Figures vary by index so that the lists have something to rank, and names repeat after 120, so
// several pids share one. For i = 130: pid 10520, app10.exe, CPU 4810 % 100 / 10 = 1.0, memory 31
// * 20,000,000 = 620,000,000.
base::Json busy_scenario() {
  base::Json s = sim::default_scenario_json();
  for (int i = 0; i < kProcesses; ++i)
    s["processes"].push_back({{"pid", 10000 + 4 * i},
                              {"exe", "app" + std::to_string(i % 120) + ".exe"},
                              {"cpu", (i * 37) % 100 / 10.0},
                              {"memory", (i % 50 + 1) * 20'000'000}});
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // Declared before the simulator, so it is destroyed after it.
  test_support::TempDir root;
  auto sim = sim::SimPlatform::create({root.path(), busy_scenario()});
  if (!sim) {
    std::fprintf(stderr, "widgets_bench: %s\n", sim.error().c_str());
    return 1;
  }
  // Both benchmarks capture this one object by reference and run inside run_with_targets, so it
  // must stay alive until that call returns.
  widgets::StatsState stats((*sim)->system_info(), base::real_clock());
  benchmark::RegisterBenchmark("BM_SysStatsProcs", [&](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(stats.sample(true));
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SysStats", [&](benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(stats.sample(false));
  })->Unit(benchmark::kMillisecond);
  return bench::run_with_targets(argc, argv,
                                 {{"BM_SysStatsProcs", "sys_stats with processes, 300 sim processes", 5},
                                  {"BM_SysStats", "sys_stats without processes", 0}});
}
