// A sim with one primary monitor at 0, 0 and a Notepad window from x 400 rightwards, a test
// shell with the shared state holding one placed widget, and what the sim was asked to open.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "state/app_state.h"
#include "state/state_fixture.h"
#include "state/store.h"
#include "test_support/temp_dir.h"

namespace widgets_test {

using base::Json;

using state_test::shell_setup;

// The window covers x 400..1400, y 100..700 of a 1920 x 1080 monitor (physical pixels).
inline Json scenario(double scale) {
  const int w = static_cast<int>(1920 * scale), h = static_cast<int>(1080 * scale);
  return Json{{"monitors", Json::array({{{"x", 0}, {"y", 0}, {"width", w}, {"height", h}, {"scale", scale}, {"primary", true}}})},
              {"windows", Json::array({{{"class", "Notepad"},
                                        {"title", "notas.txt - Notepad"},
                                        {"exe", "notepad.exe"},
                                        {"rect", {{"left", 400}, {"top", 100}, {"right", 1400}, {"bottom", 700}}}}})}};
}

class WidgetsTest : public ::testing::Test {
 protected:
  void make(double scale = 1.0) {
    auto made = sim::SimPlatform::create({root.path() / "sim", scenario(scale)});
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
    sh = std::make_unique<shell::test::TestShell>(shell_setup(), *sim);
    std::filesystem::create_directories(dir());
    auto data = state::load_state(dir(), sim->files());
    data.config.widget_layout = {state::WidgetItem{.id = "w1", .kind = "clock", .size = "s"}};
    state::register_app_state(*sh, std::move(data));
  }
  void SetUp() override { make(); }

  void change_config(const std::function<void(state::Config&)>& f) {
    auto s = state::app_state(*sh).lock();
    f(s->config);
  }
  state::Config stored() { return state::clone_config(state::app_state(*sh).lock()->config); }

  // The targets explorer was started with since the journal mark, in order.
  std::vector<std::string> opened() {
    std::vector<std::string> out;
    for (const auto& r : sim->journal(mark))
      if (r.op == "spawn_detached" && r.args["argv"][0] == "explorer") out.push_back(r.args["argv"][1]);
    return out;
  }
  void forget_journal() {
    const auto all = sim->journal();
    mark = all.empty() ? 0 : all.back().seq;
  }

  std::filesystem::path dir() const { return root.path() / "appdata"; }

  test_support::TempDir root;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<shell::test::TestShell> sh;
  std::uint64_t mark = 0;
};

}  // namespace widgets_test
