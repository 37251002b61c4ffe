#include "isla_fixture.h"
#include "test_support/capture_cerr.h"

namespace {
using namespace isla_test;

class IslaWake : public IslaTest {
 protected:
  void SetUp() override {
    IslaTest::SetUp();
    start();
    clock_.set_system(std::chrono::system_clock::time_point{} + 86400s * 20000);
    ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
    windows_.push_back(isla_hwnd());
    auto t = base::Thread::start("isla-wake", [this](std::stop_token stop) {
      isla::isla_wake_thread(isla::Env{*sh_, *sim_, clock_, *isla_}, stop);
    });
    ASSERT_TRUE(t.ok()) << t.error();
    thread_ = std::move(*t);
    ASSERT_TRUE(sh_->run_until([&] { return clock_.sleepers() == 1; }));
  }
  void TearDown() override {
    thread_.request_stop();
    thread_.join();
  }

  // Lets `d` pass and waits until the watcher sleeps again, running the window calls it makes.
  void pass(std::chrono::nanoseconds d) {
    const auto n = clock_.sleeps();
    clock_.advance(d);
    ASSERT_TRUE(sh_->run_until([&] { return clock_.sleeps() > n && clock_.sleepers() == 1; }));
    if (isla_hwnd() && isla_hwnd() != windows_.back()) windows_.push_back(isla_hwnd());
  }
  // The wall clock jumps (a resume, or the clock set by hand), then the watcher's next reading
  // and the 4 s it lets the system settle.
  void jump(std::chrono::seconds by, bool settles = true) {
    clock_.set_system(clock_.system() + by);
    pass(2s);
    if (settles) pass(4s);
  }

  base::Thread thread_;
  std::vector<platform::Hwnd> windows_;  // every island window seen, in order
};

TEST_F(IslaWake, OneResumeMakesTheIslandAnewOnceAndAClockSetBackNothing) {
  for (int i = 0; i < 5; ++i) pass(2s);
  jump(-3600s, false);
  pass(2s);
  jump(17s, false);  // 19 s over one sleep: not a wake
  EXPECT_EQ(windows_.size(), 1u);

  jump(1800s);
  EXPECT_EQ(windows_.size(), 2u) << "closed and made anew";
  EXPECT_TRUE(isla_->watch_reset) << "for the watcher's fresh start";
  EXPECT_FALSE(isla_->media_resend) << "not before the new page had 2 s";
  EXPECT_EQ(isla_rect(), (platform::Rect{750, 6, 1170, 346}));
  pass(2s);
  EXPECT_TRUE(isla_->media_resend);
  for (int i = 0; i < 5; ++i) pass(2s);
  jump(18s, false);  // exactly 20 s over one sleep: a wake
  pass(4s);
  EXPECT_EQ(windows_.size(), 3u);
}

TEST_F(IslaWake, NothingIsMadeWhileTheIslandIsOffOrGone) {
  change_config([](state::Config& c) { c.isla = false; });
  jump(3600s);
  EXPECT_EQ(windows_.size(), 1u) << "switched off at the wake";
  change_config([](state::Config& c) { c.isla = true; });
  isla::close_isla_window(*sh_);
  jump(3600s);
  EXPECT_FALSE(sh_->has_window("isla")) << "a missing island is not created";
}

TEST_F(IslaWake, AFailedRemakeIsReportedAndLeavesNoWindow) {
  test_support::CaptureCerr err;
  ASSERT_TRUE(sim_->fail_next("create_window").ok());
  jump(3600s);
  EXPECT_EQ(err.text(), "Isla tras la suspensión: the window isla could not be created\n");
  EXPECT_FALSE(sh_->has_window("isla"));
  EXPECT_FALSE(isla_->media_resend);
}

}  // namespace
