// Commands that wait (on the network, the shell's retries, the disk and the decoders) wait in
// their window's lane: they hold no task worker, so the other windows' task commands go on
// answering, and one window's waits are bounded.
#include <gtest/gtest.h>

#include <future>

#include "app/commands/wait_lanes.h"
#include "app_fixture.h"
#include "state/events.h"
#include "test_support/fake_https.h"
#include "test_support/held_frames.h"
#include "wall/test_media.h"
#include "widgets/widget_fetch.h"

using namespace app_test;
using namespace std::chrono_literals;

namespace {

// A page call left running; its answer is kept when it comes.
struct Pending {
  std::mutex mu;
  std::optional<bool> ok;
  Json value;
  bool answered() {
    std::lock_guard lock(mu);
    return ok.has_value();
  }
};

class Waits : public AppTest {
 protected:
  std::shared_ptr<Pending> call(const std::string& label, const std::string& command, Json args) {
    auto p = std::make_shared<Pending>();
    sh->handle_call(shell::Caller{label, 0, true, ""}, command, std::move(args), shell::Reply([p](bool ok, Json v) {
                      std::lock_guard lock(p->mu);
                      p->ok = ok;
                      p->value = std::move(v);
                    }));
    return p;
  }
  // A fake of `host` on 127.0.0.1, which the app reaches, where `target` answers one byte a
  // second: far longer than a test takes. Null when it cannot be set up.
  std::unique_ptr<test_support::FakeHttps> slow_service(const std::string& host, const std::string& target) {
    auto certs = test_support::make_test_certificates(dir.path() / "certs", {host});
    if (!certs) return ADD_FAILURE() << certs.error(), nullptr;
    auto server = test_support::FakeHttps::start(*certs);
    if (!server) return ADD_FAILURE() << server.error(), nullptr;
    (*server)->route(target, {200, "{\"price\":\"1.5\"}", false, "", 1s});
    options.net.connect_to = {(*server)->connect_to(host)};
    options.net.ca_file = certs->ca;
    return std::move(*server);
  }
  static std::size_t answered(const std::vector<std::shared_ptr<Pending>>& calls) {
    return std::count_if(calls.begin(), calls.end(), [](const auto& p) { return p->answered(); });
  }
};

}  // namespace

TEST_F(Waits, SlowFetchesOfOneWindowLeaveTheOtherWindowsCommandsFreeAndAreBoundedPerWindow) {
  const std::string host(widgets::kWidgetHosts.front());
  auto fake = slow_service(host, "/slow");
  ASSERT_TRUE(fake);
  ASSERT_TRUE(start().ok());

  const Json fetch{{"url", "https://" + host + "/slow"}};
  std::vector<std::shared_ptr<Pending>> fetches;
  for (std::size_t i = 0; i < app::commands::kWaitsPerWindow; ++i) fetches.push_back(call("wall-0", "widget_fetch", fetch));
  ASSERT_TRUE(sh->run_until([&] { return fake->hits().size() == fetches.size(); }, 20s))
      << "all in flight at once, " << fake->hits().size() << " reached the server";

  // One more from the same window is refused in the user's language; nothing more is sent.
  for (const auto& [lang, text] : {std::pair{state::UiLang::kEnglish, app::commands::kTooManyWaits.en},
                                   std::pair{state::UiLang::kSpanish, app::commands::kTooManyWaits.es},
                                   std::pair{state::UiLang::kFrench, app::commands::kTooManyWaits.fr}}) {
    state::set_ui_lang(lang);
    auto refused = sh->invoke("wall-0", "widget_fetch", fetch);
    ASSERT_FALSE(refused.ok()) << refused->dump() << " answered " << answered(fetches);
    EXPECT_EQ(refused.error(), text);
  }
  state::set_ui_lang(state::UiLang::kEnglish);

  // Another window's task command answers, and its own fetch is sent, while all 32 still wait.
  auto battery = sh->invoke("control", "control_battery");
  ASSERT_TRUE(battery.ok()) << battery.error();
  auto other = call("wedit", "widget_fetch", fetch);
  ASSERT_TRUE(sh->run_until([&] { return fake->hits().size() == fetches.size() + 1; }));
  EXPECT_EQ(answered(fetches), 0u) << "the other window answered before any of the slow fetches";

  // The server goes away: every wait ends with an answer and frees its place.
  fake.reset();
  fetches.push_back(other);
  ASSERT_TRUE(sh->run_until([&] { return answered(fetches) == fetches.size(); }, 20s));
  auto again = call("wall-0", "widget_fetch", fetch);
  EXPECT_TRUE(sh->run_until([&] { return again->answered(); }, 20s));
}

TEST_F(Waits, TheTraysUpdateCheckHoldsNoTaskWorker) {
  auto fake = slow_service("updates.corvantix.example", "/update/latest.json");
  ASSERT_TRUE(fake);
  options.runtime.workers = 1;
  ASSERT_TRUE(start().ok());

  tray_click("update");
  ASSERT_TRUE(sh->run_until([&] { return fake->hits().size() == 1; }));
  auto battery = sh->invoke("control", "control_battery");
  ASSERT_TRUE(battery.ok()) << battery.error();
  EXPECT_TRUE(events_named(state::event::kUpdate).empty()) << "answered while the check still waits";
  fake.reset();
  EXPECT_TRUE(sh->run_until([&] { return !events_named(state::event::kUpdate).empty(); }, 20s));
}

TEST_F(Waits, AnIconAskedWhileTheComputerSleepsIsAnswered) {
  // The app's clock is the sim computer's, which stands still while it sleeps.
  options.clock = &sim->clock();
  ASSERT_TRUE(start().ok());
  ASSERT_TRUE(sim->suspend());
  auto missing = sh->invoke("dock", "dock_icon", Json{{"key", (dir.path() / "missing.exe").string()}, {"mac", true}}, 10s);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "sin icono");
  ASSERT_TRUE(sim->resume(std::chrono::seconds(60)));
}

namespace {

// The look inside a video at import and a video's thumbnail, held in the frame reader until the
// test lets them go.
class HeldWork : public Waits {
 protected:
  void SetUp() override {
    Waits::SetUp();
    frames = std::make_unique<test_support::HeldFrames>(sim->media_frames());
    with_frames = std::make_unique<test_support::WithFrames>(*sim, *frames);
    app_platform = with_frames.get();
  }
  void TearDown() override {
    frames->release();
    Waits::TearDown();
  }
  std::unique_ptr<test_support::HeldFrames> frames;
  std::unique_ptr<test_support::WithFrames> with_frames;
};

}  // namespace

TEST_F(HeldWork, ImportsAndThumbnailsOfOneWindowLeaveTheOtherWindowsCommandsFree) {
  ASSERT_TRUE(start().ok());
  const auto clip = wall_test::make_video(sim->processes(), dir.path() / "home" / "clip.mp4", "64x48", wall_test::kH264);
  const Json import{{"paths", {clip.string()}}};
  auto first = sh->invoke("main", "import_paths", import, 20s);
  ASSERT_TRUE(first.ok()) << first.error();
  const Json thumb{{"id", (*first)[0]["id"]}};

  frames->hold();
  // As many of each as there are task workers, and one picked in the dialog.
  std::vector<std::shared_ptr<Pending>> calls;
  for (std::size_t i = 0; i < options.runtime.workers; ++i) {
    calls.push_back(call("main", "import_paths", import));
    calls.push_back(call("main", "native_thumb", thumb));
  }
  calls.push_back(call("main", "pick_files", Json{{"folder", false}}));
  // The person picks the video as soon as the dialog is there.
  const auto held = [&](std::size_t n) {
    return sh->run_until([&] {
      for (const auto& d : sh->pending_dialogs()) (void)sh->answer_dialog(d.id, import["paths"]);
      return frames->waiting() >= n;
    }, 20s);
  };
  ASSERT_TRUE(held(options.runtime.workers));
  auto battery = sh->invoke("control", "control_battery");
  ASSERT_TRUE(battery.ok()) << battery.error();
  ASSERT_TRUE(held(calls.size())) << "all under way at once, none waiting for another: " << frames->waiting();
  EXPECT_EQ(answered(calls), 0u);

  frames->release();
  ASSERT_TRUE(sh->run_until([&] { return answered(calls) == calls.size(); }, 20s));
  for (const auto& c : calls) EXPECT_TRUE(*c->ok) << c->value.dump();
}

namespace {

using app::commands::WaitLanes;
using Overflow = WaitLanes::Overflow;

// Jobs that each wait at a gate until the test opens it.
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  bool open = false;
  int inside = 0;
  std::vector<std::string> ran;
  std::function<void()> job(std::string name) {
    return [this, name] {
      std::unique_lock lock(mu);
      ++inside;
      cv.notify_all();
      cv.wait(lock, [this] { return open; });
      ran.push_back(name);
      cv.notify_all();
    };
  }
  void wait_ran(std::size_t n) {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return ran.size() >= n; });
  }
  void wait_inside(int n) {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return inside >= n; });
  }
  void release() {
    std::lock_guard lock(mu);
    open = true;
    cv.notify_all();
  }
};

}  // namespace

TEST(WaitLanes, AWindowsLaneRefusesOrQueuesPastItsBoundWithoutTouchingTheOthers) {
  auto rt = shell::TaskRuntime::create({1, 1});
  ASSERT_TRUE(rt.ok()) << rt.error();
  WaitLanes lanes(2, 1);
  Gate gate;
  ASSERT_TRUE(lanes.start(**rt, "wall-0", gate.job("a"), Overflow::kRefuse).ok());
  ASSERT_TRUE(lanes.start(**rt, "wall-0", gate.job("b"), Overflow::kRefuse).ok());
  gate.wait_inside(2);  // both run at once
  auto refused = lanes.start(**rt, "wall-0", gate.job("refused"), Overflow::kRefuse);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), app::commands::kTooManyWaits.en);
  EXPECT_TRUE(lanes.start(**rt, "wall-0", gate.job("queued"), Overflow::kQueue).ok());
  EXPECT_FALSE(lanes.start(**rt, "wall-0", gate.job("past the queue"), Overflow::kQueue).ok());
  EXPECT_EQ(lanes.in_flight("wall-0"), 3u);
  ASSERT_TRUE(lanes.start(**rt, "spot", gate.job("other"), Overflow::kRefuse).ok());
  gate.wait_inside(3);  // another window's wait runs though wall-0's lane is full

  gate.release();
  gate.wait_ran(4);
  ASSERT_TRUE((*rt)->stop(5s).ok());
  std::sort(gate.ran.begin(), gate.ran.end());
  EXPECT_EQ(gate.ran, (std::vector<std::string>{"a", "b", "other", "queued"})) << "the queued one ran once a place was free";
  EXPECT_EQ(lanes.in_flight("wall-0"), 0u);
}

TEST(WaitLanes, AQueuedWaitThatCanNoLongerStartIsDroppedSoItsReplyIsGiven) {
  auto rt = shell::TaskRuntime::create({1, 1});
  ASSERT_TRUE(rt.ok()) << rt.error();
  WaitLanes lanes(1, 4);
  Gate gate;
  ASSERT_TRUE(lanes.start(**rt, "dock", gate.job("running"), Overflow::kQueue).ok());
  gate.wait_inside(1);
  auto reply = std::make_shared<int>(0);  // stands for the page's reply the job holds
  std::weak_ptr<int> held = reply;
  bool queued_ran = false;
  ASSERT_TRUE(lanes.start(**rt, "dock", [reply = std::move(reply), &queued_ran] { queued_ran = true; }, Overflow::kQueue).ok());
  EXPECT_FALSE((*rt)->stop(50ms).ok()) << "the running wait holds the runtime";
  gate.release();
  ASSERT_TRUE((*rt)->stop(5s).ok());
  EXPECT_FALSE(queued_ran);
  EXPECT_TRUE(held.expired()) << "the queued job, and the reply in it, were let go";
  EXPECT_EQ(lanes.in_flight("dock"), 0u);
}

TEST(WaitLanes, AWaitWhoseThreadCannotStartFailsInTheUsersLanguageAndFreesItsPlace) {
  std::atomic<int> started{0};
  shell::TaskRuntimeOptions options{1, 1, [&started](std::string name, base::Thread::Body body) -> base::Result<base::Thread> {
                                      if (++started == 3) return base::err("Resource temporarily unavailable");
                                      return base::Thread::start(std::move(name), std::move(body));
                                    }};
  auto rt = shell::TaskRuntime::create(options);  // the pools' two threads, then the wait's
  ASSERT_TRUE(rt.ok()) << rt.error();
  WaitLanes lanes(1, 0);
  state::set_ui_lang(state::UiLang::kSpanish);
  auto refused = lanes.start(**rt, "spot", [] {}, Overflow::kRefuse);
  state::set_ui_lang(state::UiLang::kEnglish);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "La petición no pudo empezar: cannot start the thread wait: Resource temporarily unavailable");
  EXPECT_EQ(lanes.in_flight("spot"), 0u);
  std::promise<void> ran;
  EXPECT_TRUE(lanes.start(**rt, "spot", [&] { ran.set_value(); }, Overflow::kRefuse).ok()) << "its place was freed";
  ran.get_future().wait();
  EXPECT_TRUE((*rt)->stop(5s).ok());
}
