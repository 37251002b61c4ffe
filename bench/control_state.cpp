// control_state on a busy sim: four sound outputs, thirty networks in range with one of them
// joined, and ten paired Bluetooth devices; each snapshot read on the device workers and written
// as the page's JSON text, without the brightness (which starts PowerShell only when the panel
// opens). Target: under 2 ms.
#include <cstdlib>

#include "control/control_state.h"
#include "figures.h"
#include "platform/sim/control.h"
#include "platform/sim/sim_audio.h"
#include "platform/sim/sim_bluetooth.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/store.h"
#include "test_support/temp_dir.h"

namespace {

struct Fixture {
  test_support::TempDir root;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::test::TestShell> shell;

  Fixture() {
    auto made = sim::SimPlatform::create({root.path() / "sim", std::nullopt});
    if (!made) std::abort();
    sim = std::move(*made);
    shell::ShellSetup setup;
    setup.identifier = "com.corvantix.tovask";
    shell = std::make_unique<shell::test::TestShell>(setup, *sim);
    state::register_app_state(*shell, state::load_state(root.path() / "appdata", sim->files()));
    for (const char* name : {"HDMI (NVIDIA High Definition Audio)", "Auriculares (WH-1000XM4)"})
      if (!sim->sound().add_endpoint(name, std::nullopt)) std::abort();
    for (int i = 0; i < 10; ++i)
      if (!sim->bluetooth().pair("Device " + std::to_string(i), i % 2 == 1)) std::abort();
    base::Json networks = base::Json::array();
    networks.push_back({{"ssid", "Home 5G"}, {"signal", 86}, {"password", "lemon-tree-42"}});
    for (int i = 1; i < 30; ++i) networks.push_back({{"ssid", "Network " + std::to_string(i)}, {"signal", 90 - 3 * i}});
    if (!sim::apply_control(*sim, "wifi_networks", {{"networks", networks}})) std::abort();
    if (!sim::apply_control(*sim, "wifi_join", {{"name", "Home 5G"}})) std::abort();
  }
};

}  // namespace

int main(int argc, char** argv) {
  Fixture f;
  benchmark::RegisterBenchmark("BM_ControlState", [&](benchmark::State& st) {
    for (auto _ : st) {
      auto text = base::to_json(control::control_state_json(control::read_control_state(*f.shell, *f.sim, false)));
      benchmark::DoNotOptimize(text);
    }
  })->Unit(benchmark::kMicrosecond);
  return bench::run_with_targets(argc, argv, {{"BM_ControlState", "control_state, 4 outputs, 30 networks, 10 devices", 2000}});
}
