// The computer of the island's benchmarks: the sim on a fresh temporary drive, the test shell with
// the shared state and the island's record, and the island window made. The drive goes with it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/clock.h"
#include "context/permissions.h"
#include "isla/isla_state.h"
#include "isla/window.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/store.h"

namespace bench {

class IslandRig {
 public:
  // `name` names the temporary folder.
  static base::Result<std::unique_ptr<IslandRig>> make(base::Json scenario, const std::string& name) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / ("qb-" + name + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) return base::err("no temporary folder");
    std::unique_ptr<IslandRig> rig(new IslandRig(tmpl));
    auto sim = sim::SimPlatform::create({rig->root_ / "sim", std::move(scenario)});
    if (!sim) return base::err(sim.error());
    rig->sim_ = std::move(*sim);
    shell::ShellSetup setup;
    setup.identifier = "com.corvantix.tovask";
    setup.permissions = std::make_shared<context::PagePermissionTable>(*context::build_page_permission_table());
    rig->shell_ = std::make_unique<shell::test::TestShell>(std::move(setup), *rig->sim_);
    state::register_app_state(*rig->shell_, state::load_state(rig->root_ / "appdata", rig->sim_->files()));
    rig->island_ = isla::register_isla_state(*rig->shell_, base::real_clock());
    QB_TRY_OK(isla::create_isla_window(*rig->shell_, *rig->sim_));
    return rig;
  }
  ~IslandRig() {
    island_.reset();
    shell_.reset();
    sim_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  sim::SimPlatform& sim() { return *sim_; }
  shell::test::TestShell& shell() { return *shell_; }
  isla::IslaState& island() { return *island_; }

 private:
  explicit IslandRig(std::filesystem::path root) : root_(std::move(root)) {}
  std::filesystem::path root_;
  std::unique_ptr<sim::SimPlatform> sim_;
  std::unique_ptr<shell::test::TestShell> shell_;
  std::shared_ptr<isla::IslaState> island_;
};

}  // namespace bench
