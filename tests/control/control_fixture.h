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
#include "test_support/temp_dir.h"

namespace control_test {

using base::Json;

inline shell::ShellSetup shell_setup() {
  shell::ShellSetup setup;
  setup.identifier = "com.corvantix.tovask";
  setup.product_name = "Dravo OS Quillbeam";
  setup.version = "0.9.0";
  return setup;
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state::set_ui_lang(state::UiLang::kEnglish);
    auto made = sim::SimPlatform::create({root.path() / "sim", sim::default_scenario_json()});
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
    sh = std::make_unique<shell::test::TestShell>(shell_setup(), *sim);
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
    std::vector<Json> out;
    for (const auto& e : sh->events())
      if (e.event == event) {
        EXPECT_EQ(e.label, label) << event;
        out.push_back(e.payload);
      }
    return out;
  }

  platform::Hwnd app_window(const std::string& class_name) {
    const Json snap = sim->snapshot();
    for (const auto& w : snap["windows"])
      if (w["class"] == class_name && w["role"] == "app") return sim::hwnd_from_json(w["hwnd"]).value();
    ADD_FAILURE() << "no window of class " << class_name;
    return 0;
  }

  test_support::TempDir root;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::test::TestShell> sh;
  std::shared_ptr<state::AppState> app;
};

}  // namespace control_test
