// The widget click watcher's idle cost: this process's CPU time over a quiet stretch without the
// watcher, then over as long a stretch with it polling every 40 ms (widgets placed, the cursor
// resting on the desktop, the button up), side by side; the difference is the watcher's share of
// one core. Target: under 0.1 %. Beside it, the machine's floor: the cost of a thread that only
// wakes every 40 ms, and the watcher's own cost of one poll.
//   widgets_idle [seconds=10]
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/thread.h"
#include "machine_load.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/store.h"
#include "test_support/temp_dir.h"
#include "widgets/click_watcher.h"
#include "widgets/widget_zones.h"

namespace {

double process_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The share of one core, in %, that the process used over `seconds` of waiting.
double share_over(double seconds) {
  const double cpu0 = process_cpu_seconds();
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return 100 * (process_cpu_seconds() - cpu0) / wall;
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

  const double without = share_over(seconds);
  auto thread = base::Thread::start("widget-clicks", [&](std::stop_token stop) {
    widgets::widget_click_watcher({shell, **sim, [] {}}, base::real_clock(), stop);
  });
  if (!thread) return std::fprintf(stderr, "widgets_idle: %s\n", thread.error().c_str()), 1;
  const double with = share_over(seconds);
  thread->request_stop();
  thread->join();

  auto bare = base::Thread::start("sleeper", [&](std::stop_token stop) {
    while (base::real_clock().sleep_for(widgets::kClickPoll, stop)) {
    }
  });
  const double sleeping = share_over(seconds);
  bare->request_stop();
  bare->join();
  const double cost = std::max(0.0, with - without);
  std::printf("widget click watcher, idle: %.3f %% of one core (target < 0.1 %%; without %.3f %%, with %.3f %%, over %.0f s "
              "each; %s)%s\n",
              cost, without, with, seconds, bench::machine_load().c_str(), cost < 0.1 ? "" : " MISSED");
  std::printf("  this machine's floor, a thread that only wakes every 40 ms: %.3f %%; the watcher above it: %.3f %%; one poll %.2f us\n",
              std::max(0.0, sleeping - without), std::max(0.0, with - sleeping), poll_us);
  return cost < 0.1 ? 0 : 1;
}
