// The island's watcher on a busy desktop of 200 application windows: the setting, the window's
// handle, the primary monitor, the cursor and button, the rules under IslaState's lock and the
// calls of what changed; every tenth tick also enumerates the windows for the cover and
// full-screen tests. Measured as the product runs it, on the 50 ms beat of its own thread side by
// side with the floor, a bare thread waking every 50 ms: target, a period's CPU time under 50 us
// above the floor's. Beside it, the ticks alone in a loop without sleeping: the mean, the median
// tick and the tick with the tests.
//   isla_bench [ticks=5000] [seconds=10]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "busy_desktop.h"
#include "island_rig.h"
#include "isla/watcher.h"
#include "watcher_beat.h"

namespace {
int fail(const std::string& why) {
  std::fprintf(stderr, "isla_bench: %s\n", why.c_str());
  return 1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
  auto scenario = sim::default_scenario_json();
  scenario["windows"] = bench::busy_desktop_windows(200);
  auto rig = bench::IslandRig::make(std::move(scenario), "isla-bench");
  if (!rig) return fail(rig.error());
  auto& sim = (*rig)->sim();
  auto& shell = (*rig)->shell();
  sim.set_cursor({700, 600}, false);

  isla::IslaOverlay island(shell, sim, (*rig)->island());
  overlay::Watcher watcher(isla::kIslaIdentity, island, shell, sim, base::real_clock());
  std::vector<double> plain, probed;
  for (int i = 1; i <= ticks; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    watcher.tick();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    (i % overlay::kProbeEvery == 1 ? probed : plain).push_back(us);
    shell.run_pending();
    if (i % 1000 == 0) shell.take_events();
  }
  double sum = 0;
  for (double v : plain) sum += v;
  for (double v : probed) sum += v;
  const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10.0;
  const auto real = bench::watcher_beat(watcher, seconds, [&] { shell.run_pending(); });
  const bool held = bench::report_beat("island watcher", real);
  std::printf("  the ticks alone, without sleeping: mean %.1f us, median %.1f us, with the cover tests %.1f us\n",
              sum / ticks, median(plain), median(probed));
  return held ? 0 : 1;
}
