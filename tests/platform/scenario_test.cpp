/*
 * Checks how scenario JSON becomes a running sim, and how failures can be injected into it.
 * Rejected scenarios are built with scenario_with, so each is the valid default with one top-level
 * key spoiled or added, and the error text must point at the culprit. The second test starts from
 * a small scenario of its own and reads the result back through the platform services. The last
 * one drives window, mutex, registry, file and process calls on one sim.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sim_fixture.h"

namespace {
using namespace platform;
using base::Json;
using sim_test::SimTest;

TEST(Scenario, DefaultLoadsAndBadOnesSayWhatIsWrong) {
  auto def = sim::load_scenario(sim::default_scenario_json());
  ASSERT_TRUE(def.ok()) << def.error();
  EXPECT_EQ(def->layout, sim::Layout::kNewer);
  EXPECT_EQ(def->monitors.size(), 2u);

  // A valid window; it needs no exe because pid 5312 is already notepad.exe in the default
  // scenario. Some rows borrow only its rect, and one puts it first so that the error must name
  // index 1.
  const Json window = {{"class", "Notepad"}, {"pid", 5312}, {"rect", {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}}};
  struct Case {
    Json patch;
    const char* error;
  };
  // A patch replaces a top-level key whole, so a monitors row is the complete list. In the overlap
  // row the first monitor covers x from 0 to 100 and the second starts at 50. Pid 777 is in no
  // default process, which is why that window has to give its exe.
  const Case cases[] = {
      {{{"colour", "blue"}}, "unknown key `colour`"},
      {{{"layout", "vista"}}, "unknown layout `vista`"},
      {{{"user", "../etc"}}, "`user`"},
      {{{"monitors", Json::array()}}, "monitors: must be a list of 1 to 16"},
      {{{"monitors", {{{"x", 0}, {"y", 0}, {"width", 100}, {"height", 100}, {"primary", true}},
                      {{"x", 50}, {"y", 0}, {"width", 100}, {"height", 100}}}}},
       "overlap"},
      {{{"monitors", {{{"x", 10}, {"y", 0}, {"width", 100}, {"height", 100}}}}}, "must start at 0,0"},
      {{{"monitors", {{{"x", 0}, {"y", 0}, {"width", 100}, {"height", 100}, {"scale", 9}}}}}, "`scale`"},
      {{{"windows", {{{"class", "Notepad"}, {"pid", 5312}}}}}, "windows[0]: missing `rect`"},
      {{{"windows", {window, {{"class", "X"}, {"pid", 5312}, {"exe", "calc.exe"}, {"rect", window["rect"]}}}}},
       "windows[1]: pid 5312 is notepad.exe, not calc.exe"},
      {{{"windows", {{{"class", "X"}, {"pid", 777}, {"rect", window["rect"]}}}}}, "give `exe` too"},
      {{{"registry", {{{"hive", "HKCU"}, {"key", "Software"}, {"name", "n"}, {"type", "REG_LINK"}, {"data", 1}}}}},
       "registry[0]: unsupported registry type"},
      {{{"registry", {{{"hive", "HKCU"}, {"key", "Software"}, {"type", "REG_DWORD"}, {"data", -1}}}}}, "REG_DWORD data"},
      {{{"desktopFiles", {{{"name", "../escape.txt"}}}}}, "desktopFiles[0]: `name` must be a plain file name"},
      {{{"processes", {{{"pid", 1}, {"exe", "a.exe"}}, {{"pid", 1}, {"exe", "b.exe"}}}}}, "listed twice"},
      {{{"processes", {{{"pid", 1}, {"exe", "a.exe"}, {"path", "../../bin/sh"}}}}}, "inside the sim root"},
      {{{"installed", {"/usr/bin/env"}}}, "installed[0]: `path` must be relative"},
      {{{"shortcuts", {{{"folder", "startup"}, {"name", "A"}, {"target", "a.exe"}}}}}, "shortcuts[0]: `folder`"},
      {{{"shortcuts", {{{"folder", "desktop"}, {"name", "../A"}, {"target", "a.exe"}}}}}, "shortcuts[0]: `name`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch.dump());
    auto s = sim::load_scenario(sim_test::scenario_with(c.patch));
    ASSERT_FALSE(s.ok());
    // Only a fragment is looked for, so the wording around it may change, but the key or index in
    // it has to stay.
    EXPECT_NE(s.error().find(c.error), std::string::npos) << s.error();
  }
  test_support::TempDir dir;
  // The same validation is reached through create, which passes the error on and hands out no sim.
  auto refused = sim::SimPlatform::create({dir.path(), Json{{"layout", 3}}});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("`layout` must be a string"), std::string::npos) << refused.error();
}

TEST(Scenario, WindowsFlagsAndProcessesComeFromTheFile) {
  test_support::TempDir dir;
  // This scenario is not merged with the default one: it lists no monitors and gets a single one,
  // where the default has two. A rect may be given by its edges, as here, or by x, y, width and
  // height.
  auto sim = sim_test::make_sim(
      dir.path(), Json{{"user", "maria"},
                       {"language", "fr-FR"},
                       {"windows", {{{"class", "Game"}, {"exe", "game.exe"}, {"style", ws::kPopup},
                                     {"rect", {{"left", 0}, {"top", 0}, {"right", 1920}, {"bottom", 1080}}}, {"topmost", true}},
                                    {{"class", "Fader"}, {"exe", "fader.exe"}, {"alpha", 39}, {"maximized", true}, {"minimized", true},
                                     {"rect", {{"left", 10}, {"top", 10}, {"right", 20}, {"bottom", 20}}}}}}});
  ASSERT_TRUE(sim);
  auto& w = sim->windows();
  EXPECT_EQ(sim->files().ui_language(), "fr-FR");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Users/maria/AppData/Local"));
  const Hwnd game = w.find_window("Game", std::nullopt);
  EXPECT_EQ(*w.get_frame_bounds(game), (Rect{0, 0, 1920, 1080}));
  EXPECT_TRUE(w.get_window_long(game, WindowLong::kExStyle) & ws_ex::kTopmost);
  EXPECT_EQ(w.get_foreground_window(), game) << "the top visible application window";
  const Hwnd fader = w.find_window("Fader", std::nullopt);
  EXPECT_EQ(w.get_layered_alpha(fader), 39);
  EXPECT_TRUE(w.is_iconic(fader));
  // Fader starts both maximized and minimized, so restoring undoes only the minimizing and the
  // window comes back maximized.
  w.show_window(fader, ShowCmd::kRestore);
  EXPECT_TRUE(w.is_zoomed(fader));
  // Neither window names a pid; their different exe names lead to different processes.
  EXPECT_NE(w.get_window_process_id(game), w.get_window_process_id(fader));
  EXPECT_EQ(sim->monitors().enum_display_monitors().size(), 1u);
}

TEST_F(SimTest, InjectedFailuresHitOnlyTheNextCalls) {
  auto& w = win();
  const Hwnd wall = sim_test::own_window(w, "wall", {0, 0, 10, 10});
  const Hwnd progman = w.get_shell_window();
  RunRequest run;
  run.argv = {"reg", "query", "HKCU\\Software"};
  // Made before any failure is injected, since the unprotect row needs a valid blob and the
  // protect row makes that very call fail.
  std::string blob = *sim_->files().protect("x");
  struct Case {
    const char* op;
    // Reduces each service's own sign of failure, such as a zero handle, a null pointer, an empty
    // optional or an error, to false.
    std::function<bool()> call;
  };
  const Case cases[] = {
      {"set_parent", [&] { return w.set_parent(wall, progman) != 0; }},
      {"set_window_pos", [&] { return w.set_window_pos(wall, hwnd_insert::kTop, 0, 0, 5, 5, swp::kNoActivate); }},
      {"send_message_timeout",
       [&] { return w.send_message_timeout(progman, wm::kSpawnWorker, 0, 0, smto::kNormal, 1000).has_value(); }},
      {"find_window", [&] { return w.find_window("Progman", std::nullopt) != 0; }},
      {"create_window", [&] { return sim_test::own_window(w, "x", {}) != 0; }},
      {"create_mutex", [&] { return sim_->sync().create_mutex("Local\\X").handle != nullptr; }},
      {"registry_write", [&] { return sim_->registry().set_value(Hive::kCurrentUser, "Software\\Q", "v", RegValue::dword(1)).ok(); }},
      {"protect", [&] { return sim_->files().protect("secret").ok(); }},
      {"unprotect", [&] { return sim_->files().unprotect(blob).ok(); }},
      {"run", [&] { return sim_->processes().run(run).ok(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // With a count of 2 the first two calls fail and the third succeeds. The third also shows that
    // the count is used up, so nothing spills over into the next row.
    ASSERT_TRUE(sim_->fail_next(c.op, 2).ok());
    EXPECT_FALSE(c.call());
    EXPECT_FALSE(c.call());
    EXPECT_TRUE(c.call());
  }
  // An unknown operation is refused at once; accepting it would let a misspelt name pass as a
  // failure that never comes.
  EXPECT_FALSE(sim_->fail_next("reboot").ok());
  EXPECT_TRUE(sim_test::journal_has(*sim_, "injected_failure"));
}

}  // namespace
