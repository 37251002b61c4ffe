/*
 * Tests the commands with which the start panel opens places and programs or runs power actions.
 * Each test shows the panel, notes the journal's last sequence number, calls a command as a given
 * window, and compares what was started since then. The panel must be hidden after success and
 * after failure alike, but must stay up when the call is refused for its window or its argument.
 * Nothing real is started or powered off, because the sim only records it.
 */
#include <gtest/gtest.h>

#include "spot/start_window.h"
#include "spot_fixture.h"

namespace spot_test {
namespace {

class StartActions : public SpotTest {
 protected:
  void SetUp() override {
    SpotTest::SetUp();
    start();
  }
  bool start_shown() {
    const auto h = sh_->native_handle(spot::kStartLabel).value_or(0);
    return h && sim_->windows().is_window_visible(h);
  }
  void show_panel() {
    // The toggle would hide a panel that is already visible, so it is called only when the panel
    // is hidden.
    if (!start_shown()) spot::toggle_start(*sh_, *sim_);
    ASSERT_TRUE(start_shown());
  }
  // Taken after the panel is shown, so the records of showing it stay out of the comparison. An
  // empty journal gives 0, from which every record counts.
  std::uint64_t mark() {
    const auto j = sim_->journal();
    return j.empty() ? 0 : j.back().seq;
  }
  // What the panel's action started, locked or put to sleep since `since`: each as its operation
  // and, for a start, the program's arguments.
  Json done_since(std::uint64_t since) {
    Json out = Json::array();
    // Only these four operations are kept; other records, such as those of windows, would make the
    // comparison depend on how the panel is hidden.
    for (const auto& r : sim_->journal(since)) {
      if (r.op == "spawn_detached" || r.op == "shell_open") out.push_back({r.op, r.op == "shell_open" ? r.args["target"] : r.args["argv"]});
      if (r.op == "suspend" || r.op == "lock_workstation") out.push_back({r.op});
    }
    return out;
  }
};

TEST_F(StartActions, EachActionHidesThePanelThenOpensItsPlaceOrRunsItsPowerAction) {
  const auto explorer = [](const char* target) { return Json::array({{"spawn_detached", {"explorer", target}}}); };
  // "sleep" stands last because the sim stays suspended after it until the resume below the loop.
  // Restart and shutdown use a delay of 0 seconds, so they take effect at once.
  const std::pair<const char*, Json> cases[] = {
      {"pc", explorer("::{20D04FE0-3AEA-1069-A2D8-08002B30309D}")},
      {"docs", explorer("shell:Personal")},
      {"down", explorer("shell:Downloads")},
      {"pics", explorer("shell:My Pictures")},
      {"settings", explorer("ms-settings:")},
      {"lock", Json::array({{"lock_workstation"}})},
      {"restart", Json::array({{"spawn_detached", {"shutdown", "/r", "/t", "0"}}})},
      {"shutdown", Json::array({{"spawn_detached", {"shutdown", "/s", "/t", "0"}}})},
      // Sleep, never the hibernation that SetSuspendState's rundll32 form gives.
      {"sleep", Json::array({{"suspend"}})},
  };
  for (const auto& [action, want] : cases) {
    show_panel();
    const auto since = mark();
    auto r = call("start", "start_do", {{"action", action}});
    ASSERT_TRUE(r.ok()) << action << ": " << r.error();
    EXPECT_EQ(*r, Json(nullptr)) << action;
    // The panel is shown again in each round, so this proves for every single action that it hides
    // the panel.
    EXPECT_FALSE(start_shown()) << action;
    EXPECT_EQ(done_since(since), want) << action;
  }
  EXPECT_TRUE(sim_->snapshot()["suspended"].get<bool>()) << "the computer sleeps";
  ASSERT_TRUE(sim_->resume(std::chrono::seconds(60)));

  // Search is tested apart from the table: it shows the launcher and starts no program, so the
  // launcher's visibility and its open event are checked, not the journal.
  show_panel();
  auto r = call("start", "start_do", {{"action", "search"}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_FALSE(start_shown());
  EXPECT_TRUE(spot_shown()) << "search shows the launcher";
  EXPECT_EQ(opens(), 1u);
}

TEST_F(StartActions, AnUnknownActionOrAFailedStartHidesThePanelAndSaysSo) {
  state::set_ui_lang(state::UiLang::kFrench);
  // Names must match exactly: another case, a leading space or an empty name is unknown, and an
  // unknown name still hides the panel.
  for (const char* action : {"Lock", "SLEEP", " pc", "", "wifi", "cast"}) {
    show_panel();
    const auto since = mark();
    auto r = call("start", "start_do", {{"action", action}});
    ASSERT_FALSE(r.ok()) << action;
    // This text stays Spanish although the interface is set to French, unlike the opening error
    // further down.
    EXPECT_EQ(r.error(), "acción desconocida") << action;
    EXPECT_FALSE(start_shown()) << action;
    EXPECT_EQ(done_since(since), Json::array()) << action;
  }

  show_panel();
  // Makes the next program start fail, so the shutdown command's error path runs; its text names
  // the program that could not start.
  ASSERT_TRUE(sim_->fail_next("run").ok());
  auto r = call("start", "start_do", {{"action", "shutdown"}});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("cannot start shutdown"), std::string::npos) << r.error();
  EXPECT_FALSE(start_shown());

  show_panel();
  r = call("start", "start_open", {{"key", "C:\\nowhere.exe"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Impossible d'ouvrir");
  EXPECT_FALSE(start_shown()) << "hidden also when the opening fails";
}

TEST_F(StartActions, AnApplicationOpensWithoutArguments) {
  wall_test::write(sim_->root() / "Tools" / "app.exe", "MZ");
  show_panel();
  const auto since = mark();
  // The key is the program's path itself and goes to the shell unchanged.
  ASSERT_TRUE(call("start", "start_open", {{"key", "C:\\Tools\\app.exe"}}).ok());
  EXPECT_FALSE(start_shown());
  EXPECT_EQ(done_since(since), Json::array({{"shell_open", "C:\\Tools\\app.exe"}}));
  EXPECT_EQ(journal("shell_open").back()["parameters"], "");
}

// The panel's commands start programs and power the machine off: no other window may use them,
// and a malformed argument is refused before anything happens.
TEST_F(StartActions, OtherWindowsAndMalformedArgumentsAreRefusedAndNothingRuns) {
  wall_test::write(sim_->root() / "Tools" / "app.exe", "MZ");
  show_panel();
  const auto since = mark();
  struct Refusal {
    state::UiLang lang;
    const char* start_do;
    const char* start_open;
  };
  const Refusal refusals[] = {
      {state::UiLang::kEnglish, "start_do isn't available from this window", "start_open isn't available from this window"},
      {state::UiLang::kSpanish, "start_do no está disponible desde esta ventana",
       "start_open no está disponible desde esta ventana"},
      {state::UiLang::kFrench, "start_do n'est pas disponible depuis cette fenêtre",
       "start_open n'est pas disponible depuis cette fenêtre"},
  };
  for (const auto& r : refusals) {
    state::set_ui_lang(r.lang);
    // Each label is tried with valid actions and an existing program, so the calling window is the
    // only reason left for the refusal.
    for (const char* label : {"main", "dock", "spot", "isla", "menubar", "wall-0"}) {
      for (const char* action : {"shutdown", "sleep", "lock", "docs", "search"})
        EXPECT_EQ(call(label, "start_do", {{"action", action}}).error(), r.start_do) << label << " " << action;
      EXPECT_EQ(call(label, "start_open", {{"key", "C:\\Tools\\app.exe"}}).error(), r.start_open) << label;
    }
  }
  // These calls come from the panel's own window, so it is the argument that is refused: a number,
  // nothing at all, and an array where text is needed.
  EXPECT_FALSE(call("start", "start_do", {{"action", 5}}).ok());
  EXPECT_FALSE(call("start", "start_do").ok());
  EXPECT_FALSE(call("start", "start_open", {{"key", Json::array()}}).ok());
  EXPECT_EQ(done_since(since), Json::array()) << "nothing was started";
  EXPECT_FALSE(sim_->snapshot()["suspended"].get<bool>());
  // Even an unknown action hides the panel once it gets through, so a visible panel shows that
  // these calls were stopped before that step.
  EXPECT_TRUE(start_shown()) << "nor was the panel hidden";
  EXPECT_FALSE(spot_shown());
}

}  // namespace
}  // namespace spot_test
