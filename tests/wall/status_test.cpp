/*
 * Checks how it is decided whether each monitor's wallpaper plays, and how that decision reaches
 * the windows. Simulated windows, power and settings go in; a status with a playing flag, a reason
 * and a visible share comes out, is compared with the stored list and is announced where it
 * differs. Some tests compute or publish statuses directly, others run monitor_tick or the whole
 * loop on a manual clock, so that time moves only when the test says so. The last two use desktops
 * of their own to check which windows count as cover.
 */
#include <thread>

#include "base/thread.h"
#include "desk/cover.h"
#include "wall/coverage.h"
#include "wall/desktop_cover.h"
#include "wall/monitor_loop.h"
#include "wall/status.h"
#include "wall/windows.h"
#include "wall_fixture.h"

namespace {
using base::Json;
using wall_test::WallTest;

// Starts the default desktop with a wallpaper on monitor 0 only and attaches its wall window.
// Monitor 1 stays unassigned, which is why its reason is "empty" throughout. The assignment is
// made before the window is attached.
class SmartPause : public WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    start();
    {
      auto s = state_->lock();
      s->config.assignments["0"] = "builtin-aurora";
    }
    ASSERT_TRUE(wall::attach_wall_window(env(), 0).ok());
  }
  // Computes the statuses afresh instead of reading the stored list, so a change to the simulation
  // or the settings shows without a tick or a publish. A monitor index out of range throws.
  std::string reason(std::size_t monitor) { return wall::compute_wall_statuses(env()).at(monitor).reason; }
  // ASSERT_TRUE returns from this helper only; after a failed control the calling test still runs
  // on, with the failure recorded.
  void control(const std::string& op, Json args) {
    auto r = sim::apply_control(*sim_, op, args);
    ASSERT_TRUE(r.ok()) << r.error();
  }
  std::string notepad() { return std::to_string(app_window("Notepad")); }
};

TEST_F(SmartPause, WindowsChargerAndPauseDecideWhetherAWallpaperPlays) {
  EXPECT_EQ(reason(0), "visible") << "Notepad and Explorer leave most of it free";
  EXPECT_EQ(reason(1), "empty");
  control("maximize", {{"hwnd", notepad()}});
  EXPECT_EQ(reason(0), "covered") << "the maximised window and the taskbar together";
  control("fullscreen", {{"hwnd", notepad()}});
  EXPECT_EQ(reason(0), "fullscreen");
  control("restore", {{"hwnd", notepad()}});
  EXPECT_EQ(reason(0), "covered") << "out of full screen, back to maximised";
  control("restore", {{"hwnd", notepad()}});
  EXPECT_EQ(reason(0), "visible");

  control("power", {{"battery", true}, {"charger", false}, {"percent", 50}});
  EXPECT_EQ(reason(0), "battery");
  {
    auto s = state_->lock();
    s->config.pause_on_battery = false;
  }
  EXPECT_EQ(reason(0), "visible") << "the setting is off";
  // The journal's length is taken before the failure is armed and compared after a computation. An
  // equal length shows that the power call was not even attempted, which a correct reason alone
  // would not prove.
  const auto journal = sim_->journal().size();
  ASSERT_TRUE(sim_->fail_next("get_power_status").ok());
  (void)wall::compute_wall_statuses(env());
  EXPECT_EQ(sim_->journal().size(), journal) << "the power state is not read while the setting is off";
  // The armed failure was never used up, so it is cleared here, before pause_on_battery is turned
  // on again and the power state matters once more.
  ASSERT_TRUE(sim_->fail_next("get_power_status", 0).ok());
  {
    auto s = state_->lock();
    s->config.pause_on_battery = true;
    s->config.paused_all = true;
  }
  // The battery is still discharging, so two causes apply to monitor 0 and the reason shows which
  // one wins. Monitor 1 has no wallpaper, and "empty" wins over both.
  EXPECT_EQ(reason(0), "paused") << "paused by hand comes before the battery";
  EXPECT_EQ(reason(1), "empty");
}

// Publishing compares the new list with the stored one at two levels. A wall window hears
// tovask:state when its playing flag changes, while main gets the full list on tovask:status when
// anything in it differs. Going from 80 to 85 therefore sends a status but no state.
TEST_F(SmartPause, OnlyChangesArePublished) {
  using state::WallStatus;
  wall::publish_wall_statuses(env(), {{true, "visible", 80}, {false, "empty", 100}});
  auto states = sent("tovask:state");
  ASSERT_EQ(states.size(), 2u) << "the stored list started empty: every monitor hears";
  EXPECT_EQ(states[0].label, "wall-0");
  EXPECT_EQ(states[0].payload, (Json{{"label", "wall-0"}, {"playing", true}}));
  ASSERT_EQ(sent("tovask:status").size(), 1u);
  EXPECT_EQ(sent("tovask:status")[0].label, "main");
  EXPECT_EQ(base::to_json(sent("tovask:status")[0].payload),
            R"([{"playing":true,"reason":"visible","visible":80},{"playing":false,"reason":"empty","visible":100}])");

  sh_->take_events();
  wall::publish_wall_statuses(env(), {{true, "visible", 80}, {false, "empty", 100}});
  EXPECT_TRUE(sh_->events().empty()) << "nothing changed";
  wall::publish_wall_statuses(env(), {{true, "visible", 85}, {false, "empty", 100}});
  EXPECT_TRUE(sent("tovask:state").empty()) << "only the share changed";
  EXPECT_EQ(sent("tovask:status").size(), 1u);
  sh_->take_events();
  // Only monitor 0 flips from playing to not playing, so one state event goes out although the
  // list holds two monitors.
  wall::publish_wall_statuses(env(), {{false, "covered", 0}, {false, "empty", 100}});
  ASSERT_EQ(sent("tovask:state").size(), 1u);
  EXPECT_EQ(sent("tovask:state")[0].payload, (Json{{"label", "wall-0"}, {"playing", false}}));
  EXPECT_EQ(snapshot().statuses.front().reason, "covered");
}

TEST_F(SmartPause, TogglePauseTwiceComesBackAndSavesEachTime) {
  // Fills the stored list first, so that "before" is a real result to return to; the events this
  // causes are then dropped to keep them out of the later count.
  wall::refresh_wall_statuses(env());
  const auto before = snapshot().statuses;
  sh_->take_events();
  ASSERT_EQ(*call("main", "toggle_pause"), true);
  EXPECT_NE(wall_test::WallTest::snapshot().statuses, before);
  // A missing file and an empty one both give EOF on peek, so this shows that the first toggle has
  // already written something.
  EXPECT_NE(std::ifstream(dir() / "config.json").peek(), EOF);
  ASSERT_EQ(*call("main", "toggle_pause"), false);
  EXPECT_EQ(snapshot().statuses, before);
  std::size_t to_wall = 0;
  // The comparison adds 1 for each event addressed to wall-0 and 0 for the rest, so copies sent to
  // other windows do not count.
  for (const auto& e : sent("tovask:config")) to_wall += e.label == "wall-0";
  EXPECT_EQ(to_wall, 2u) << "one announcement per toggle to every window";
  std::string text;
  std::getline(std::ifstream(dir() / "config.json"), text, '\0');
  EXPECT_NE(text.find("\"pausedAll\": false"), std::string::npos);
}

TEST_F(SmartPause, TheLoopPublishesAfterItsFirstTick) {
  base::ManualClock clock;
  auto loop = base::Thread::start("wall-monitor", [&](std::stop_token stop) {
    wall::wall_monitor_loop(wall::Env{*sh_, *sim_, clock}, stop);
  });
  ASSERT_TRUE(loop.ok()) << loop.error();
  // Waits until the loop sleeps on the clock. Advancing sooner could move the time before the loop
  // had set its deadline, and the 400 ms would then be counted from the wrong moment.
  ASSERT_TRUE(sh_->run_until([&] { return clock.sleepers() == 1; }));
  clock.advance(std::chrono::milliseconds(399));
  // A real pause, because the loop runs on its own thread: it gives a tick that came too early, at
  // 399 ms, the chance to publish and be noticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(sent("tovask:status").empty());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(sh_->run_until([&] { return !sent("tovask:status").empty(); }));
  // The manual clock is not advanced again, so the stop request itself has to end the loop's
  // sleep, or join would never return.
  loop->request_stop();
  loop->join();
}

// Ticks are called directly on the test's thread, so each one sees an exact time. The state object
// carries the start of the rotation period from tick to tick, beginning at the time passed to it:
// nothing happens at 59 seconds, and at 60 the item changes.
TEST_F(SmartPause, RotationTimerNeverRunsFasterThanAMinute) {
  base::ManualClock clock;
  const wall::Env e{*sh_, *sim_, clock};
  {
    auto s = state_->lock();
    s->config.rotate_enabled = true;
    s->config.rotate_minutes = 0;
    s->config.rotate_shuffle = false;
  }
  wall::MonitorLoopState st{clock.monotonic()};
  auto shown = [&] { return snapshot().config.assignments.at("0"); };
  clock.advance(std::chrono::seconds(59));
  wall::monitor_tick(e, st);
  EXPECT_EQ(shown(), "builtin-aurora");
  clock.advance(std::chrono::seconds(1));
  wall::monitor_tick(e, st);
  EXPECT_NE(shown(), "builtin-aurora") << "rotateMinutes 0 counts as 1";
  const auto after_first = shown();
  {
    auto s = state_->lock();
    s->config.paused_all = true;
  }
  clock.advance(std::chrono::minutes(5));
  wall::monitor_tick(e, st);
  EXPECT_EQ(shown(), after_first) << "paused: the timer keeps restarting";
  {
    auto s = state_->lock();
    s->config.paused_all = false;
  }
  // The paused tick came at 6:00 and this one comes at 6:30. Counted from the paused tick only 30
  // seconds have passed, so the item stays; counted from the rotation at 1:00 it would be 5:30,
  // and the item would change.
  clock.advance(std::chrono::seconds(30));
  wall::monitor_tick(e, st);
  EXPECT_EQ(shown(), after_first) << "resuming starts a full period";
}

TEST_F(SmartPause, TheLoopWalksTheWindowsAgainOnlyWhenTheDesktopOrTheMonitorsChange) {
  base::ManualClock clock;
  const wall::Env e{*sh_, *sim_, clock};
  wall::MonitorLoopState st{clock.monotonic()};
  // Reads the stored list, so it shows what the last tick published, unlike the fixture's
  // reason(), which computes anew.
  auto shown = [&] { return snapshot().statuses.at(0).reason; };
  wall::monitor_tick(e, st);
  EXPECT_EQ(shown(), "visible");
  wall::monitor_tick(e, st);
  EXPECT_EQ(st.cover.walks(), 1u) << "nothing changed";
  control("maximize", {{"hwnd", notepad()}});
  wall::monitor_tick(e, st);
  EXPECT_EQ(shown(), "covered");
  EXPECT_EQ(st.cover.walks(), 2u);
  {
    auto s = state_->lock();
    // Changes only the program's own list of monitors; the simulated desktop gets no event. A
    // cached walk must therefore be tied to the monitors' rectangles as well, or the old "covered"
    // would stay.
    s->monitors[0].x = -1920;  // now left of every window
  }
  wall::monitor_tick(e, st);
  EXPECT_EQ(shown(), "visible") << "the monitors changed, the desktop did not";
  EXPECT_EQ(st.cover.walks(), 3u);
  {
    auto s = state_->lock();
    s->config.paused_all = true;
  }
  wall::monitor_tick(e, st);
  EXPECT_EQ(shown(), "paused") << "the settings are read at every tick";
  EXPECT_EQ(st.cover.walks(), 3u);
}

}  // namespace

namespace {

// Builds on WallTest and not on SmartPause, whose SetUp has already started the default desktop,
// while this test passes its own to start().
TEST_F(WallTest, WindowsNobodySeesLeaveBothMonitorsPlaying) {
  // The second monitor lies left of the primary one; every window covers it whole but cannot be
  // seen, except the last, which covers the left half of the primary monitor.
  const Json full{{"x", -1920}, {"y", 0}, {"width", 1920}, {"height", 1080}};
  auto w = [&](const char* cls, Json extra) {
    Json j{{"class", cls}, {"exe", std::string(cls) + ".exe"}, {"rect", full}, {"style", 0x90000000u}};
    // The extras are written last, so they replace defaults of the same name; "Half" uses this to
    // give its own rectangle in place of the full one.
    for (const auto& [k, v] : extra.items()) j[k] = v;
    return j;
  };
  start({{"monitors", Json::array({{{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}, {"primary", true}},
                                   {{"x", -1920}, {"y", 0}, {"width", 1920}, {"height", 1080}}})},
         {"windows", Json::array({w("Cloaked", {{"cloaked", true}}), w("Minimised", {{"minimized", true}}),
                                  w("Faded", {{"alpha", 20}}), w("Overlay", {{"clickThrough", true}}),
                                  w("Half", {{"rect", {{"x", 0}, {"y", 0}, {"width", 960}, {"height", 1080}}}})})}});
  {
    auto s = state_->lock();
    // Both monitors need an assignment, or their reason would be "empty" whatever covers them.
    // Numbers follow the list of monitors, not their position, so "1" is the one on the left.
    s->config.assignments = {{"0", "builtin-aurora"}, {"1", "builtin-seda"}};
  }
  const auto st = wall::compute_wall_statuses(env());
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0], (state::WallStatus{true, "visible", 50})) << "the left half covered, the taskbar's row too";
  // Each of the four unseen windows spans this whole monitor, so counting even one of them would
  // bring the share down to 0.
  EXPECT_EQ(st[1], (state::WallStatus{true, "visible", 95})) << "only its taskbar covers it";
}

TEST_F(WallTest, AWalkThatSkipsWindowsByTheirRectangleFindsWhatAWalkOfEveryWindowFinds) {
  auto w = [](std::string cls, int x, int y, int width, int height, Json extra = Json::object()) {
    Json j{{"class", cls}, {"exe", "app.exe"}, {"rect", {{"x", x}, {"y", y}, {"width", width}, {"height", height}}}};
    for (const auto& [k, v] : extra.items()) j[k] = v;
    return j;
  };
  const Json borderless{{"style", 0x90000000u}};
  // Top first. The first monitor: two halves cover every point, and a borderless player over all
  // of it lies beneath them. The second: windows nobody sees over all of it, then one seen over
  // its right half.
  start({{"windows", Json::array({w("Left", 0, 0, 960, 1080), w("Right", 960, 0, 960, 1080),
                                  w("Player", 0, 0, 1920, 1080, borderless),
                                  w("Cloaked", 1920, 0, 1920, 1080, {{"cloaked", true}}),
                                  w("Faded", 1920, 0, 1920, 1080, {{"alpha", 20}}),
                                  w("Through", 1920, 0, 1920, 1080, {{"clickThrough", true}}),
                                  w("Minimised", 1920, 0, 1920, 1080, {{"minimized", true}}),
                                  w("Half", 2880, 0, 960, 1080)})}});
  // These rectangles are left, top, right and bottom edges, while the windows above give a width
  // and height. The second monitor starts at 1920 and is 1920 wide, so its right edge is 3840.
  const std::vector<platform::Rect> monitors{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
  // Takes the slow way as the reference: list every visible window, then measure each monitor
  // against that list. The shorter walk must agree on both the uncovered count and the full-screen
  // flag. The result is returned so that callers can also check fixed values, since two equal
  // answers could both be wrong.
  auto same_as_every_window = [&](const std::string& when) {
    const auto every = desk::visible_window_rects(sim_->windows());
    const auto found = wall::cover_monitors(sim_->windows(), monitors);
    for (std::size_t k = 0; k < monitors.size(); ++k) {
      const auto want = wall::monitor_coverage(monitors[k], every);
      EXPECT_EQ(found.at(k).uncovered, want.uncovered) << when << ", monitor " << k;
      EXPECT_EQ(found.at(k).full, want.full) << when << ", monitor " << k;
    }
    return found;
  };
  auto found = same_as_every_window("as started");
  EXPECT_EQ(found[0].uncovered, 0u);
  // A walk may not stop as soon as no point is left uncovered, because a window further down can
  // still set the full-screen flag.
  EXPECT_TRUE(found[0].full) << "the player beneath windows that already cover every point";
  EXPECT_GT(found[1].uncovered, 600u) << "the windows nobody sees take nothing";
  EXPECT_FALSE(found[1].full);

  const auto player = app_window("Player");
  ASSERT_TRUE(sim::apply_control(*sim_, "move", {{"hwnd", std::to_string(player)}, {"x", 1920}, {"y", 0},
                                                 {"width", 1920}, {"height", 1080}}).ok());
  found = same_as_every_window("the player moved to the second monitor");
  EXPECT_FALSE(found[0].full);
  EXPECT_TRUE(found[1].full);

  // A crowd of windows of every kind, each new one on top.
  for (int i = 0; i < 300; ++i) {
    Json extra = Json::object();
    // The divisors are different primes, so the kinds also meet in one window: number 77 is both
    // minimised and faded, and number 0 has every trait. Odd multiples of 7 get alpha 20, even
    // ones 200.
    if (i % 11 == 0) extra["minimized"] = true;
    if (i % 13 == 0) extra["cloaked"] = true;
    if (i % 7 == 0) extra["alpha"] = i % 2 ? 20 : 200;
    if (i % 17 == 0) extra["clickThrough"] = true;
    if (i % 19 == 0) extra.update(borderless);
    // Position and size come from the index, so each run builds the same crowd. The ranges let
    // windows cross the monitors' edges: number 32 starts at x = 1836 and is 634 wide, so it
    // reaches 2470, across the border at 1920.
    ASSERT_TRUE(sim_->add_window(w("Crowd" + std::to_string(i), (i * 173) % 3600 - 100, (i * 89) % 1000 - 50,
                                   150 + (i * 37) % 700, 100 + (i * 53) % 500, extra)).ok());
    // Compares after each twentieth window, 15 times in all, so a mismatch is narrowed down to the
    // last 20 added.
    if (i % 20 == 19) same_as_every_window(std::to_string(i + 1) + " windows added");
  }
}

}  // namespace
