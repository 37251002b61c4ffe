#include "isla_fixture.h"
#include "test_support/capture_cerr.h"

namespace {
using namespace isla_test;

// Whether a wake is waiting, without waiting for one.
bool wake_raised(isla::IslaState& state) {
  std::stop_source stopped;
  stopped.request_stop();
  return state.take_wake(stopped.get_token());
}

// The look every 2 s on the watchers' beat, after the wall clock was moved by `by` beside the 2 s:
// whether it raised a wake.
TEST(WakeCheck, AJumpOf20SecondsOrMoreOverOneLookIsAWakeAndAClockSetBackIsNone) {
  base::ManualClock clock(std::chrono::system_clock::time_point{} + 86400s * 20000);
  isla::IslaState state(clock);
  isla::WakeCheck check(clock, state);
  const std::pair<std::chrono::seconds, bool> kLooks[] = {
      {0s, false}, {-3600s, false}, {17s, false} /* 19 s in all */, {18s, true} /* 20 s */, {1800s, true}, {0s, false},
  };
  for (const auto& [by, raised] : kLooks) {
    clock.set_system(clock.system() + by);
    clock.advance(isla::kWakeTick);
    check.look();
    EXPECT_EQ(wake_raised(state), raised) << by.count() << " s";
  }
}

class IslaWake : public IslaTest {
 protected:
  void SetUp() override {
    IslaTest::SetUp();
    start();
    ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
    windows_.push_back(isla_hwnd());
    auto t = base::Thread::start("isla-wake", [this](std::stop_token stop) {
      isla::isla_wake_thread(isla::Env{*sh_, *sim_, clock_, *isla_}, stop);
    });
    ASSERT_TRUE(t.ok()) << t.error();
    thread_ = std::move(*t);
    ASSERT_TRUE(sh_->run_until([&] { return parked(); }));
  }
  void TearDown() override {
    thread_.request_stop();
    thread_.join();
  }

  // Lets `d` pass and waits until `done` holds, running the window calls the watcher makes.
  template <class Done>
  void pass(std::chrono::nanoseconds d, Done done) {
    clock_.advance(d);
    ASSERT_TRUE(sh_->run_until(done));
    if (isla_hwnd() && isla_hwnd() != windows_.back()) windows_.push_back(isla_hwnd());
  }
  void pass(std::chrono::nanoseconds d) {
    const auto n = clock_.sleeps();
    pass(d, [&] { return clock_.sleeps() > n && clock_.sleepers() == 1; });
  }
  // Waiting for the next wake.
  bool parked() { return isla_->waiting_for_wake() == 1 && clock_.sleepers() == 0; }
  // A wake raised: the watcher lets the system settle 4 s.
  void wake() {
    isla_->raise_wake();
    ASSERT_TRUE(sh_->run_until([&] { return clock_.sleepers() == 1 && isla_->waiting_for_wake() == 0; })) << "settling";
  }
  // The settling over, with nothing to make: the watcher waits for the next wake.
  void settle_to_nothing() {
    const auto n = clock_.sleeps();
    pass(4s, [&] { return parked() && clock_.sleeps() == n; });
  }

  base::Thread thread_;
  std::vector<platform::Hwnd> windows_;  // every island window seen, in order
};

TEST_F(IslaWake, AWakeMakesTheIslandAnewOnceWithAFreshWatcherAndTheMediaSentAgain) {
  wake();
  pass(4s);
  EXPECT_EQ(windows_.size(), 2u) << "closed and made anew";
  EXPECT_TRUE(isla_->watch_reset) << "for the watcher's fresh start";
  EXPECT_FALSE(isla_->media_resend) << "not before the new page had 2 s";
  EXPECT_EQ(isla_rect(), (platform::Rect{750, 6, 1170, 346}));
  pass(2s, [&] { return isla_->media_resend.load() && parked(); });

  wake();
  pass(4s);
  EXPECT_EQ(windows_.size(), 3u) << "each wake once";
}

TEST_F(IslaWake, NothingIsMadeWhileTheIslandIsOffOrGone) {
  change_config([](state::Config& c) { c.isla = false; });
  wake();
  settle_to_nothing();
  EXPECT_EQ(windows_.size(), 1u) << "switched off at the wake";
  change_config([](state::Config& c) { c.isla = true; });
  isla::close_isla_window(*sh_);
  wake();
  settle_to_nothing();
  EXPECT_FALSE(sh_->has_window("isla")) << "a missing island is not created";
}

TEST_F(IslaWake, AFailedRemakeIsReportedAndLeavesNoWindow) {
  test_support::CaptureCerr err;
  ASSERT_TRUE(sim_->fail_next("create_window").ok());
  wake();
  const auto n = clock_.sleeps();
  pass(4s, [&] { return parked() && clock_.sleeps() == n; });
  EXPECT_EQ(err.text(), "Isla tras la suspensión: the window isla could not be created\n");
  EXPECT_FALSE(sh_->has_window("isla"));
  EXPECT_FALSE(isla_->media_resend);
}

}  // namespace
