// The menu bar's actions on the sim through the command table: the shortcut keys each row sends
// and to which window, the window actions, quitting and force-quitting the application in front,
// and the system's places; never a window or process that is no longer the recorded one.
#include "menubar/records.h"
#include "menubar_fixture.h"

namespace {
using namespace menubar_test;

// Compared as a whole with the error the command returns, so a change of that text has to be made
// here too.
constexpr const char* kNotInFront = "The app didn't come to the front, so nothing was sent";

// Starts each test with the notepad as the recorded front window. The record changes only when the
// watcher tracks, so a test that moves windows without calling track() works on a record gone
// stale, which several do on purpose.
class MenuBarActions : public MenuBarTest {
 protected:
  // The bar made, the notepad in front recorded.
  void SetUp() override {
    // The order matters: begin() makes the bar and its watcher, and only then can track() tick up
    // to the sixth tick, which records the window in front. The assertion stops a test whose
    // actions would go to some other window.
    MenuBarTest::SetUp();
    begin();
    notepad = window("Notepad");
    track();
    ASSERT_EQ(menubar::menubar_records(*sh_)->front.get()->hwnd, notepad);
  }
  // Goes through the command table as a click on the page would, so the command's own checks are
  // tested too.
  base::Result<Json> act(const std::string& action) { return page("menubar_do", {{"action", action}}); }
  Hwnd notepad = 0;
};

TEST_F(MenuBarActions, EachShortcutRowSendsItsChordToTheWindowInFront) {
  struct Case {
    const char* action;
    // Windows virtual-key codes in the order they go down: 0x11 is Ctrl and 0x10 Shift, and a
    // letter's code is its capital.
    std::vector<int> down;
  };
  const Case cases[] = {
      {"new", {0x11, 'N'}},      {"newtab", {0x11, 'T'}},   {"open", {0x11, 'O'}},       {"save", {0x11, 'S'}},
      {"saveas", {0x11, 0x10, 'S'}}, {"print", {0x11, 'P'}}, {"closetab", {0x11, 'W'}},  {"undo", {0x11, 'Z'}},
      {"redo", {0x11, 'Y'}},     {"cut", {0x11, 'X'}},      {"copy", {0x11, 'C'}},       {"paste", {0x11, 'V'}},
      {"selectall", {0x11, 'A'}}, {"find", {0x11, 'F'}},    {"zoomin", {0x11, 0xBB}},    {"zoomout", {0x11, 0xBD}},
      {"zoomreset", {0x11, '0'}}, {"reload", {0x74}},       {"fullscreen", {0x7A}},      {"help", {0x70}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // Taken before the action, so the chords of earlier rows aren't counted again.
    const auto mark = journal_mark();
    ASSERT_TRUE(act(c.action).ok());
    const auto keys = chords(mark);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0]["hwnd"], sim::hwnd_json(notepad));
    EXPECT_EQ(keys[0]["down"], Json(c.down));
    // Keys come up in reverse: Ctrl, Shift, S down means S, Shift, Ctrl up. The modifiers thus
    // stay held until the letter is released.
    EXPECT_EQ(keys[0]["up"], Json(std::vector<int>(c.down.rbegin(), c.down.rend())));
    EXPECT_EQ(keys[0]["delivered"], true);
  }
  // Action names match exactly: `copy` is a row of the table, `Copy` is not.
  EXPECT_EQ(act("Copy").error(), "acción desconocida");
  EXPECT_FALSE(act("").ok());
}

TEST_F(MenuBarActions, KeysGoOnlyOnceTheRecordedApplicationIsReallyInFront) {
  // Another window took the front since the record: the notepad is brought back first.
  ASSERT_TRUE(sim_->activate(window("Chrome_WidgetWin_1")));
  auto mark = journal_mark();
  ASSERT_TRUE(act("copy").ok());
  // The keys go to whatever is in front, so the notepad must really be there, not just be named as
  // the target.
  EXPECT_EQ(sim_->windows().get_foreground_window(), notepad);
  ASSERT_EQ(chords(mark).size(), 1u);
  EXPECT_EQ(chords(mark)[0]["hwnd"], sim::hwnd_json(notepad));

  // A window that refuses to come to the front gets nothing, and neither does the one in front.
  const Hwnd edge = window("Chrome_WidgetWin_1");
  ASSERT_TRUE(sim_->activate(edge));
  // The sim now turns down each request to bring the notepad forward.
  ASSERT_TRUE(control("app_behaviour", {{"hwnd", sim::hwnd_json(notepad)}, {"refusesFront", true}}).ok());
  mark = journal_mark();
  EXPECT_EQ(act("paste").error(), kNotInFront);
  EXPECT_TRUE(chords(mark).empty());
  // Shows that the action did try to bring the window forward and stopped at the refusal, instead
  // of giving up beforehand.
  EXPECT_FALSE(journal("foreground_refused", mark).empty());
  EXPECT_EQ(sim_->windows().get_foreground_window(), edge);
}

TEST_F(MenuBarActions, AStaleRecordReachesNoWindow) {
  // The recorded window closed: nothing is sent, minimised or closed.
  const Hwnd paint = window("MSPaintApp");
  // Closed without a tick, so the record keeps a handle that no longer belongs to a window.
  ASSERT_TRUE(sim_->remove_window(notepad).ok());
  auto mark = journal_mark();
  EXPECT_EQ(act("copy").error(), kNotInFront);
  EXPECT_TRUE(journal("keys", mark).empty());
  // Unlike the shortcuts, these succeed with nothing to act on; that no message was posted shows
  // they did nothing.
  for (const char* a : {"minimize", "maximize", "closewin"}) ASSERT_TRUE(act(a).ok()) << a;
  EXPECT_TRUE(journal("post_message", mark).empty());
  // Another window was open all along and must not be taken as a substitute.
  EXPECT_TRUE(sim_->windows().is_window(paint));

  // Before any record, the chords go nowhere either.
  menubar::menubar_records(*sh_)->front.set({});
  // An empty record gives the same error as a window that won't come forward, so the page needs to
  // handle only one.
  EXPECT_EQ(act("copy").error(), kNotInFront);
}

TEST_F(MenuBarActions, WindowActionsActOnTheRecordedWindow) {
  auto& w = sim_->windows();
  ASSERT_TRUE(act("maximize").ok());
  EXPECT_TRUE(w.is_zoomed(notepad));
  // The same action restores a window that is already maximised.
  ASSERT_TRUE(act("maximize").ok());
  EXPECT_FALSE(w.is_zoomed(notepad));
  ASSERT_TRUE(act("minimize").ok());
  EXPECT_TRUE(w.is_iconic(notepad));
  // The window is minimised at this point, and closing has to work on it all the same.
  ASSERT_TRUE(act("closewin").ok());
  EXPECT_FALSE(w.is_window(notepad));
}

TEST_F(MenuBarActions, QuitClosesEveryWindowOfTheProcessAndForceQuitEndsOneThatStays) {
  // Shares the notepad's process, so quitting has two windows to close.
  const Hwnd second = open_window({{"class", "Notepad"}, {"title", "Notas"}, {"pid", 5312},
                                   {"rect", {{"left", 0}, {"top", 0}, {"right", 500}, {"bottom", 400}}}});
  // This window ignores the request to close, like an editor with unsaved text, and keeps the
  // process running.
  ASSERT_TRUE(control("app_behaviour", {{"hwnd", sim::hwnd_json(second)}, {"keepsOpen", true}}).ok());
  ASSERT_TRUE(act("quitapp").ok());
  EXPECT_FALSE(sim_->windows().is_window(notepad));
  EXPECT_TRUE(sim_->windows().is_window(second)) << "it asks to save";
  EXPECT_TRUE(alive(5312));

  ASSERT_TRUE(act("forcequit").ok());
  // The list covers the whole journal, so exactly one entry also shows that quitting before it
  // used no taskkill. /F ends the process without asking and /T takes its child processes along.
  EXPECT_EQ(taskkills(), (std::vector<std::vector<std::string>>{{"taskkill", "/PID", "5312", "/F", "/T"}}));
  EXPECT_FALSE(alive(5312));
  EXPECT_FALSE(sim_->windows().is_window(second));
}

// Windows gives the number of an ended process to a later one, so the recorded id alone doesn't
// prove that it is still the same program.
TEST_F(MenuBarActions, AProcessIdReusedByAnotherProgramIsNeverQuit) {
  // Nothing ticks from here on, so the record still describes the notepad while 5312 becomes
  // another program.
  ASSERT_TRUE(control("end_process", {{"pid", 5312}}).ok());
  const auto started = control("start_process", {{"pid", 5312}, {"exe", "calc.exe"}, {"path", "Windows/System32/calc.exe"}});
  ASSERT_TRUE(started.ok()) << started.error();
  const Hwnd other = open_window({{"class", "CalcFrame"}, {"title", "Calculadora"}, {"pid", 5312},
                                  {"rect", {{"left", 0}, {"top", 0}, {"right", 300}, {"bottom", 400}}}});
  // Force-quitting reports that the application is gone, while quitting just finds nothing to
  // close and succeeds.
  EXPECT_EQ(act("forcequit").error(), kGone);
  ASSERT_TRUE(act("quitapp").ok());
  EXPECT_TRUE(taskkills().empty());
  EXPECT_TRUE(sim_->windows().is_window(other));
  EXPECT_TRUE(alive(5312));
}

TEST_F(MenuBarActions, TheShellAndThisProgramAreNeverForceQuit) {
  // A click on the desktop puts the shell in front, and track() then records it as the application
  // to act on.
  ASSERT_TRUE(control("click_desktop", Json::object()).ok());
  track();
  // The answer is a success although nothing is ended, so only the journal and the process list
  // can show the refusal.
  ASSERT_TRUE(act("forcequit").ok());
  EXPECT_TRUE(taskkills().empty());
  EXPECT_TRUE(alive(4120));
  // With no record, process 0 is refused without taskkill.
  menubar::menubar_records(*sh_)->front.set({});
  EXPECT_EQ(act("forcequit").error(), "Windows didn't let it close (is it a system or administrator app?)");
  EXPECT_TRUE(taskkills().empty());
}

TEST_F(MenuBarActions, SystemRowsOpenTheirPlacesAndRunTheirActions) {
  struct Case {
    const char* action;
    // Compared argument by argument, so a changed flag or an added argument fails the row.
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"f_docs", {"explorer", "shell:Personal"}},
      {"f_down", {"explorer", "shell:Downloads"}},
      {"f_desk", {"explorer", "shell:Desktop"}},
      {"f_pics", {"explorer", "shell:My Pictures"}},
      {"f_music", {"explorer", "shell:My Music"}},
      {"f_videos", {"explorer", "shell:My Video"}},
      {"f_apps", {"explorer", "shell:AppsFolder"}},
      {"f_new", {"explorer", "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"}},
      {"f_trash", {"explorer", "shell:RecycleBinFolder"}},
      {"about", {"explorer", "ms-settings:about"}},
      {"settings", {"explorer", "ms-settings:"}},
      {"store", {"explorer", "ms-windows-store:"}},
      {"tasks", {"taskmgr"}},
      {"restart", {"shutdown", "/r", "/t", "0"}},
      {"shutdown", {"shutdown", "/s", "/t", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const auto mark = journal_mark();
    ASSERT_TRUE(act(c.action).ok());
    // Any journal record with an argv counts as a started program, whichever operation made it.
    // Comparing the whole list therefore also catches a second program started beside the wanted
    // one.
    std::vector<std::vector<std::string>> started;
    for (const auto& r : sim_->journal(mark))
      if (r.args.contains("argv")) started.push_back(r.args["argv"].get<std::vector<std::string>>());
    EXPECT_EQ(started, std::vector<std::vector<std::string>>{c.argv});
  }
  // Sleep asks the power interface to suspend and starts no program.
  const auto mark = journal_mark();
  ASSERT_TRUE(act("sleep").ok());
  // The names are gathered first because suspending may stand among other records; only its
  // presence is asked for, not its place.
  std::vector<std::string> ops;
  for (const auto& r : sim_->journal(mark)) ops.push_back(r.op);
  EXPECT_NE(std::find(ops.begin(), ops.end(), "suspend"), ops.end());
  for (const auto& r : sim_->journal(mark)) EXPECT_FALSE(r.args.contains("argv")) << r.op;
  // Quillbeam's settings bring the main window forward; without one nothing happens.
  ASSERT_TRUE(act("quillbeam").ok());
}

}  // namespace
