// One tick of the wallpaper monitor loop with 2 monitors and 200 application windows: the
// windows enumerated once, 1296 sample points per monitor, the power state read, the statuses
// compared with the stored ones and published. Target: under 0.5 ms.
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

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "qb-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    auto scenario = sim::default_scenario_json();
    scenario["windows"] = bench::busy_desktop_windows(200);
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
  Fixture f;
  const wall::Env env{*f.shell, *f.sim};
  wall::MonitorLoopState loop{env.clock.monotonic()};
  for (auto _ : st) wall::monitor_tick(env, loop);
}
BENCHMARK(BM_MonitorTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_targets(argc, argv, {{"BM_MonitorTick", "wallpaper monitor tick", 500}});
}
