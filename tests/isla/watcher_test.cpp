/*
 * Drives the island's watcher beat by beat on the simulated desktop and checks what it reports and
 * what it does to the window. A test moves the cursor, covers the island or changes the config,
 * runs some beats with tick(), then reads the events for the page, the window's style bits and the
 * shared state. Probes and hiding take several beats, so the tick counts differ and often leave
 * slack. take_events() empties the event list where a test wants only what follows.
 */
#include <atomic>
#include <thread>

#include "isla_fixture.h"

namespace {
using namespace isla_test;
using platform::Point;

class IslaWatcher : public IslaTest {
 protected:
  void SetUp() override {
    IslaTest::SetUp();
    start();
    ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
    // Parked with the button up, far from the island at 750 to 1170 across and 6 to 346 down,
    // before the watcher starts. Each test on this fixture so begins unhovered and click-through.
    sim_->set_cursor({100, 900}, false);
    watch();
  }
};

TEST_F(IslaWatcher, EventsAndTheClickThroughSwitchChangeOnlyWithWhatTheyReport) {
  tick(20);
  EXPECT_EQ(payloads("isla:visible"), std::vector<Json>{true}) << "reported once, on the first tick";
  EXPECT_TRUE(sent("isla:hover").empty());
  EXPECT_TRUE(click_through());

  sim_->set_cursor({960, 10});
  tick(5);
  EXPECT_EQ(payloads("isla:hover"), std::vector<Json>{true});
  EXPECT_FALSE(click_through()) << "the solid area takes clicks";
  sim_->set_cursor({100, 900});
  tick(5);
  EXPECT_EQ(payloads("isla:hover"), (std::vector<Json>{true, false}));
  EXPECT_TRUE(click_through());

  // Files dragged from the desktop view: the button held on the way to the top edge.
  sim_->set_cursor({960, 600}, true);
  // The press is seen at y 600, well below the island, and one beat runs for each step upwards.
  // The watcher so meets a drag on its way, not a button pressed on the island.
  tick(2);
  for (int y : {160, 120, 90, 60, 40}) {
    sim_->set_cursor({960, y});
    tick();
  }
  // A click-through window is passed over when the system looks for what lies under the cursor, so
  // the drop would go to the window beneath.
  EXPECT_FALSE(click_through()) << "a drag towards the island takes the drop";
  EXPECT_TRUE(shared().expanded);
  sim_->set_cursor({960, 40}, false);
  tick();
  EXPECT_TRUE(click_through());
  EXPECT_EQ(payloads("isla:visible").size(), 1u);

  // Switched off: nothing is touched; the window gone: nothing to watch.
  change_config([](state::Config& c) { c.isla = false; });
  sim_->set_cursor({960, 10});
  tick(5);
  // Still the two events from the start of the test: neither the drag nor the cursor resting on a
  // switched-off island added one.
  EXPECT_EQ(payloads("isla:hover").size(), 2u);
  EXPECT_TRUE(click_through());
}

// Files handed over with the setting off make an island whose wheel must take clicks.
TEST_F(IslaTest, AnIslandMadeForFilesWithTheSettingOffTakesTheMouse) {
  // In the test above, switching the setting off made the watcher leave the window alone. Here the
  // hand-over makes the window although the setting is off, so that setting alone cannot decide
  // whether the mouse is watched.
  start(Json::object(), R"({"isla": false})");
  ASSERT_TRUE(isla::isla_convert_files(*sh_, *sim_, {"C:\\a.png"}).ok());
  sim_->set_cursor({960, 10}, false);
  watch();
  tick(5);
  EXPECT_EQ(payloads("isla:hover"), std::vector<Json>{true});
  EXPECT_FALSE(click_through());
  sim_->set_cursor({100, 900});
  tick(5);
  EXPECT_TRUE(click_through());
}

TEST_F(IslaWatcher, CoveringWindowsTuckTheIslandAndFullScreenOnesHideIt) {
  struct Case {
    const char* what;
    bool fullscreen;
    bool fs_hide;
    bool window_shown;
  };
  // The page is told it is not visible in all three cases. The window itself is hidden only when
  // the cover is full screen and isla_fs_hide is on.
  const Case cases[] = {
      {"a maximised window", false, true, true},
      {"a full-screen application", true, true, false},
      {"full screen with islaFsHide off", true, false, true},
  };
  const auto app = app_window("Notepad");
  for (const auto& c : cases) {
    change_config([&](state::Config& cfg) { cfg.isla_fs_hide = c.fs_hide; });
    sh_->take_events();
    ASSERT_TRUE(c.fullscreen ? sim_->set_fullscreen(app, true) : sim_->maximize(app));
    // The cover is probed about every 10 beats and the hiding follows the report by 450 ms, so 30
    // beats leave room for both.
    tick(30);
    EXPECT_EQ(payloads("isla:visible"), std::vector<Json>{false}) << c.what;
    EXPECT_EQ(isla_shown(), c.window_shown) << c.what;

    ASSERT_TRUE(c.fullscreen ? sim_->set_fullscreen(app, false) : sim_->restore(app));
    tick(10);
    EXPECT_EQ(payloads("isla:visible"), (std::vector<Json>{false, true})) << c.what;
    EXPECT_TRUE(isla_shown()) << c.what;
    EXPECT_TRUE(sim_->windows().get_window_long(isla_hwnd(), platform::WindowLong::kExStyle) & platform::ws_ex::kTopmost);
  }
}

// The cover tests walk the windows again only once the desktop changed, and then see a window
// that came over the island.
TEST_F(IslaWatcher, TheCoverTestsAnswerFromTheLastWalkUntilTheDesktopChanges) {
  overlay::DesktopWalk walk;
  // The watcher is given a walk the test can reach, so that the walks can be counted.
  watcher_->share_walk(walk);
  const auto app = app_window("Notepad");
  ASSERT_TRUE(sim_->move_window(app, {100, 300, 600, 700}));
  tick(30);
  sh_->take_events();
  // Taken after 30 beats, so that the walks caused by opening and moving the window are already in
  // the count.
  const auto settled = walk.walks();
  tick(30);
  EXPECT_EQ(walk.walks(), settled) << "three probes on an unchanged desktop";
  EXPECT_TRUE(payloads("isla:visible").empty());

  ASSERT_TRUE(sim_->move_window(app, {900, 0, 1000, 100}));  // over the island's middle point only
  tick(10);
  EXPECT_EQ(walk.walks(), settled + 1);
  EXPECT_EQ(payloads("isla:visible"), std::vector<Json>{false});
}

// Every window call the watcher makes finds the IslaState lock free.
TEST_F(IslaWatcher, NoWindowCallIsMadeWithTheIslandsLockHeld) {
  std::atomic<int> calls{0}, blocked{0};
  std::vector<std::thread> probes;
  // The subscriber runs within the window call. It leaves the locking to another thread, since
  // taking a lock the calling thread already holds could hang the test, and waits up to 2 s for
  // that thread to get through.
  const auto id = sim_->subscribe([&] {
    ++calls;
    // Shared rather than local, because a probe that was blocked sets it after this callback has
    // given up and returned.
    auto got = std::make_shared<std::atomic<bool>>(false);
    probes.emplace_back([this, got] {
      isla_->with([](isla::IslaShared&) {});
      *got = true;
    });
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (!*got && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    if (!*got) ++blocked;
  });
  const auto app = app_window("Notepad");
  sim_->set_cursor({960, 10});
  tick(3);
  sim_->set_cursor({100, 900});
  tick(3);
  sim_->set_fullscreen(app, true);
  tick(20);
  sim_->set_fullscreen(app, false);
  tick(10);
  // Ended before the joins, so that no late callback adds a thread to the list while it is walked.
  sim_->unsubscribe(id);
  for (auto& t : probes) t.join();
  // A lower count would mean that the check for blocked probes had little to look at.
  EXPECT_GE(calls.load(), 4) << "click-through off and on, hide, show";
  EXPECT_EQ(blocked.load(), 0);
  EXPECT_TRUE(isla_shown());
}

// A window made anew, by the settings or after a wake, is watched from nothing known: its page
// hears its visibility, and it is hidden again over the full-screen application.
TEST_F(IslaWatcher, AWindowMadeAnewStartsFromAFreshState) {
  sim_->set_fullscreen(app_window("Notepad"), true);
  tick(15);
  ASSERT_FALSE(isla_shown());
  // The hold lies 60 s ahead, far beyond the 12 beats below, so it can only vanish by being reset,
  // not by running out.
  isla_->with([&](isla::IslaShared& s) {
    s.hold_until = clock_.monotonic() + 60s;
    s.hold_important = false;
  });
  isla::close_isla_window(*sh_);
  ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
  sh_->take_events();
  tick(12);
  EXPECT_EQ(payloads("isla:visible"), std::vector<Json>{false}) << "the new page is told";
  EXPECT_FALSE(isla_shown()) << "and the new window hidden";
  EXPECT_EQ(shared().hold_until, std::nullopt) << "the old window's hold is gone";

  // The wake watcher's reset does the same for the window it made.
  isla_->with([&](isla::IslaShared& s) {
    s.expanded = true;
    s.hover = true;
  });
  isla_->watch_reset = true;
  sh_->take_events();
  tick();
  EXPECT_EQ(payloads("isla:visible"), std::vector<Json>{false});
  EXPECT_FALSE(isla_->watch_reset);
  EXPECT_FALSE(shared().expanded);
  EXPECT_FALSE(shared().hover);
  EXPECT_TRUE(isla_shown()) << "the same window, shown afresh";
  // A beat is 50 ms, so 9 of them make up the 450 ms between the report and the hiding.
  tick(9);
  EXPECT_FALSE(isla_shown()) << "and hidden again 450 ms after it was reported invisible";
}

TEST_F(IslaWatcher, WithNoOverlayWindowTheWatchersLookForOneOnlyOnTheIdleBeats) {
  isla::close_isla_window(*sh_);
  overlay::Watcher* const all[] = {watcher_.get()};
  // The result says how many beats may pass until the next look: the idle interval without a
  // window, 1 with one.
  EXPECT_EQ(overlay::tick_watchers(all).every, base::kIdleEvery);
  ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
  EXPECT_EQ(overlay::tick_watchers(all).every, 1u) << "a window is watched on every beat";
  // The watchers are ticked directly here, so what they queued has to be run before the events can
  // be read.
  sh_->run_pending();
  EXPECT_FALSE(payloads("isla:visible").empty()) << "the new window is told its state at once";
}

TEST_F(IslaWatcher, TheDropTargetIsSpreadEveryThreeSeconds) {
  auto& w = sim_->windows();
  auto child = [&](const char* cls) {
    return w.create_window({cls, "", platform::ws::kChild | platform::ws::kVisible, 0, {0, 0, 420, 340}, isla_hwnd(), 0});
  };
  const auto source = child("Chrome_WidgetWin_0");
  const auto render = child("Chrome_RenderWidgetHostHWND");
  ASSERT_TRUE(w.register_drag_drop(source, 0xD0D0));
  // Registering put the drop target on the source window only, so the render window has none until
  // the watcher copies it. That first happens 20 beats, or 1 s, in; 60 beats of 50 ms are the
  // three seconds.
  tick(19);
  EXPECT_EQ(w.get_prop(render, "OleDropTargetInterface"), 0u);
  tick();
  EXPECT_EQ(w.get_prop(render, "OleDropTargetInterface"), 0xD0D0u) << "on the 20th tick, then every 60th";
}

}  // namespace
