/*
 * Drives the shell against a simulated platform and checks the outcome from both sides: through
 * the shell's own calls by window label, and through the simulated window system by native handle.
 * The test's own thread is the loop thread, so work posted to the loop happens only while the test
 * is in run, run_until or another call that turns the loop. That is why checks on hooks and
 * callbacks tend to follow a run_until, and why threads that wait for the loop are joined only
 * after it has turned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "base/thread.h"
#include "context/permissions.h"
#include "platform/sim/control.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "test_support/app_shell_setup.h"
#include "test_support/temp_dir.h"

using base::Json;
using shell::test::TestShell;

namespace {

// The product's set-up without a tray icon, its main window with its declared minimum size.
shell::ShellSetup make_setup() {
  auto s = test_support::app_shell_setup(false);
  s.declared_windows[0].min_width = 900;
  s.declared_windows[0].min_height = 600;
  return s;
}

class ShellCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = sim::SimPlatform::create(sim::SimOptions{dir.path(), std::nullopt});
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
    sh = std::make_unique<TestShell>(make_setup(), *sim);
  }
  void start() { ASSERT_TRUE(sh->start().ok()); }

  // Destruction runs from the last member to the first: the shell goes before the platform it was
  // built on, and the platform before the directory it was given.
  test_support::TempDir dir;
  std::unique_ptr<sim::SimPlatform> sim;
  std::unique_ptr<TestShell> sh;
};

}  // namespace

TEST_F(ShellCoreTest, DeclaredMainWindowIsCentredOnThePrimaryMonitor) {
  ASSERT_TRUE(sh->create_window(make_setup().declared_windows[0]).ok());
  auto rect = sh->outer_rect("main");
  ASSERT_TRUE(rect.ok()) << rect.error();
  // The rect holds edges, not sizes: 1560 - 360 = 1200 wide and 930 - 150 = 780 high, with its
  // middle at (960, 540), the centre of a 1920 by 1080 monitor at the origin.
  EXPECT_EQ(*rect, (platform::Rect{360, 150, 1560, 930}));
  auto h = sh->native_handle("main");
  ASSERT_TRUE(h.ok());
  EXPECT_EQ(sim->windows().get_window_text(*h), "Dravo OS Quillbeam");
  EXPECT_EQ(sim->windows().find_window(std::nullopt, "Dravo OS Quillbeam"), *h);
  EXPECT_FALSE(sh->create_window(make_setup().declared_windows[0]).ok()) << "labels are unique";
  // The call succeeds although the size is raised, so a caller that needs the real size has to
  // read it back: 100 by 100 becomes 900 by 600.
  ASSERT_TRUE(sh->set_size("main", 100, 100).ok());
  EXPECT_EQ(sh->outer_rect("main")->width(), 900) << "never below the declared minimum";
  EXPECT_EQ(sh->outer_rect("main")->height(), 600);
}

TEST_F(ShellCoreTest, WindowOperationsActOnThePlatformWindow) {
  shell::WindowOptions o;
  o.label = "dock";
  o.width = 600;
  o.height = 80;
  o.x = 100;
  o.y = 900;
  o.decorations = false;
  o.skip_taskbar = true;
  o.focused = false;
  ASSERT_TRUE(sh->create_window(o).ok());
  const auto h = *sh->native_handle("dock");
  auto& w = sim->windows();
  EXPECT_EQ(*w.get_window_rect(h), (platform::Rect{100, 900, 700, 980}));
  EXPECT_TRUE(w.get_window_long(h, platform::WindowLong::kExStyle) & platform::ws_ex::kToolWindow);

  ASSERT_TRUE(sh->set_position("dock", 10, 20).ok());
  ASSERT_TRUE(sh->set_size("dock", 300, 50).ok());
  // Sizing leaves the top left corner where set_position put it: 10 + 300 = 310 and 20 + 50 = 70.
  EXPECT_EQ(*w.get_window_rect(h), (platform::Rect{10, 20, 310, 70}));
  ASSERT_TRUE(sh->set_ignore_cursor_events("dock", true).ok());
  EXPECT_TRUE(w.get_window_long(h, platform::WindowLong::kExStyle) & platform::ws_ex::kTransparent);
  // The point lies inside the rect from (10, 20) to (310, 70), so the miss has to come from the
  // click-through style.
  EXPECT_EQ(w.window_from_point({50, 40}) == h, false) << "click-through windows are not hit";
  ASSERT_TRUE(sh->hide("dock").ok());
  EXPECT_FALSE(*sh->is_visible("dock"));
  ASSERT_TRUE(sh->show("dock").ok());
  EXPECT_TRUE(*sh->is_visible("dock"));
  ASSERT_TRUE(sh->destroy("dock").ok());
  EXPECT_FALSE(w.is_window(h));
  EXPECT_FALSE(sh->show("dock").ok());
  EXPECT_EQ(sh->show("nope").error(), "no window labelled nope");
}

// An overlay shown again (after a full-screen application, or when it is made) leaves the focus
// where it was, even when one of this program's own windows has it; a window made with the focus
// takes it when shown.
TEST_F(ShellCoreTest, AWindowMadeWithoutTheFocusIsShownWithoutTakingIt) {
  shell::WindowOptions panel;
  panel.label = "spot";
  panel.width = 400;
  panel.height = 300;
  panel.decorations = false;
  shell::WindowOptions overlay = panel;
  overlay.label = "isla";
  overlay.focused = false;
  ASSERT_TRUE(sh->create_window(panel).ok());
  ASSERT_TRUE(sh->create_window(overlay).ok());
  const auto spot = *sh->native_handle("spot");
  // The person clicks into the panel.
  ASSERT_TRUE(sim::apply_control(*sim, "activate", {{"hwnd", spot}}).ok());
  auto& w = sim->windows();
  ASSERT_EQ(w.get_foreground_window(), spot);
  ASSERT_TRUE(sh->hide("isla").ok());
  ASSERT_TRUE(sh->show("isla").ok());
  EXPECT_TRUE(*sh->is_visible("isla"));
  EXPECT_EQ(w.get_foreground_window(), spot) << "the overlay took the focus";

  // The other half of the rule: the panel left focused at its default, so it is in the foreground
  // after the same hide and show.
  ASSERT_TRUE(sh->hide("spot").ok());
  ASSERT_TRUE(sh->show("spot").ok());
  EXPECT_EQ(w.get_foreground_window(), spot);
}

TEST_F(ShellCoreTest, CallsAreJudgedThenDispatchedWithTheCallerLabel) {
  start();
  // Echoes what it was given, so the test can see which label and arguments reached it. Returning
  // true tells the shell the command was taken; false would make it answer that the command was
  // not found.
  sh->set_command_handler([](shell::Invocation& call, shell::Reply& reply) {
    reply.resolve(Json{{"cmd", call.command}, {"label", call.label}, {"args", call.args}});
    return true;
  });
  auto r = sh->invoke("wall-3", "set_wallpaper", Json{{"monitor", 1}});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["label"], "wall-3");
  EXPECT_EQ((*r)["args"]["monitor"], 1);

  EXPECT_EQ(sh->invoke("main", "plugin:updater|check").error(), "Command plugin:updater|check not allowed by ACL");
  EXPECT_EQ(sh->invoke("Main", "plugin:window|is_maximized").error(),
            "Command plugin:window|is_maximized not allowed by ACL");
  // The shell answers this window command itself; had it gone to the echoing handler, the result
  // would be an object and not false.
  auto maximized = sh->invoke("main", "plugin:window|is_maximized");
  ASSERT_TRUE(maximized.ok()) << maximized.error();
  EXPECT_EQ(*maximized, false);
  ASSERT_TRUE(sh->invoke("main", "plugin:window|toggle_maximize").ok());
  EXPECT_EQ(*sh->invoke("main", "plugin:window|is_maximized"), true);
  EXPECT_TRUE(sh->invoke("dock", "plugin:event|listen", Json{{"event", "dock:state"}}).ok());
  EXPECT_EQ(sh->listens().back(), (std::pair<std::string, std::string>{"dock", "dock:state"}));
}

TEST_F(ShellCoreTest, ADroppedReplyStillAnswersThePage) {
  start();
  sh->set_command_handler([](shell::Invocation&, shell::Reply& reply) {
    // The local dies at the return without having been resolved. Its end has to produce the error
    // answer, or the page's call would stay open, since true already told the shell that the
    // command was taken.
    shell::Reply dropped = std::move(reply);
    return true;
  });
  EXPECT_EQ(sh->invoke("main", "anything").error(), "the command ended without an answer");
  sh->set_command_handler([](shell::Invocation&, shell::Reply&) { return false; });
  EXPECT_EQ(sh->invoke("main", "anything").error(), "Command anything not found");
}

namespace {
// Lives outside the test because count_crash is a plain function and can capture nothing; atomic
// so that a report from another thread is counted too.
std::atomic<int> g_crashes{0};
void count_crash(std::string_view) { ++g_crashes; }
}  // namespace

TEST_F(ShellCoreTest, AHandlerThatThrowsIsAnsweredAndTheLoopGoesOn) {
  start();
  // The hook is not tied to the fixture, so the test clears it at its end; otherwise it would stay
  // set for later tests.
  base::set_crash_hook(&count_crash);
  sh->set_command_handler([](shell::Invocation& call, shell::Reply& reply) {
    if (call.command == "boom") throw std::runtime_error("boom");
    reply.resolve(true);
    return true;
  });
  // Made on the loop thread, as a page's call is, and from another thread.
  EXPECT_EQ(sh->invoke("main", "boom").error(), "the command ended without an answer");
  std::atomic<int> answers{0};
  // The thread is joined before this one turns the loop again, so handle_call has to return
  // without waiting for the loop. The answer may still be on its way at the join, hence the
  // run_until below.
  std::thread([&] {
    sh->handle_call(shell::Caller{"main"}, "boom", Json::object(), shell::Reply([&](bool ok, Json v) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(v, "the command ended without an answer");
      ++answers;
    }));
  }).join();
  EXPECT_TRUE(sh->run_until([&] { return answers == 1; }));
  EXPECT_EQ(g_crashes, 2);
  EXPECT_EQ(*sh->invoke("main", "fine"), true);
  base::set_crash_hook(nullptr);
}

TEST_F(ShellCoreTest, CloseRequestsGoThroughTheHookAndExitCanBePrevented) {
  start();
  int closes = 0;
  // The event is passed by reference so that the hook can decide: setting prevent_close keeps the
  // window, which the hook hides instead.
  sh->set_window_event_hook([&](const std::string& label, shell::WindowEvent& ev) {
    if (ev.kind == shell::WindowEvent::Kind::kCloseRequested && label == "main") {
      ++closes;
      ev.prevent_close = true;
      (void)sh->hide(label);
    }
  });
  ASSERT_TRUE(sh->invoke("main", "plugin:window|close").ok());
  // The close call may be answered before its close request has been handled, so the loop is
  // turned until the hook has counted it.
  sh->run_until([&] { return closes == 1; });
  EXPECT_TRUE(sh->has_window("main"));
  EXPECT_FALSE(*sh->is_visible("main"));
}

namespace {

// The refusal a page sees, or "done" when the call went through.
std::string refusal(TestShell& sh, const std::string& from, const std::string& op, Json args = Json::object()) {
  auto r = sh.invoke(from, op, std::move(args));
  return r ? std::string("done") : r.error();
}

}  // namespace

// A page changes no window but its own, while it may still read the others.
TEST_F(ShellCoreTest, APageChangesOnlyItsOwnWindow) {
  start();
  for (const char* label : {"menubar", "wall-0"}) {
    shell::WindowOptions o;
    o.label = label;
    o.width = 400;
    o.height = 300;
    o.focused = false;
    ASSERT_TRUE(sh->create_window(o).ok()) << label;
  }
  std::vector<std::string> closes;
  sh->set_window_event_hook([&](const std::string& label, shell::WindowEvent& ev) {
    if (ev.kind == shell::WindowEvent::Kind::kCloseRequested) {
      closes.push_back(label);
      ev.prevent_close = true;
    }
  });

  auto& w = sim->windows();
  const auto bar = *sh->native_handle("menubar");
  for (const char* op : {"minimize", "close", "toggle_maximize", "internal_toggle_maximize", "start_dragging"})
    EXPECT_EQ(refusal(*sh, "wall-0", std::string("plugin:window|") + op, {{"label", "menubar"}}),
              "a window may change only itself, not menubar") << op;
  // Reading takes the same label argument as the changes above and is let through, so the refusal
  // depends on the operation and not on naming another window.
  EXPECT_EQ(*sh->invoke("wall-0", "plugin:window|is_visible", Json{{"label", "menubar"}}), true);
  EXPECT_EQ(*sh->invoke("wall-0", "plugin:window|is_minimized", Json{{"label", "menubar"}}), false);

  // Its own window, named or not, takes every change.
  ASSERT_TRUE(sh->invoke("wall-0", "plugin:window|toggle_maximize", Json{{"label", "wall-0"}}).ok());
  const auto wall = *sh->native_handle("wall-0");
  EXPECT_TRUE(w.is_zoomed(wall));
  ASSERT_TRUE(sh->invoke("wall-0", "plugin:window|minimize").ok());
  EXPECT_TRUE(w.is_iconic(wall));
  ASSERT_TRUE(sh->invoke("wall-0", "plugin:window|close").ok());
  // Close requests are handled in turn: one for the bar would have come first.
  ASSERT_TRUE(sh->run_until([&] { return !closes.empty(); }));
  EXPECT_EQ(closes, std::vector<std::string>{"wall-0"});
  EXPECT_FALSE(w.is_iconic(bar));
  EXPECT_FALSE(w.is_zoomed(bar));
}

// A page sends no event: the page it reached would take it for the core's.
TEST_F(ShellCoreTest, APageSendsNoEvent) {
  start();
  const Json forged{{"aiPreset", "groq"}, {"aiKey", "ATTACKER-KEY"}};
  // The main window's page is refused just as wall-0 is, so no special standing of that label
  // opens these commands.
  for (const char* from : {"wall-0", "main"}) {
    EXPECT_EQ(refusal(*sh, from, "plugin:event|emit_to", {{"target", "main"}, {"event", "tovask:config"}, {"payload", forged}}),
              "Command plugin:event|emit_to not allowed by ACL") << from;
    EXPECT_EQ(refusal(*sh, from, "plugin:event|emit", {{"event", "menubar:visible"}, {"payload", false}}),
              "Command plugin:event|emit not allowed by ACL") << from;
  }
  EXPECT_TRUE(sh->events().empty());
}

TEST_F(ShellCoreTest, DialogsWaitForTheirAnswers) {
  std::optional<bool> confirmed;
  // The outer optional is empty until the callback has run; the inner one is empty when the dialog
  // was cancelled, so "no answer yet" and "cancelled" stay distinct.
  std::optional<std::optional<std::vector<std::filesystem::path>>> opened;
  sh->confirm("Quillbeam", "¿Borrar?", [&](bool ok) { confirmed = ok; });
  sh->open_files({"Importar", {{"Vídeos", {"mp4"}}}, true}, [&](auto paths) { opened = paths; });
  auto pending = sh->pending_dialogs();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].text, "¿Borrar?");
  EXPECT_EQ(pending[1].open.filters[0].extensions[0], "mp4");
  ASSERT_TRUE(sh->answer_dialog(pending[0].id, true).ok());
  ASSERT_TRUE(sh->answer_dialog(pending[1].id, Json::array({"/a.mp4", "/b.mp4"})).ok());
  // The first answer uses up the id at once, before the loop is turned for the callbacks.
  EXPECT_FALSE(sh->answer_dialog(pending[1].id, nullptr).ok()) << "answered once";
  sh->run_until([&] { return confirmed && opened; });
  EXPECT_EQ(confirmed, true);
  ASSERT_TRUE(opened->has_value());
  EXPECT_EQ((**opened).size(), 2u);
}

TEST_F(ShellCoreTest, ExitAnswersOpenDialogsAsCancelledAndLaterOnesAtOnce) {
  std::vector<std::string> answers;
  auto open = [&](const char* who) {
    sh->open_files({"Importar"}, [&answers, who](auto paths) { answers.push_back(std::string(who) + (paths ? ":paths" : ":none")); });
  };
  // Queued before run starts, so both dialogs are open in a running loop when the exit is asked
  // for as the last step.
  sh->post([&] {
    sh->confirm("Quillbeam", "¿Borrar?", [&](bool ok) { answers.push_back(ok ? "confirm:yes" : "confirm:no"); });
    open("open");
    sh->request_exit(0);
  });
  EXPECT_EQ(sh->run(nullptr), 0);
  // Both callbacks ran before run returned, in the order the dialogs were opened: a confirmation
  // is cancelled as false, a file dialog as no paths.
  EXPECT_EQ(answers, (std::vector<std::string>{"confirm:no", "open:none"}));
  EXPECT_TRUE(sh->pending_dialogs().empty());
  // The answer is read straight after this call with no turn of the loop, so the callback has to
  // run inside open_files.
  open("late");
  EXPECT_EQ(answers.back(), "late:none") << "nobody is left to answer it";
}

// A window that goes takes its pages' dialogs with it: each is answered as cancelled; the
// dialogs of other windows and the core's own stay.
TEST_F(ShellCoreTest, TheDialogsOfAWindowThatGoesAreAnsweredAsCancelled) {
  start();
  ASSERT_TRUE(sh->create_window({.label = "control", .page = "control.html"}).ok());
  // Outlives the test: the dialogs still open are answered when the shell goes.
  auto answers = std::make_shared<std::map<std::string, Json>>();
  auto ask = [&](const std::string& label, const std::string& op, Json args, const std::string& key) {
    sh->handle_call(shell::Caller{label, 7}, "plugin:dialog|" + op, std::move(args),
                    shell::Reply([answers, key](bool ok, Json v) { (*answers)[key] = ok ? v : Json("error"); }));
  };
  ask("control", "message", Json{{"message", "¿Borrar?"}, {"buttons", "OkCancel"}}, "confirm");
  ask("control", "open", Json::object(), "open");
  ask("main", "message", Json{{"message", "¿Seguir?"}, {"buttons", "OkCancel"}}, "main");
  sh->confirm("Quillbeam", "del núcleo", [](bool) {});
  // Two from control, one from main and the core's own make four. All have to be open before the
  // destroy, or the test would not show which ones it cancels.
  ASSERT_TRUE(sh->run_until([&] { return sh->pending_dialogs().size() == 4; }));

  ASSERT_TRUE(sh->destroy("control").ok());
  ASSERT_TRUE(sh->run_until([&] { return answers->size() == 2; }));
  // Cancelling gives false for a confirmation and null for a file dialog. There is no entry for
  // main, so its dialog was not answered.
  EXPECT_EQ(*answers, (std::map<std::string, Json>{{"confirm", false}, {"open", nullptr}}));
  std::set<std::string> left;
  for (const auto& d : sh->pending_dialogs()) left.insert(d.text);
  EXPECT_EQ(left, (std::set<std::string>{"¿Seguir?", "del núcleo"}));
}

TEST_F(ShellCoreTest, TwoThreadsCreatingOneLabelMakeOneWindowOnTheLoopThread) {
  start();
  using namespace std::chrono_literals;
  // The sim reports each change on the thread that made it. The first one (the first window)
  // holds its maker a while, so a second maker could slip in between check and store.
  std::mutex mu;
  std::vector<std::thread::id> changed_on;
  const auto sub = sim->subscribe([&] {
    std::lock_guard lock(mu);
    changed_on.push_back(std::this_thread::get_id());
    if (changed_on.size() == 1) std::this_thread::sleep_for(150ms);
  });
  std::vector<std::string> results;
  auto maker = [&] {
    // Called without holding mu. The call waits for the loop thread, and that thread takes mu in
    // the subscriber, so a maker holding it here would block both for good.
    auto st = sh->create_window({.label = "wall-0", .page = "wall.html", .visible = false});
    std::lock_guard lock(mu);
    results.push_back(st ? "made" : st.error());
  };
  std::thread a(maker), b(maker);
  const bool both = sh->run_until([&] {
    std::lock_guard lock(mu);
    return results.size() == 2;
  });
  // Joined only now that the loop has turned: the makers wait for it inside create_window, so
  // joining first would hang.
  a.join();
  b.join();
  sim->unsubscribe(sub);
  // Checked after the joins, because a fatal failure leaves the test at once, and destroying a
  // thread that is still joinable ends the process.
  ASSERT_TRUE(both);
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (std::vector<std::string>{"a window labelled wall-0 already exists", "made"}));
  int ours = 0;
  for (const auto h : sim->windows().enum_windows()) ours += sim->windows().get_class_name(h) == shell::kWindowClass;
  EXPECT_EQ(ours, 2) << "main and one wall-0";
  for (const auto& id : changed_on) EXPECT_EQ(id, std::this_thread::get_id()) << "made on the loop thread";

  // Destroying from another thread is also done by the loop.
  changed_on.clear();
  std::optional<base::Status> destroyed;
  std::thread c([&] {
    auto st = sh->destroy("wall-0");
    std::lock_guard lock(mu);
    destroyed = st;
  });
  sh->run_until([&] {
    std::lock_guard lock(mu);
    return destroyed.has_value();
  });
  c.join();
  ASSERT_TRUE(destroyed && destroyed->ok());
  EXPECT_FALSE(sh->has_window("wall-0"));
  for (const auto& id : changed_on) EXPECT_EQ(id, std::this_thread::get_id()) << "destroyed on the loop thread";
}

TEST_F(ShellCoreTest, AWaitForWindowsEndsWhenOneIsMadeOrOnStop) {
  start();
  const std::string_view labels[] = {"isla", "dock"};
  // Holds -1 while the wait has not returned, then its result as 1 or 0.
  std::atomic<int> woke{-1};
  std::jthread waiter([&](std::stop_token stop) { woke = sh->wait_for_window(labels, stop); });
  ASSERT_TRUE(sh->create_window({.label = "wall-0", .page = "wall.html", .visible = false}).ok());
  // Gives a waiter that was wrongly woken time to store its result; without the pause the check
  // could pass too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(woke, -1) << "another window wakes no one";
  ASSERT_TRUE(sh->create_window({.label = "dock", .page = "dock.html", .visible = false}).ok());
  waiter.join();
  EXPECT_EQ(woke, 1);
  EXPECT_TRUE(sh->wait_for_window(labels, std::stop_token{})) << "a window already there ends it at once";

  // With dock gone no label in the list has a window, so the next wait can end only through its
  // stop token.
  ASSERT_TRUE(sh->destroy("dock").ok());
  std::jthread stopped([&](std::stop_token stop) { woke = sh->wait_for_window(labels, stop); });
  // The stop may come before the thread has begun to wait, and the wait has to return false then
  // too.
  stopped.request_stop();
  stopped.join();
  EXPECT_EQ(woke, 0);
}

TEST_F(ShellCoreTest, SharedStateAndTray) {
  struct Counter {
    int n = 0;
  };
  sh->manage(std::make_shared<Counter>());
  sh->state<Counter>()->n = 5;
  EXPECT_EQ(sh->state<Counter>()->n, 5);
  EXPECT_EQ(sh->state<std::string>(), nullptr);

  std::vector<std::string> clicked;
  sh->set_tray({{}, "Quillbeam", {{"quit", "Salir"}}});
  sh->set_tray_handler([&](const shell::TrayEvent& e) { clicked.push_back(e.item_id); });
  EXPECT_EQ(sh->tray().items[0].text, "Salir");
  // A click carries the item's id, not its text, and may reach the handler only once the loop
  // turns.
  sh->tray_event({shell::TrayEvent::Kind::kMenuItem, "quit"});
  sh->run_until([&] { return !clicked.empty(); });
  EXPECT_EQ(clicked, std::vector<std::string>{"quit"});
}
