// Window actions on the sim: the front, minimise and maximise, close, and ending a process
// through taskkill, which must never reach this process or the desktop's.
#include <gtest/gtest.h>

#include "dock/window_actions.h"
#include "dock/sim_fixture.h"
#include "state/lang.h"

namespace dock_test {
namespace {

using platform::Hwnd;

// Spelled out here and not taken from the code under test, so a change of wording is noticed.
constexpr const char* kRefusedEn = "Windows didn't let it close (is it a system or administrator app?)";

// The windows and process ids used below, such as 6020 and 4120, come from the scenario of the
// base fixture.
class WindowActionsTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // The language is set without naming a shell or sim, so it is shared by the whole process;
    // setting it here keeps one test's choice from reaching the next.
    state::set_ui_lang(state::UiLang::kEnglish);
  }
  Hwnd window(const char* cls) { return sim->windows().find_window(std::string(cls), std::nullopt); }
  // Lists the attempts, failed ones included, which lets a test prove that a refused process never
  // got as far as taskkill. The op is checked first because other journal entries need not have an
  // argv.
  std::vector<std::vector<std::string>> taskkills() {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : sim->journal())
      if (r.op == "run" && r.args["argv"][0] == "taskkill") out.push_back(r.args["argv"].get<std::vector<std::string>>());
    return out;
  }
  bool process_alive(platform::Pid pid) {
    for (const auto& p : sim->processes().list())
      if (p.pid == pid) return true;
    return false;
  }
};

TEST_F(WindowActionsTest, ActivateRestoresAMinimisedWindowAndTapsAltWhenRefused) {
  const Hwnd paint = window("MSPaintApp");
  ASSERT_TRUE(sim->windows().is_iconic(paint));
  // Notepad is in front, and the user's last input went to it: the first request is refused.
  EXPECT_TRUE(dock::activate_window(*sim, paint));
  EXPECT_FALSE(sim->windows().is_iconic(paint));
  EXPECT_EQ(sim->windows().get_foreground_window(), paint);
  int alt_taps = 0;
  // The journal holds each key event on its own, so one tap of Alt counts twice.
  for (const auto& r : sim->journal())
    if (r.op == "send_input" && r.args["vk"] == platform::vk::kMenu) ++alt_taps;
  EXPECT_EQ(alt_taps, 2);  // down and up

  // Under this rule even the Alt tap does not help, and the function has to report false instead
  // of assuming the front was gained.
  sim->set_foreground_rule(sim::ForegroundRule::kRefuse);
  EXPECT_FALSE(dock::activate_window(*sim, window("Notepad")));
}

TEST_F(WindowActionsTest, ActionsByName) {
  const Hwnd notepad = window("Notepad");
  auto& w = sim->windows();
  dock::window_action(*sim, notepad, "maximize");
  EXPECT_TRUE(w.is_zoomed(notepad));
  // The same name works both ways: on a window that is already maximised it restores it.
  dock::window_action(*sim, notepad, "maximize");
  EXPECT_FALSE(w.is_zoomed(notepad));
  dock::window_action(*sim, notepad, "minimize");
  EXPECT_TRUE(w.is_iconic(notepad));
  // An unknown name is ignored, so the window stays as the step before left it.
  dock::window_action(*sim, notepad, "shake");
  EXPECT_TRUE(w.is_iconic(notepad));
  dock::window_action(*sim, notepad, "close");
  EXPECT_FALSE(w.is_window(notepad));
  const Hwnd edge = window("Chrome_WidgetWin_1"), cabinet = window("CabinetWClass");
  // Closing takes a list, so all windows of one application can go in a single call.
  dock::close_window(*sim, {edge, cabinet});
  EXPECT_FALSE(w.is_window(edge) || w.is_window(cabinet));
}

TEST_F(WindowActionsTest, ForceQuitEndsTheOwnerOfTheWindow) {
  const Hwnd edge = window("Chrome_WidgetWin_1");
  ASSERT_TRUE(dock::force_quit_window(*sim, edge).ok());
  // /F ends the process without asking it and /T takes its children along. The id is that of the
  // window's owner.
  EXPECT_EQ(taskkills(), (std::vector<std::vector<std::string>>{{"taskkill", "/PID", "6020", "/F", "/T"}}));
  EXPECT_FALSE(process_alive(6020));
  EXPECT_FALSE(sim->windows().is_window(edge));
  EXPECT_TRUE(process_alive(5312));
}

TEST_F(WindowActionsTest, ForceQuitFailures) {
  // A process that is gone: taskkill says so with its exit code.
  auto gone = dock::force_quit_process(*sim, 9999);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), kRefusedEn);
  // The failed attempt still counts as one run. The later checks for 1 rely on this, as none of
  // the refusals may add to it.
  EXPECT_EQ(taskkills().size(), 1u);

  // This process and the desktop's are never handed to taskkill.
  const platform::Pid self = sim->processes().current_pid();
  for (platform::Pid pid : {self, platform::Pid{4120}, platform::Pid{0}}) {
    auto refused = dock::force_quit_process(*sim, pid);
    ASSERT_FALSE(refused.ok()) << pid;
    EXPECT_EQ(refused.error(), kRefusedEn);
  }
  // This handle names no window, so there is no owner to look up and taskkill must not be started
  // with a made-up id.
  auto stale = dock::force_quit_window(*sim, 0x7777);
  EXPECT_FALSE(stale.ok());
  EXPECT_EQ(taskkills().size(), 1u);
  EXPECT_TRUE(process_alive(4120));

  // A hosted application's frame belongs to the frame host, which holds every such frame.
  auto frame = sim->add_window(base::parse_json(R"({"rect": {"x": 10, "y": 10, "width": 300, "height": 200}, "class": "ApplicationFrameWindow", "title": "Calc", "pid": 7460})").value());
  ASSERT_TRUE(frame.ok());
  EXPECT_FALSE(dock::force_quit_window(*sim, *frame).ok());  // suspended: nothing to end
  // The content is a child of the frame and is created by the test, so its owner is this process.
  // Looking through the frame to the application inside therefore ends at a process that must be
  // refused.
  platform::CreateWindowParams content{"Content", "", 0x50000000, 0, {0, 0, 10, 10}, *frame};
  ASSERT_TRUE(sim->windows().create_window(content));  // hosted by this process
  EXPECT_FALSE(dock::force_quit_window(*sim, *frame).ok());
  EXPECT_EQ(taskkills().size(), 1u);
  // The frame host survives both tries; ending it would take down every application it frames.
  EXPECT_TRUE(process_alive(7460));

  state::set_ui_lang(state::UiLang::kSpanish);
  // The text is chosen when the failure happens, so the same call now answers in Spanish.
  EXPECT_EQ(dock::force_quit_process(*sim, 9999).error(), "Windows no dejó cerrarla (¿es del sistema o de administrador?)");
  state::set_ui_lang(state::UiLang::kEnglish);
}

// Two families: 100 has the child 104, which has the child 108, and 112 has the child 116. This
// checks the sim's own taskkill, which the force-quit tests depend on.
TEST(SimTaskkill, EndsTheTreeOnlyWhenAsked) {
  test_support::TempDir root;
  auto made = sim::SimPlatform::create({root.path(), base::parse_json(R"({
    "processes": [{"pid": 100, "exe": "app.exe", "path": "app.exe"},
                  {"pid": 104, "exe": "helper.exe", "parent": 100, "path": "helper.exe"},
                  {"pid": 108, "exe": "worker.exe", "parent": 104, "path": "worker.exe"},
                  {"pid": 112, "exe": "other.exe", "path": "other.exe"},
                  {"pid": 116, "exe": "child.exe", "parent": 112, "path": "child.exe"}],
    "windows": [{"rect": {"x": 10, "y": 10, "width": 300, "height": 200}, "class": "Worker", "title": "Worker", "pid": 108}]})").value()});
  ASSERT_TRUE(made.ok()) << made.error();
  auto& p = (*made)->processes();
  // Keeps only the ids of this scenario, since the list may hold processes of the sim's own.
  auto alive = [&] {
    std::vector<platform::Pid> out;
    for (const auto& e : p.list())
      if (e.pid >= 100 && e.pid <= 116) out.push_back(e.pid);
    return out;
  };
  const Hwnd worker = (*made)->windows().find_window(std::string("Worker"), std::nullopt);
  ASSERT_TRUE(worker);

  struct Step {
    std::vector<std::string> argv;
    int exit_code;
    std::vector<platform::Pid> alive;
  };
  // The steps share one sim, so their order matters. Without /T the child 116 outlives 112. With
  // /T the grandchild 108 goes along with 100. The repeat finds no such process and exits with
  // 128, the failure that force quit turns into its message.
  const Step steps[] = {
      {{"taskkill", "/PID", "112", "/F"}, 0, {100, 104, 108, 116}},
      {{"taskkill", "/PID", "100", "/F", "/T"}, 0, {116}},
      {{"taskkill", "/PID", "100", "/F", "/T"}, 128, {116}},
  };
  for (const auto& step : steps) {
    auto run = p.run({step.argv});
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run->exit_code, step.exit_code) << step.argv[2];
    EXPECT_EQ(alive(), step.alive) << step.argv[2];
  }
  // The window belonged to 108, two levels below the process named, so windows go with each
  // process of the tree and not just with its root.
  EXPECT_FALSE((*made)->windows().is_window(worker));
}

}  // namespace
}  // namespace dock_test
