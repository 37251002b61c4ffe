// dock_icon for 50 applications of the sim, each drawn as a tile: cold (an empty cache, so each
// icon is extracted on its own thread, shaped and encoded) and warm (every answer from the
// cache). Targets: cold under 2 s for the 50 (40 ms an icon); warm under 0.1 ms an icon.
// The dock's watcher on a busy desktop of 200 application windows, all its kinds of ticks (the
// cover tests and the state every tenth, built again once its stamp changed) as the product runs
// them: on the 50 ms beat of its own thread, side by side with the floor, a bare thread waking
// every 50 ms. Target: a period's CPU time under 50 us above the floor's. Beside it, the mean
// tick alone in a loop without sleeping.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "busy_desktop.h"
#include "dock/dock_icon.h"
#include "dock/dock_shared.h"
#include "dock/dock_state.h"
#include "dock/dock_watch.h"
#include "figures.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/scenario.h"
#include "shell/task_runtime.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/store.h"
#include "watcher_beat.h"

namespace {

namespace fs = std::filesystem;
constexpr int kApps = 50;

struct Fixture {
  fs::path root;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::TaskRuntime> runtime;
  std::vector<std::string> keys;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "qb-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    base::Json scenario = sim::default_scenario_json();
    for (int i = 0; i < kApps; ++i) {
      const std::string exe = "app" + std::to_string(i) + ".exe";
      scenario["processes"].push_back({{"pid", 20000 + 4 * i}, {"exe", exe}, {"path", "Program Files/Apps/" + exe}});
      keys.push_back((root / "Program Files/Apps" / exe).string());
    }
    auto made = sim::SimPlatform::create({root, scenario});
    auto rt = shell::TaskRuntime::create();
    if (!made || !rt) std::abort();
    sim = std::move(*made);
    runtime = std::move(*rt);
  }
  ~Fixture() {
    (void)runtime->stop(std::chrono::seconds(5));
    runtime.reset();
    sim.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::unique_ptr<shell::test::TestShell> new_shell() {
    shell::ShellSetup setup;
    setup.identifier = "com.corvantix.tovask";
    setup.version = "0.9.0";
    return std::make_unique<shell::test::TestShell>(std::move(setup), *sim);
  }
  dock::IconEnv env(shell::Shell& sh) {
    return {sh, *sim, base::real_clock(), [this](std::function<void()> work) { runtime->spawn_blocking(std::move(work)); }};
  }
};

// The dock on, its window along the primary monitor's bottom edge with the page's rectangle
// reported, and its watcher on the real clock over 200 windows.
struct WatchFixture {
  fs::path root;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::test::TestShell> shell;
  std::unique_ptr<dock::DockOverlay> overlay;
  std::unique_ptr<overlay::Watcher> watcher;

  WatchFixture() {
    std::string tmpl = (fs::temp_directory_path() / "qb-dock-watch-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    base::Json scenario = sim::default_scenario_json();
    scenario["windows"] = bench::busy_desktop_windows(200);
    auto made = sim::SimPlatform::create({root / "sim", scenario});
    if (!made) std::abort();
    sim = std::move(*made);
    shell::ShellSetup setup;
    setup.identifier = "com.corvantix.tovask";
    shell = std::make_unique<shell::test::TestShell>(std::move(setup), *sim);
    auto data = state::load_state(root / "appdata", sim->files());
    data.config.dock = true;
    state::register_app_state(*shell, std::move(data));
    if (!shell->create_window({.label = "dock", .page = "dock.html", .width = 1920, .height = 380, .x = 0, .y = 700,
                               .transparent = true, .decorations = false, .always_on_top = true, .focused = false}))
      std::abort();
    dock::dock_shared(*shell)->store_placement({0, 700, 1920, 380, 1.0, "bottom"});
    dock::dock_shared(*shell)->set_hit_rect({660, 300, 600, 70});
    sim->set_cursor({700, 600}, false);
    overlay = std::make_unique<dock::DockOverlay>(
        *shell, *sim, [this] { return dock::build_dock_state(*shell, *sim); },
        [this] { return dock::dock_stamp(*shell, *sim); });
    watcher = std::make_unique<overlay::Watcher>(dock::kDockIdentity, *overlay, *shell, *sim, base::real_clock(),
                                                 dock::kDockSchedule);
  }
  ~WatchFixture() {
    watcher.reset();
    overlay.reset();
    shell.reset();
    sim.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Fixture f;
  benchmark::RegisterBenchmark("BM_DockIconCold50", [&](benchmark::State& st) {
    for (auto _ : st) {
      st.PauseTiming();
      auto sh = f.new_shell();
      st.ResumeTiming();
      for (const auto& key : f.keys)
        if (!dock::dock_icon(f.env(*sh), key, true)) st.SkipWithError("no icon");
    }
  })->Unit(benchmark::kMillisecond);
  auto warm_shell = f.new_shell();
  benchmark::RegisterBenchmark("BM_DockIconWarm", [&](benchmark::State& st) {
    for (const auto& key : f.keys)
      if (!dock::dock_icon(f.env(*warm_shell), key, true)) st.SkipWithError("no icon");
    std::size_t i = 0;
    for (auto _ : st) {
      auto url = dock::dock_icon(f.env(*warm_shell), f.keys[i++ % f.keys.size()], true);
      benchmark::DoNotOptimize(url);
    }
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_DockWatchTick", [](benchmark::State& st) {
    WatchFixture w;
    std::uint64_t n = 0;
    for (auto _ : st) {
      w.watcher->tick();
      w.shell->run_pending();
      if (++n % 1000 == 0) w.shell->take_events();
    }
  })->Unit(benchmark::kMicrosecond);
  int rc = bench::run_with_targets(argc, argv,
                                   {{"BM_DockIconCold50", "dock_icon cold, 50 applications", 2000},
                                    {"BM_DockIconWarm", "dock_icon warm, one icon", 100},
                                    {"BM_DockWatchTick", "dock watcher tick alone, without sleeping, 200 windows", 0}});
  WatchFixture w;
  std::uint64_t n = 0;
  const auto real = bench::watcher_beat(*w.watcher, 10, [&] {
    w.shell->run_pending();
    if (++n % 1000 == 0) w.shell->take_events();
  });
  if (!bench::report_beat("dock watcher", real)) rc = 1;
  return rc;
}
