// The default sim with a test shell and the shared state (the control centre switched on), and
// helpers for the control window's events and the sim's application windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/control.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/lang.h"
#include "state/store.h"
#include "dock/sim_fixture.h"
#include "test_support/sim_scene.h"
#include "test_support/temp_dir.h"

namespace control_test {

using base::Json;

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state::set_ui_lang(state::UiLang::kEnglish);
    auto made = sim::SimPlatform::create({root.path() / "sim", sim::default_scenario_json()});
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
    sh = std::make_unique<shell::test::TestShell>(dock_test::shell_setup(), *sim);
    std::filesystem::create_directories(dir());
    auto data = state::load_state(dir(), sim->files());
    data.config.control_center = true;
    app = state::register_app_state(*sh, std::move(data));
  }
  void TearDown() override { state::set_ui_lang(state::UiLang::kEnglish); }

  std::filesystem::path dir() const { return root.path() / "appdata"; }

  void control(const std::string& op, const Json& args) {
    auto r = sim::apply_control(*sim, op, args);
    ASSERT_TRUE(r.ok()) << op << ": " << r.error();
  }

  // The payloads of the events of this name, in order.
  std::vector<Json> payloads(const std::string& event, const std::string& label = "control") {
    return test_support::event_payloads(*sh, event, label);
  }
  platform::Hwnd app_window(const std::string& class_name) { return test_support::app_window_of(*sim, class_name); }

  test_support::TempDir root;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::test::TestShell> sh;
  std::shared_ptr<state::AppState> app;
};

}  // namespace control_test
