// The widget click watcher's idle cost as the product runs it: polled on the watchers' thread
// every 50 ms beat (widgets placed, the cursor resting on the desktop away from them, the button
// up), side by side with the floor, a bare thread that only wakes every 50 ms. Target: the poll
// under 0.1 % of one core above the floor. Beside it, the share while the cursor rests over a
// widget (polls every 40 ms between the beats), and one poll's own cost.
//   widgets_idle [seconds=10]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/pulse.h"
#include "platform/sim/sim_platform.h"
#include "side_by_side.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/store.h"
#include "test_support/temp_dir.h"
#include "widgets/click_watcher.h"
#include "widgets/widget_zones.h"

namespace {

constexpr std::chrono::milliseconds kBeat{50};

double process_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
  test_support::TempDir root;
  auto sim = sim::SimPlatform::create({root.path() / "sim", std::nullopt});
  if (!sim) return std::fprintf(stderr, "widgets_idle: %s\n", sim.error().c_str()), 1;
  shell::ShellSetup setup;
  setup.identifier = "com.corvantix.tovask";
  shell::test::TestShell shell(std::move(setup), **sim);
  auto data = state::load_state(root.path() / "appdata", (*sim)->files());
  data.config.widget_layout = {state::WidgetItem{.id = "a", .kind = "clock", .size = "s"},
                               state::WidgetItem{.id = "b", .kind = "music", .size = "m"}};
  state::register_app_state(shell, std::move(data));
  widgets::widgets_hit(shell, {{"clock", 1500, 64, 170, 170}, {"music", 1500, 250, 356, 170}});
  (*sim)->set_cursor({300, 700}, false);

  // One poll's own cost, apart from the thread's wake-ups.
  widgets::ClickWatcher direct({shell, **sim, [] {}}, base::real_clock());
  constexpr int kPolls = 2000;
  const double poll0 = process_cpu_seconds();
  for (int i = 0; i < kPolls; ++i) direct.poll();
  const double poll_us = (process_cpu_seconds() - poll0) / kPolls * 1e6;

  auto watching = [&](std::stop_token stop) {
    widgets::ClickWatcher clicks({shell, **sim, [] {}}, base::real_clock());
    base::PulseJob job{1, [&] { return widgets::click_pace(clicks.poll()); }};
    base::run_pulse({&job, 1}, kBeat, base::real_clock(), stop);
  };
  const auto away = bench::side_by_side(seconds, kBeat, watching);
  (*sim)->set_cursor({1580, 150}, false);  // over the clock
  const auto over = bench::side_by_side(seconds, kBeat, watching);
  const double cost = away.work_pct - away.floor_pct;
  std::printf("widget click watcher, idle on the 50 ms beat: %.3f %% of one core above the floor (target < 0.1 %%; "
              "%.3f %% against a bare thread waking every 50 ms at %.3f %%, over %.0f s; load %s)%s\n",
              cost, away.work_pct, away.floor_pct, away.seconds, away.load.c_str(), cost < 0.1 ? "" : " MISSED");
  std::printf("  the cursor resting over a widget, polled every 40 ms too: %.3f %% against the floor's %.3f %% (load %s); "
              "one poll %.2f us\n",
              over.work_pct, over.floor_pct, over.load.c_str(), poll_us);
  return cost < 0.1 ? 0 : 1;
}
