// Hiding the Windows taskbar on the sim: the backup file, both taskbars, the app-bar state, and
// the setting that drives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"
#include "dock/taskbar_hide.h"
#include "dock/taskbar_setting.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "sim_fixture.h"
#include "state/app_state.h"
#include "state/store.h"
#include "test_support/capture_cerr.h"
#include "test_support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using platform::abs::kAlwaysOnTop;
using platform::abs::kAutohide;

// Members build in declaration order and go in reverse, and the fixture leans on both: app_dir is
// computed from dir, so dir has to stand above it, and sim is destroyed before the temporary
// folder that holds its files.
class TaskbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sim gets a subfolder of its own, so the backup files the tests look for in appdata never
    // mix with what the sim writes.
    auto made = sim::SimPlatform::create({dir.path() / "sim", std::nullopt});
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
    fs::create_directories(app_dir);
    // The handles are looked up once and reused for the whole test, which works because hiding and
    // showing must not recreate the bars; one test compares a second lookup with this list.
    bars = dock::find_taskbar_windows(sim->windows());
  }
  std::intptr_t app_bar() {
    // The state is a set of bit flags. Auto-hide is 1 and always-on-top is 2, so a bar with both
    // reads 3.
    return static_cast<std::intptr_t>(sim->shell_items().app_bar_message(platform::abm::kGetState, 0, 0));
  }
  void set_app_bar(std::intptr_t s) { (void)sim->shell_items().app_bar_message(platform::abm::kSetState, 0, s); }
  std::vector<bool> shown() {
    std::vector<bool> out;
    for (auto h : bars) out.push_back(sim->windows().is_window_visible(h));
    return out;
  }
  // Counts over the whole journal, so a test that wants the calls of one step reads it before and
  // after and compares.
  int set_state_calls() {
    int n = 0;
    for (const auto& r : sim->journal()) n += r.op == "app_bar_set_state";
    return n;
  }
  std::string backup() {
    auto r = base::read_file(app_dir / dock::kTrayBackupFile);
    return r ? *r : std::string("<none>");
  }

  test_support::TempDir dir;
  fs::path app_dir = dir.path() / "appdata";
  std::unique_ptr<sim::SimPlatform> sim;
  std::vector<platform::Hwnd> bars;
  test_support::CaptureCerr cerr;
};

// Two forms are accepted: an object with one integer "state" at its top level, and an array of
// exactly one integer. Other keys are ignored whatever they hold, so the nested "a" given twice
// passes, while "state" given twice is refused even when both values agree.
TEST(TrayBackup, ReadsBothFormsAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> state;
  };
  // The range is that of a signed 64-bit integer: 9223372036854775807 is read, one more is refused
  // and not wrapped. 2.0 is refused too, since a number written with a fraction is no integer
  // here.
  const Case cases[] = {
      {R"({"state":2})", 2},
      {"[3]", 3},
      {R"( {"other":[1,{"a":1,"a":2}],"state":-1,"other":0} )", -1},
      {R"({"state":9223372036854775807})", 9223372036854775807},
      {R"({"state":1,"state":1})", std::nullopt},
      {"{}", std::nullopt},
      {"[]", std::nullopt},
      {"[2,3]", std::nullopt},
      {R"({"state":2.0})", std::nullopt},
      {R"({"state":"2"})", std::nullopt},
      {R"({"state":true})", std::nullopt},
      {R"({"state":9223372036854775808})", std::nullopt},
      {R"({"state":2} x)", std::nullopt},
      {"2", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = dock::parse_tray_backup(c.text);
    EXPECT_EQ(r.ok(), c.state.has_value()) << c.text;
    // Both sides are tested before they are read, so a wrong verdict shows as a failed expectation
    // above and not as a read of an empty result.
    if (r && c.state) EXPECT_EQ(r->state, *c.state) << c.text;
  }
  // Only the object form is written; the array form is merely read.
  EXPECT_EQ(dock::format_tray_backup({-7}), R"({"state":-7})");
  EXPECT_EQ(dock::parse_tray_backup(dock::format_tray_backup({-7}))->state, -7);
}

TEST_F(TaskbarTest, ABackupWhosePresenceCannotBeToldCountsAsPresent) {
  EXPECT_FALSE(dock::taskbar_hidden_backup_exists(app_dir));
  EXPECT_FALSE(dock::taskbar_hidden_backup_exists(dir.path() / "no-such-folder"));
  // The link points at itself, so following it ends in an error and not in a plain "not found". An
  // unknown answer has to count as present, because a backup taken for absent would leave a hidden
  // taskbar unrestored.
  fs::create_symlink("loop", dir.path() / "loop");
  EXPECT_TRUE(dock::taskbar_hidden_backup_exists(dir.path() / "loop")) << "a folder that cannot be looked into";
}

// The other tests index into bars and compare whole lists, so this order is what gives bars[1] its
// meaning as the secondary one.
TEST_F(TaskbarTest, TheTaskbarsArePrimaryFirstThenEverySecondary) {
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(sim->windows().get_class_name(bars[0]), "Shell_TrayWnd");
  EXPECT_EQ(sim->windows().get_class_name(bars[1]), "Shell_SecondaryTrayWnd");
}

TEST_F(TaskbarTest, HidingKeepsTheFirstStateAndShowingPutsItBack) {
  ASSERT_EQ(app_bar(), kAlwaysOnTop);
  ASSERT_EQ(shown(), (std::vector<bool>{true, true}));

  EXPECT_TRUE(dock::set_taskbar_hidden(*sim, app_dir, true));
  // The backup holds the state from before the hide, 2, and not the 3 that the app bar reads
  // afterwards.
  EXPECT_EQ(backup(), R"({"state":2})");
  EXPECT_EQ(app_bar(), kAlwaysOnTop | kAutohide);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
  // With auto-hide on, the bar reserves no strip, so the work area grows to the full monitor
  // rectangle.
  EXPECT_EQ(sim->monitors().enum_display_monitors()[0].work, sim->monitors().enum_display_monitors()[0].rect)
      << "auto-hide gives the dock the whole monitor";

  // Windows shows a taskbar again and the user turns auto-hide off; hiding again keeps the
  // state from before the first hide.
  (void)sim->windows().show_window(bars[1], platform::ShowCmd::kShowNa);
  set_app_bar(kAlwaysOnTop);
  EXPECT_TRUE(dock::set_taskbar_hidden(*sim, app_dir, true));
  EXPECT_EQ(backup(), R"({"state":2})");
  EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
  EXPECT_EQ(app_bar(), kAlwaysOnTop | kAutohide);

  // The result tells whether the taskbar is hidden now, not whether the call worked, so false is
  // the expected answer after showing.
  EXPECT_FALSE(dock::set_taskbar_hidden(*sim, app_dir, false));
  EXPECT_EQ(shown(), (std::vector<bool>{true, true}));
  EXPECT_EQ(app_bar(), kAlwaysOnTop);
  // The backup is removed once it has been applied. If it stayed, the next hide would keep this
  // old state instead of saving the current one.
  EXPECT_FALSE(dock::taskbar_hidden_backup_exists(app_dir));
  EXPECT_EQ(dock::find_taskbar_windows(sim->windows()), bars) << "the taskbars keep their handles";
}

TEST_F(TaskbarTest, AnAutoHidingTaskbarIsOnlyHiddenAndComesBackAutoHiding) {
  set_app_bar(kAutohide);
  // Read after the test's own state change, so that only calls made by the hide can raise the
  // count.
  const int before = set_state_calls();
  EXPECT_TRUE(dock::set_taskbar_hidden(*sim, app_dir, true));
  EXPECT_EQ(backup(), R"({"state":1})");
  EXPECT_EQ(set_state_calls(), before) << "auto-hide was already on";
  // The saved 1 goes back as it was: auto-hide stays on, because it was on before the hide.
  dock::set_taskbar_hidden(*sim, app_dir, false);
  EXPECT_EQ(app_bar(), kAutohide);
  EXPECT_EQ(shown(), (std::vector<bool>{true, true}));
}

TEST_F(TaskbarTest, WithoutABackupWrittenNothingIsHidden) {
  // The folder is missing, so the backup cannot be written. Hiding has to stop before it touches a
  // bar or the state, since nothing could later tell what to restore.
  const fs::path missing = dir.path() / "no-such-folder";
  EXPECT_FALSE(dock::set_taskbar_hidden(*sim, missing, true));
  EXPECT_EQ(shown(), (std::vector<bool>{true, true}));
  EXPECT_EQ(app_bar(), kAlwaysOnTop);
  EXPECT_FALSE(dock::taskbar_hidden_backup_exists(missing));
  EXPECT_NE(cerr.text().find("Taskbar left shown"), std::string::npos);
}

TEST_F(TaskbarTest, ShowingReadsTheBackupItFinds) {
  struct Case {
    const char* text;     // null: a folder of that name
    std::intptr_t state;  // after showing, from auto-hide + always-on-top
    bool kept_in_place;
    bool kept_aside;
  };
  // Each case starts from state 3. A readable backup sets its own value, such as 0 or 2, and is
  // deleted. A file that cannot be parsed leaves the 3 and is renamed with ".bad". A folder in the
  // file's place also leaves the 3 but stays where it is.
  const Case cases[] = {
      {R"({"state":0})", 0, false, false},
      {"[2]", kAlwaysOnTop, false, false},
      {R"({"state":0,"v":1})", 0, false, false},
      {"not json", kAlwaysOnTop | kAutohide, false, true},
      {R"({"state":"0"})", kAlwaysOnTop | kAutohide, false, true},
      {nullptr, kAlwaysOnTop | kAutohide, true, false},
  };
  for (const auto& c : cases) {
    const std::string name = c.text ? c.text : "<folder>";
    // The whole folder is emptied, otherwise a ".bad" file from one case would still be there when
    // the next one checks for it.
    fs::remove_all(app_dir);
    fs::create_directories(app_dir);
    const fs::path path = app_dir / dock::kTrayBackupFile;
    if (c.text)
      ASSERT_TRUE(base::write_file_atomic(path, c.text).ok());
    else
      fs::create_directories(path);
    set_app_bar(kAlwaysOnTop | kAutohide);
    for (auto h : bars) (void)sim->windows().show_window(h, platform::ShowCmd::kHide);
    ASSERT_TRUE(dock::taskbar_hidden_backup_exists(app_dir)) << name;

    dock::set_taskbar_hidden(*sim, app_dir, false);
    // The bars come back in every case, even when the old state is lost: a bad backup must not
    // keep the taskbar out of reach.
    EXPECT_EQ(shown(), (std::vector<bool>{true, true})) << name;
    EXPECT_EQ(app_bar(), c.state) << name;
    EXPECT_EQ(fs::exists(path), c.kept_in_place) << name;
    EXPECT_EQ(fs::exists(app_dir / (std::string(dock::kTrayBackupFile) + ".bad")), c.kept_aside) << name;
  }
}

// The setting, on a test shell with the shared state.
class TaskbarSettingTest : public TaskbarTest {
 protected:
  void SetUp() override {
    // The base goes first, because the shell is built on sim and the state below takes app_dir.
    TaskbarTest::SetUp();
    sh = std::make_unique<shell::test::TestShell>(dock_test::shell_setup(), *sim);
    state::AppStateData data;
    data.dir = app_dir;
    // This is a plain pointer into the sim, so the sim has to outlive the state registered here.
    data.files = &sim->files();
    data.config.dock = true;
    state::register_app_state(*sh, std::move(data));
  }
  // The label is how the setting's code can tell that a dock window exists; dock = true in the
  // config is not enough to hide the taskbar.
  void open_dock() {
    shell::WindowOptions o;
    o.label = "dock";
    ASSERT_TRUE(sh->create_window(o).ok());
  }
  bool stored_hide() { return state::app_state(*sh).lock()->config.hide_taskbar; }

  // Members of the derived class are destroyed before those of the base, so the shell goes while
  // the sim it refers to is still alive.
  std::unique_ptr<shell::test::TestShell> sh;
};

TEST_F(TaskbarSettingTest, TheToggleHidesOnlyBesideADockWindowAndShowsAgain) {
  // The dock is on but its window was never built: the setting is stored, the taskbar stays.
  EXPECT_TRUE(dock::toggle_hide_taskbar(*sh, *sim));
  // The toggle returns the new setting, which can be true while both bars are still visible.
  EXPECT_TRUE(stored_hide());
  EXPECT_EQ(shown(), (std::vector<bool>{true, true}));
  EXPECT_FALSE(dock::taskbar_hidden_backup_exists(app_dir));

  open_dock();
  // Applying acts on the stored setting without flipping it, so it can be repeated once the dock
  // window is there.
  dock::apply_hide_taskbar(*sh, *sim);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
  EXPECT_TRUE(dock::taskbar_hidden_backup_exists(app_dir));

  // Drops the events gathered so far, so the announcement looked for below can only come from the
  // second toggle.
  sh->take_events();
  EXPECT_FALSE(dock::toggle_hide_taskbar(*sh, *sim));
  EXPECT_EQ(shown(), (std::vector<bool>{true, true}));
  EXPECT_EQ(app_bar(), kAlwaysOnTop);
  EXPECT_FALSE(dock::taskbar_hidden_backup_exists(app_dir));
  auto saved = base::read_file(app_dir / "config.json");
  ASSERT_TRUE(saved.ok());
  // This matches the text as written, including the space after the colon, so a change of the
  // writer's layout fails here too.
  EXPECT_NE(saved->find("\"hideTaskbar\": false"), std::string::npos);
  bool announced = false;
  for (const auto& e : sh->events()) announced = announced || e.event == "tovask:config";
  EXPECT_TRUE(announced);
}

TEST_F(TaskbarSettingTest, TheRestoreShowsTheTaskbarAndKeepsTheSetting) {
  open_dock();
  EXPECT_TRUE(dock::toggle_hide_taskbar(*sh, *sim));
  ASSERT_EQ(shown(), (std::vector<bool>{false, false}));
  // Unlike the toggle, the restore leaves the stored setting true, which is what lets a later
  // apply hide the bars again.
  dock::restore_taskbar(*sh, *sim);
  EXPECT_EQ(shown(), (std::vector<bool>{true, true}));
  EXPECT_EQ(app_bar(), kAlwaysOnTop);
  EXPECT_TRUE(stored_hide());
  // The next start hides it again.
  dock::apply_hide_taskbar(*sh, *sim);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
}

}  // namespace
