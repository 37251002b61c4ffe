// One tick of the wallpaper monitor loop with 2 monitors and 200 application windows: the
// windows enumerated once, 1296 sample points per monitor, the power state read, the statuses
// compared with the stored ones and published. Target: under 0.5 ms.
#include <stdlib.h>

#include <filesystem>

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
    Json windows = Json::array();
    for (int i = 0; i < 200; ++i) {
      // Scattered over both monitors, some minimised, cloaked or faded, as a busy desktop is.
      const int x = (i * 173) % 3400, y = (i * 89) % 900;
      Json w{{"class", "App" + std::to_string(i % 17)}, {"exe", "app" + std::to_string(i % 23) + ".exe"},
             {"title", "Window " + std::to_string(i)},
             {"rect", {{"x", x}, {"y", y}, {"width", 300 + (i * 37) % 500}, {"height", 200 + (i * 53) % 400}}}};
      if (i % 11 == 0) w["minimized"] = true;
      if (i % 13 == 0) w["cloaked"] = true;
      if (i % 7 == 0) w["alpha"] = 200;
      windows.push_back(w);
    }
    scenario["windows"] = windows;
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
