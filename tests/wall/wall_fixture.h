// A simulated desktop, a test shell with the real command table, and the shared state set up as
// start-up does it (settings and library from a temporary application-data folder, the sim's
// monitors), for the wallpaper tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/commands/dispatcher.h"
#include "shell/task_runtime.h"
#include "context/permissions.h"
#include "platform/app_data.h"
#include "platform/sim/control.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/lang.h"
#include "state/store.h"
#include "test_support/temp_dir.h"
#include "wall/env.h"

namespace wall_test {

using base::Json;

// Creates the file with these bytes, and its folders.
inline void write(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

inline Json scenario_with(const Json& patch) {
  auto j = sim::default_scenario_json();
  for (const auto& [k, v] : patch.items()) j[k] = v;
  return j;
}

class WallTest : public ::testing::Test {
 protected:
  void SetUp() override { state::set_ui_lang(state::UiLang::kEnglish); }

  // Builds everything; `patch` replaces keys of the default scenario (two 1920 x 1080 monitors).
  void start(const Json& patch = Json::object(), const std::string& config_json = "") {
    auto made = sim::SimPlatform::create({root_.path() / "sim", scenario_with(patch)});
    ASSERT_TRUE(made.ok()) << made.error();
    sim_ = std::move(*made);
    shell::ShellSetup setup;
    setup.identifier = "com.corvantix.tovask";
    setup.product_name = "Dravo OS Quillbeam";
    setup.version = "0.9.0";
    setup.permissions = std::make_shared<context::PagePermissionTable>(*context::build_page_permission_table());
    if (app_data_in_profile_) {
      auto roaming = platform::app_data_folder(sim_->files(), setup.identifier);
      ASSERT_TRUE(roaming.ok()) << roaming.error();
      app_dir_ = *roaming;
    }
    sh_ = std::make_unique<shell::test::TestShell>(std::move(setup), *sim_);
    sh_->set_command_handler([this](shell::Invocation& call, shell::Reply& reply) {
      return dispatcher_.dispatch(app::commands::Context{*sh_, *sim_, *runtime_, call.label}, call, reply);
    });
    std::filesystem::create_directories(dir());
    if (!config_json.empty()) std::ofstream(dir() / "config.json") << config_json;
    auto data = state::load_state(dir(), sim_->files());
    for (const auto& m : sim_->monitors().enum_display_monitors()) {
      state::MonitorInfo info;
      info.index = data.monitors.size();
      info.name = m.device_name;
      info.x = m.rect.left;
      info.y = m.rect.top;
      info.w = m.rect.width();
      info.h = m.rect.height();
      info.scale = m.scale;
      info.primary = m.primary;
      data.monitors.push_back(info);
    }
    state_ = state::register_app_state(*sh_, std::move(data));
  }

  wall::Env env() { return wall::Env{*sh_, *sim_}; }
  std::filesystem::path dir() const { return app_dir_.empty() ? root_.path() / "appdata" : app_dir_; }
  std::filesystem::path library() const { return dir() / "library"; }
  std::filesystem::path home() const { return root_.path() / "home"; }

  base::Result<Json> call(const std::string& label, const std::string& command, Json args = Json::object()) {
    return sh_->invoke(label, command, std::move(args));
  }

  state::AppStateData snapshot() {
    auto s = state_->lock();
    return *s;
  }

  // The events sent with this name, to any window.
  std::vector<shell::test::SentEvent> sent(const std::string& event) {
    std::vector<shell::test::SentEvent> out;
    for (auto& e : sh_->events())
      if (e.event == event) out.push_back(e);
    return out;
  }

  // Plays the user while `act` runs: answers each dialog as it appears with the next of
  // `answers` (a list of paths, or null to cancel); returns the dialogs seen.
  std::vector<shell::PendingDialog> answering_dialogs(const std::vector<Json>& answers, const std::function<void()>& act) {
    std::vector<shell::PendingDialog> seen;
    std::atomic<bool> done{false};
    std::thread user([&] {
      std::size_t next = 0;
      while (!done && next < answers.size()) {
        for (const auto& d : sh_->pending_dialogs()) {
          seen.push_back(d);
          (void)sh_->answer_dialog(d.id, answers[next++]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    act();
    done = true;
    user.join();
    return seen;
  }

  platform::Hwnd app_window(const std::string& class_name) {
    const Json snap = sim_->snapshot();
    for (const auto& w : snap["windows"])
      if (w["class"] == class_name && w["role"] == "app") return sim::hwnd_from_json(w["hwnd"]).value();
    ADD_FAILURE() << "no window of class " << class_name;
    return 0;
  }

  test_support::TempDir root_;
  // Set before start: the settings and library in the simulated user's roaming application data,
  // as on a real machine, rather than beside the sim.
  bool app_data_in_profile_ = false;
  std::filesystem::path app_dir_;
  std::unique_ptr<sim::SimPlatform> sim_;
  std::unique_ptr<shell::test::TestShell> sh_;
  std::unique_ptr<shell::TaskRuntime> runtime_ = shell::TaskRuntime::create({2, 2}).value();
  app::commands::Dispatcher dispatcher_{app::commands::command_table()};
  std::shared_ptr<state::AppState> state_;
};

}  // namespace wall_test
