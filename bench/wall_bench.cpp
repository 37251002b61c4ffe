// One tick of the wallpaper monitor loop on 2 monitors with 50, 500 and 5,000 application
// windows: the power state read, the statuses compared with the stored ones and published, and
// the windows walked for the 1296 sample points of each monitor. On a still desktop a tick finds
// the desktop's change count as it was; in the second set a window moves before every tick, so
// that every tick walks the windows again, which costs at least one rectangle read a window.
// Target: under 0.5 ms at 5,000 windows, for a tick that walks them (a window moving) as well as
// for one that finds the desktop still.
#include <stdlib.h>

#include <filesystem>

#include "busy_desktop.h"
#include "figures.h"
#include "context/permissions.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/store.h"
#include "wall/monitor_loop.h"

namespace {

namespace fs = std::filesystem;
using base::Json;

struct Fixture {
  fs::path root;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::test::TestShell> shell;

  explicit Fixture(int windows) {
    std::string tmpl = (fs::temp_directory_path() / "qb-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    auto scenario = sim::default_scenario_json();
    scenario["windows"] = bench::busy_desktop_windows(windows);
    scenario["power"] = {{"battery", true}, {"charger", true}, {"percent", 80}};
    auto made = sim::SimPlatform::create({root / "sim", scenario});
    if (!made) std::abort();
    sim = std::move(*made);
    shell::ShellSetup setup;
    setup.identifier = "com.corvantix.tovask";
    setup.permissions = std::make_shared<context::PagePermissionTable>(*context::build_page_permission_table());
    shell = std::make_unique<shell::test::TestShell>(std::move(setup), *sim);
    auto data = state::load_state(root / "appdata", sim->files());
    for (const auto& m : sim->monitors().enum_display_monitors())
      data.monitors.push_back({data.monitors.size(), m.device_name, m.rect.left, m.rect.top, m.rect.width(),
                               m.rect.height(), m.scale, m.primary});
    data.config.assignments = {{"0", "builtin-aurora"}, {"1", "builtin-seda"}};
    state::register_app_state(*shell, std::move(data));
  }
  ~Fixture() {
    shell.reset();
    sim.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_MonitorTick(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  const wall::Env env{*f.shell, *f.sim};
  wall::MonitorLoopState loop{env.clock.monotonic()};
  for (auto _ : st) wall::monitor_tick(env, loop);
}
BENCHMARK(BM_MonitorTick)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The window at the bottom of the z-order is dragged back and forth by 10 px, then the tick.
void BM_MonitorTickMoving(benchmark::State& st) {
  Fixture f(static_cast<int>(st.range(0)));
  const wall::Env env{*f.shell, *f.sim};
  wall::MonitorLoopState loop{env.clock.monotonic()};
  platform::Hwnd last = 0;
  for (platform::Hwnd h : f.sim->windows().enum_windows())
    if (f.sim->windows().get_class_name(h).starts_with("App")) last = h;
  const platform::Rect at = *f.sim->windows().get_window_rect(last);
  bool there = false;
  for (auto _ : st) {
    there = !there;
    const int dx = there ? 10 : 0;
    if (!f.sim->move_window(last, {at.left + dx, at.top, at.right + dx, at.bottom})) std::abort();
    wall::monitor_tick(env, loop);
  }
}
BENCHMARK(BM_MonitorTickMoving)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_targets(argc, argv,
                                 {{"BM_MonitorTick/50", "wallpaper monitor tick, 50 windows", 0},
                                  {"BM_MonitorTick/500", "wallpaper monitor tick, 500 windows", 0},
                                  {"BM_MonitorTick/5000", "wallpaper monitor tick, 5,000 windows", 500},
                                  {"BM_MonitorTickMoving/50", "wallpaper monitor tick, a window moving, 50 windows", 0},
                                  {"BM_MonitorTickMoving/500", "wallpaper monitor tick, a window moving, 500 windows", 0},
                                  {"BM_MonitorTickMoving/5000", "wallpaper monitor tick, a window moving, 5,000 windows", 500}});
}
