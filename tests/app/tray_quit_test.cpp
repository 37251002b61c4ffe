/*
 * Exercises the tray menu, the ways to quit and the final stop of the app on a simulated platform
 * with a clock the test moves by hand. Tray events and page calls go in through the shell, whose
 * loop must be pumped before their effects show. Results are read back from emitted events,
 * recorded wall calls, stored settings and the counters cleanups, ends and ended_with. In the quit
 * tests a watchdog has to be asleep on the clock before the clock is advanced, and it reports the
 * end of the process by counting, so the test itself carries on.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app_fixture.h"
#include "base/file.h"
#include "control/control_state.h"
#include "control/device_calls.h"
#include "platform/sim/control.h"
#include "dock/taskbar_hide.h"
#include "state/events.h"

using namespace app_test;
using namespace std::chrono_literals;
using shell::TrayEvent;

TEST_F(AppTest, TrayItemsBringMainBackCheckPauseAndFollowTheLanguage) {
  ASSERT_TRUE(start().ok());
  ASSERT_TRUE(sh->hide("main").ok());
  tray_click("open");
  EXPECT_TRUE(main_visible());

  const auto hwnd = *sh->native_handle("main");
  // Minimized and then hidden, so the left click has two states to undo: showing the window alone
  // would leave it iconic.
  ASSERT_TRUE(sh->minimize("main").ok());
  ASSERT_TRUE(sh->hide("main").ok());
  sh->tray_event({TrayEvent::Kind::kRightClick, ""});
  sh->tray_event({TrayEvent::Kind::kDoubleClick, ""});
  sh->run_pending();
  EXPECT_FALSE(main_visible()) << "only a left click brings the window back";
  sh->tray_event({TrayEvent::Kind::kClick, ""});
  sh->run_pending();
  EXPECT_TRUE(main_visible());
  EXPECT_FALSE(sim->windows().is_iconic(hwnd)) << "and restores it";

  tray_click("pause");
  // An unknown id must do nothing: the count of one below belongs to the "pause" click alone.
  tray_click("no-such-item");
  const auto calls = wall.get();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "toggle_pause_all"), 1);

  // Check for updates: the settings view first, the result later (the endpoint is unreachable).
  sh->take_events();
  // Hidden again, so that seeing main after the click proves that the update item shows it.
  ASSERT_TRUE(sh->hide("main").ok());
  tray_click("update");
  EXPECT_TRUE(main_visible());
  auto go = events_named(state::event::kGoto);
  ASSERT_EQ(go.size(), 1u);
  EXPECT_EQ(go[0].label, "main");
  EXPECT_EQ(go[0].payload, "settings");
  ASSERT_TRUE(sh->run_until([&] { return !events_named(state::event::kUpdate).empty(); }, 20s));
  const Json update = events_named(state::event::kUpdate)[0].payload;
  EXPECT_EQ(update["checked"], true);
  EXPECT_TRUE(update["error"].is_string());
  EXPECT_TRUE(update["available"].is_null());

  // The language command relabels the same menu.
  ASSERT_EQ(*sh->invoke("main", "set_lang", Json{{"lang", "fr"}}), "fr");
  // The tests below rely on this order: index 3 is the autostart item, and its label ends in the
  // check mark.
  EXPECT_EQ(tray_items(), (std::vector<std::string>{"open=Ouvrir Quillbeam", "pause=Mettre en pause / reprendre tout",
                                                    "update=Rechercher des mises à jour",
                                                    "autostart=Lancer au démarrage [ ]", "-", "quit=Quitter"}));
  ASSERT_EQ(*sh->invoke("main", "set_lang", Json{{"lang", "es"}}), "es");
  EXPECT_EQ(tray_items()[3], "autostart=Iniciar con el ordenador [ ]");
}

TEST_F(AppTest, StartWithTheComputerMovesSettingEntryAndCheckMarkTogether) {
  ASSERT_TRUE(start().ok());
  sh->take_events();
  tray_click("autostart");
  EXPECT_TRUE(stored().autostart);
  // The last three characters are the mark itself, so this holds in whatever language the label
  // is.
  EXPECT_EQ(tray_items()[3].substr(tray_items()[3].size() - 3), "[x]");
  tray_click("autostart");
  EXPECT_FALSE(stored().autostart);
  EXPECT_EQ(tray_items()[3].substr(tray_items()[3].size() - 3), "[ ]");
  const auto calls = wall.get();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_autostart:on"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_autostart:off"), 1);
  EXPECT_EQ(events_to("main", state::event::kConfig).size(), 2u) << "one announcement per click";

  // The entry cannot be written: only the error stream hears of it; the setting stays as the
  // user asked, saved, and the check mark and the pages show it.
  autostart_fails = true;
  // Drops the two config events of the earlier clicks; the single one expected below is then this
  // click's.
  sh->take_events();
  CaptureCerr cerr;
  tray_click("autostart");
  EXPECT_EQ(cerr.text(), "Inicio con Windows: Couldn't turn on start with Windows\n");
  EXPECT_TRUE(stored().autostart);
  EXPECT_EQ(tray_items()[3].substr(tray_items()[3].size() - 3), "[x]");
  EXPECT_NE(base::read_file(app_dir() / "config.json")->find("\"autostart\": true"), std::string::npos);
  const auto config = events_to("main", state::event::kConfig);
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0].payload["autostart"], true);
}

TEST_F(AppTest, ClosingMainOnlyHidesIt) {
  ASSERT_TRUE(start().ok());
  // The request is turned into a hide: the window must survive it, because "open" shows that same
  // window again.
  sh->window_close_requested("main");
  sh->run_pending();
  EXPECT_TRUE(sh->has_window("main"));
  EXPECT_FALSE(main_visible());
  tray_click("open");
  EXPECT_TRUE(main_visible());
}

TEST_F(AppTest, QuitFromTheTrayOrAPageEndsTheLoopWithZeroAndCleansUpOnce) {
  for (const char* from : {"tray", "page"}) {
    SCOPED_TRACE(from);
    // Both rounds share one fixture, so the counters start again by hand.
    cleanups = 0;
    ends = 0;
    options.wall.attach_wall_window = [this](std::uint64_t i) {
      return sh->create_window({.label = "wall-" + std::to_string(i), .page = "wall.html"});
    };
    make();
    std::vector<std::string> windows_at_exit;
    // Either quit is queued before the loop runs; sh->run then handles it and returns the exit
    // code.
    if (std::string(from) == "tray") {
      sh->tray_event({TrayEvent::Kind::kMenuItem, "quit"});
    } else {
      sh->post([this] {
        sh->handle_call({"main"}, "app_quit", Json::object(), shell::Reply([](bool, Json) {}));
      });
    }
    const int code = sh->run([&](shell::RunEvent& e) {
      // The app handles the event first, so the labels taken at kExit show what is left after its
      // own exit work.
      app->on_run_event(e);
      if (e.kind == shell::RunEvent::Kind::kExit) windows_at_exit = sh->window_labels();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(cleanups, 1);
    for (const auto& l : windows_at_exit) EXPECT_NE(l.rfind("wall-", 0), 0u) << "wallpaper windows go with the exit";

    // The watchdog still fires if the process outlived the loop; the clean-up is not repeated.
    ASSERT_TRUE(parked(1));
    clock.advance(3s);
    // The watchdog acts on its own thread, so its count is waited for rather than read at once.
    ASSERT_TRUE(sh->run_until([&] { return ends.load() == 1; }));
    EXPECT_EQ(ended_with, 0);
    EXPECT_EQ(cleanups, 1);
    app->stop();
  }
}

TEST_F(AppTest, TheWatchdogEndsAHungQuitAfterThreeSecondsButNotInTheMiddleOfTheCleanUp) {
  ASSERT_TRUE(start().ok());
  std::atomic<bool> release{false};
  std::atomic<bool> inside{false};
  // Holds the clean-up open: inside tells the test that it has begun, release lets it finish.
  cleanup_gate = [&] {
    inside = true;
    while (!release) std::this_thread::sleep_for(1ms);
  };
  // The loop's exit clean-up is under way and slow; the shell never finishes its exit.
  std::thread loop_cleanup([&] { app->cleanup_on_exit(); });
  // The quits come after this, so both watchdogs run out while a clean-up is already in progress.
  ASSERT_TRUE(sh->run_until([&] { return inside.load(); }));
  app->quit_app();
  app->quit_app();  // a second quit before the end: a second watchdog, still one clean-up
  ASSERT_TRUE(parked(2));  // and the two watchdogs
  // 2999 ms and then 1 ms reach the limit exactly. The real sleeps give a watchdog that fires too
  // early the time to be noticed.
  clock.advance(2999ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ends, 0) << "not before 3 s";
  clock.advance(1ms);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(ends, 0) << "not while the clean-up runs";
  release = true;
  loop_cleanup.join();
  // Each watchdog ends the process once the clean-up is over, hence two ends but still one
  // clean-up.
  ASSERT_TRUE(sh->run_until([&] { return ends.load() == 2; }));
  EXPECT_EQ(ended_with, 0);
  EXPECT_EQ(cleanups, 1);
}

TEST_F(AppTest, QuitWithAnOpenFileDialogPendingAnswersItCancelledAndTheWatchdogOutlivesTheStop) {
  make();
  // Shared because the posted job and the reply handler both hold it, and a std::promise cannot be
  // copied.
  auto picked = std::make_shared<std::promise<Json>>();
  auto answer = picked->get_future();
  sh->post([this, picked] {
    sh->handle_call({"main"}, "pick_files", Json{{"folder", false}},
                    shell::Reply([picked](bool ok, Json v) { picked->set_value(ok ? v : Json("error: " + v.dump())); }));
  });
  // The import task waits for its dialog; then the tray's quit.
  std::function<void()> quit_once_asked = [&] {
    // Posts itself again until the dialog is pending. Going back to the loop each time, instead of
    // spinning here, lets the import get as far as asking.
    if (sh->pending_dialogs().empty()) return sh->post(quit_once_asked);
    sh->tray_event({TrayEvent::Kind::kMenuItem, "quit"});
  };
  sh->post(quit_once_asked);
  EXPECT_EQ(sh->run([&](shell::RunEvent& e) { app->on_run_event(e); }), 0);

  // A bounded wait, so a reply that never comes fails the test instead of hanging it in get().
  ASSERT_EQ(answer.wait_for(2s), std::future_status::ready) << "the dialog was answered when exit began";
  EXPECT_EQ(answer.get(), Json::array()) << "as cancelled: nothing imported";
  EXPECT_TRUE(sh->pending_dialogs().empty());
  app->stop();
  // Whatever hangs after the threads are stopped, the watchdog still ends the process.
  ASSERT_TRUE(sh->run_until([&] { return clock.sleepers() >= 1; }));
  clock.advance(3s);
  ASSERT_TRUE(sh->run_until([&] { return ends.load() == 1; }));
  EXPECT_EQ(ended_with, 0);
}

TEST_F(AppTest, ATaskThatDoesNotEndInTimeEndsTheProcessInsteadOfHangingTheStop) {
  ASSERT_TRUE(start().ok());
  std::promise<void> release;
  std::promise<void> inside;
  app->runtime()->spawn([&inside, gate = release.get_future().share()] {
    inside.set_value();
    gate.wait();
  });
  // The task must already occupy its worker, so that stop() meets a running task and not a queued
  // one.
  inside.get_future().wait();
  const auto t0 = std::chrono::steady_clock::now();
  app->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, app::kWorkerStopLimit + 1s);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(ended_with, 0);
  EXPECT_EQ(cleanups, 1) << "Windows put back first, as the watchdog would";
  // The process end is only counted here, so the blocked task has to be let go before the promises
  // it uses are destroyed.
  release.set_value();
}

TEST_F(AppTest, ASoundDeviceThatNeverAnsweredEndsTheProcessAtTheStopInsteadOfHangingTheExit) {
  ASSERT_TRUE(start().ok());
  auto hang = [&](bool on) { ASSERT_TRUE(sim::apply_control(*sim, "device_hang", {{"call", "audio_volume"}, {"hang", on}}).ok()); };
  hang(true);
  // Short limits make the read give up after 50 ms. The unanswered volume comes back as no value,
  // while the device call itself is still stuck when stop() begins.
  control::device_calls(*sh)->set_limits({50ms, 50ms});
  EXPECT_EQ(control::read_control_state(*sh, *sim, false).volume, std::nullopt);
  app->stop();
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(ended_with, 0);
  EXPECT_EQ(cleanups, 1) << "Windows put back first, as the watchdog would";
  hang(false);  // for the test's own shell to go
}

TEST_F(AppTest, TheTaskbarToggleStoresTheSettingAndTheExitShowsTheTaskbarAgain) {
  ASSERT_TRUE(start().ok());
  const auto dir = *sh->app_data_dir();
  const auto bars = dock::find_taskbar_windows(sim->windows());
  ASSERT_EQ(bars.size(), 2u);

  // No dock window: stored and answered, the taskbar left alone.
  auto r = sh->invoke("main", "toggle_win_taskbar");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, true);
  EXPECT_TRUE(state::app_state(*sh).lock()->config.hide_taskbar);
  EXPECT_TRUE(sim->windows().is_window_visible(bars[0]));

  // The command left the bars alone, so they are hidden directly here; otherwise the clean-up
  // would have nothing to undo.
  ASSERT_TRUE(dock::set_taskbar_hidden(*sim, dir, true));
  app->cleanup_on_exit();
  for (auto h : bars) EXPECT_TRUE(sim->windows().is_window_visible(h));
  EXPECT_FALSE(dock::taskbar_hidden_backup_exists(dir));
  EXPECT_TRUE(state::app_state(*sh).lock()->config.hide_taskbar) << "the setting outlives the exit";
  app->stop();
}
