// A fresh sim on the default scenario, with the GDI objects live at the start and what the
// shell's image factories were asked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_gdi.h"
#include "platform/sim/sim_platform.h"
#include "shell/shell_core.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "test_support/temp_dir.h"

namespace dock_test {

// What a test shell of this program is set up with.
inline shell::ShellSetup shell_setup() {
  shell::ShellSetup setup;
  setup.identifier = "com.corvantix.tovask";
  setup.product_name = "Dravo OS Quillbeam";
  setup.version = "0.9.0";
  return setup;
}

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = sim::SimPlatform::create({dir.path(), std::nullopt});
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
    start = sim->live_gdi_objects();
  }
  sim::SimGdi& gdi() { return dynamic_cast<sim::SimGdi&>(sim->gdi()); }
  std::vector<base::Json> asked() {
    std::vector<base::Json> out;
    for (const auto& r : sim->journal())
      if (r.op == "shell_get_image") out.push_back(r.args);
    return out;
  }
  // A path under the sim's drive.
  std::string app_path(const std::string& rel) { return (dir.path() / rel).string(); }

  test_support::TempDir dir;
  std::unique_ptr<sim::SimPlatform> sim;
  std::size_t start = 0;
};

// A sim on the default scenario rooted beside an application-data folder; with_settings()
// adds a test shell whose shared state keeps its files there.
class AppDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = sim::SimPlatform::create({dir.path() / "sim", std::nullopt});
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
    std::filesystem::create_directories(app_dir);
  }
  void with_settings() {
    sh = std::make_unique<shell::test::TestShell>(shell_setup(), *sim);
    state::AppStateData data;
    data.dir = app_dir;
    data.files = &sim->files();
    state::register_app_state(*sh, std::move(data));
  }
  state::Config stored() { return state::app_state(*sh).lock()->config; }
  int journalled(const std::string& op) {
    int n = 0;
    for (const auto& r : sim->journal()) n += r.op == op;
    return n;
  }

  test_support::TempDir dir;
  std::filesystem::path app_dir = dir.path() / "appdata";
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::test::TestShell> sh;
};

}  // namespace dock_test
