// One tick of the island's watcher on a busy desktop of 200 application windows: the setting,
// the window's handle, the primary monitor, the cursor and button, the rules under IslaState's
// lock and the calls of what changed; every tenth tick also enumerates the windows for the cover
// and full-screen tests. Prints the mean tick and the tick with the tests. Target: under 50 us.
//   isla_bench [ticks=5000]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "busy_desktop.h"
#include "context/permissions.h"
#include "isla/watcher.h"
#include "isla/window.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/store.h"

namespace {
namespace fs = std::filesystem;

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
  std::string tmpl = (fs::temp_directory_path() / "qb-isla-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return fail("no temporary folder");
  const fs::path root = tmpl;
  int rc = 0;
  {
    auto scenario = sim::default_scenario_json();
    scenario["windows"] = bench::busy_desktop_windows(200);
    auto sim = sim::SimPlatform::create({root / "sim", scenario});
    if (!sim) return fail(sim.error());
    shell::ShellSetup setup;
    setup.identifier = "com.corvantix.tovask";
    setup.permissions = std::make_shared<context::PagePermissionTable>(*context::build_page_permission_table());
    shell::test::TestShell shell(std::move(setup), **sim);
    state::register_app_state(shell, state::load_state(root / "appdata", (*sim)->files()));
    auto island_state = isla::register_isla_state(shell, base::real_clock());
    if (auto st = isla::create_isla_window(shell, **sim); !st) return fail(st.error());
    (*sim)->set_cursor({700, 600}, false);

    isla::IslaOverlay island(shell, **sim, *island_state);
    overlay::Watcher watcher(isla::kIslaIdentity, island, shell, **sim, base::real_clock());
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
    std::printf("island watcher tick, 200 windows: mean %.1f us, median %.1f us, with the cover tests %.1f us (target: under 50 us)\n",
                sum / ticks, median(plain), median(probed));
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return rc;
}
