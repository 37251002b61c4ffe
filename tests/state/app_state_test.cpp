/*
 * Checks the shared application record and the settings inside it. The first tests cover the lock
 * around the record: what a failed holder leaves behind, how a waiting thread is woken, how the
 * shell keeps a single record and how readers skip unchanged data. The rest cover the settings as
 * plain values: copying, bringing values into range, and merging a page's copy with the stored
 * one. Changes to the record go through a temporary or scoped hold, and the end of that hold is
 * what waiters and readers react to.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "state/app_state.h"
#include "state/config.h"
#include "state_fixture.h"

using base::Json;

TEST(AppStateTest, AThreadThatFailsWhileHoldingTheLockPoisonsIt) {
  state::AppState shared(state::AppStateData{});
  {
    // An ordinary hold that changes something and ends normally must not poison the lock, so a
    // failure further down can come only from the exception.
    auto data = shared.lock();
    data->config.sound = true;
  }
  EXPECT_NO_THROW((void)shared.lock());
  std::thread failing([&] {
    try {
      auto data = shared.lock();
      data->config.isla = false;
      // Thrown while data is still in scope, so the hold ends during unwinding, which is what
      // marks the record as unusable. It is caught inside the thread because an exception leaving
      // a thread's function ends the whole program.
      throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
  });
  failing.join();
  EXPECT_THROW((void)shared.lock(), state::StateUnusable);
}

TEST(AppStateTest, AWaitEndsAtTheHoldThatMakesItsTestTrueOrOnStop) {
  state::AppState shared(state::AppStateData{});
  // -1 means that the wait has not returned yet; the waiting threads store 1 for a test that came
  // true and 0 for a stop.
  std::atomic<int> woke{-1};
  std::atomic<int> looked{0};  // the waiting thread's own looks at the record
  std::atomic<std::thread::id> waiting_thread;
  // Counts a call only when it runs on the waiting thread. The test can also run on a thread that
  // ends a hold, and those calls must not be mistaken for wake-ups.
  auto placed = [&](const state::AppStateData& d) {
    looked += std::this_thread::get_id() == waiting_thread.load();
    return !d.config.widget_layout.empty();
  };
  std::jthread waiter([&](std::stop_token stop) {
    waiting_thread = std::this_thread::get_id();
    woke = shared.wait_until(stop, placed);
  });
  while (shared.waiting() == 0) std::this_thread::yield();
  // The loop above has seen the waiter registered, so these 100 holds all end while it waits. Each
  // changes only the sound setting, which the test does not look at.
  for (int i = 0; i < 100; ++i) shared.lock()->config.sound = i % 2;
  // Gives a wrongly woken thread time to run and show up in the counts. The single look expected
  // is the one made on entering the wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(woke, -1);
  EXPECT_EQ(looked, 1) << "holds that leave the test false do not wake the waiting thread";
  shared.lock()->config.widget_layout.push_back(state::WidgetItem{.id = "w", .kind = "notes"});
  waiter.join();
  EXPECT_EQ(woke, 1);

  // Without this the test would still be true, and the second wait would return 1 at once instead
  // of waiting for the stop.
  shared.lock()->config.widget_layout.clear();
  std::jthread stopped([&](std::stop_token stop) { woke = shared.wait_until(stop, placed); });
  // The request may come before the thread has reached its wait or after it. Both orders must end
  // with 0.
  stopped.request_stop();
  stopped.join();
  EXPECT_EQ(woke, 0);
}

TEST(AppStateTest, TheShellHoldsOneRecord) {
  test_support::TempDir root;
  auto sim = state_test::make_sim(root.path());
  shell::test::TestShell sh(state_test::shell_setup(), *sim);
  // Before registration the two lookups differ: one answers null, the other throws.
  EXPECT_EQ(state::find_app_state(sh), nullptr);
  EXPECT_THROW(state::app_state(sh), state::StateUnusable);
  state::AppStateData data;
  data.config.dock_size = 70;
  auto registered = state::register_app_state(sh, std::move(data));
  EXPECT_EQ(&state::app_state(sh), registered.get());
  // A second registration drops its own data and hands back the existing record, so the dock size
  // stays 70 and references taken earlier remain good.
  auto second = state::register_app_state(sh, state::AppStateData{});
  EXPECT_EQ(second, registered) << "the first record stays";
  EXPECT_EQ(state::app_state(sh).lock()->config.dock_size, 70u);
}

// A loop that reads a setting every beat skips the lock while no hold ended, and never misses
// one that ended between two of its reads, its own reads not counting as changes.
TEST(AppStateTest, AReadIfChangedRunsOnlyAfterAHoldEnded) {
  test_support::TempDir root;
  auto sim = state_test::make_sim(root.path());
  shell::test::TestShell sh(state_test::shell_setup(), *sim);
  state::AppStateData data;
  data.config.dock_size = 70;
  auto& shared = *state::register_app_state(sh, std::move(data));
  // Each reader keeps its own mark of what it has seen, so one reader catching up does not hide a
  // change from the other. The first read by each counts as changed, which gives it its starting
  // value.
  state::AppStateRef a(sh), b(sh);
  unsigned seen_a = 0, seen_b = 0;
  const auto read_a = [&] { return a.read_if_changed([&](const state::AppStateData& d) { seen_a = d.config.dock_size; }); };
  const auto read_b = [&] { return b.read_if_changed([&](const state::AppStateData& d) { seen_b = d.config.dock_size; }); };
  EXPECT_TRUE(read_a());
  EXPECT_TRUE(read_b());
  EXPECT_FALSE(read_a()) << "nothing held since";
  EXPECT_FALSE(read_b()) << "the other reader's read is no change";
  EXPECT_EQ(seen_a, 70u);
  // Joined at once, so the hold has surely ended before the reads below; the change comes from
  // another thread, as it would in use.
  std::thread([&] { shared.lock()->config.dock_size = 48; }).join();
  EXPECT_TRUE(read_a());
  EXPECT_TRUE(read_b());
  EXPECT_EQ(seen_a, 48u);
  EXPECT_EQ(seen_b, 48u);
  EXPECT_FALSE(read_a());
}

TEST(ConfigTest, CopiesShareNothingWithTheirSource) {
  state::Config live;
  live.assignments["0"] = "a";
  live.widget_layout.push_back({"w", "notes", 0, 0, "s", "text", std::nullopt, Json{{"list", {1, 2}}}, {}});
  const state::Config copy = state::clone_config(live);
  live.assignments["0"] = "b";
  // Changes the nested list before the layout is cleared. A copy that shared the JSON value would
  // then hold three elements instead of two.
  live.widget_layout[0].opts->at("list").push_back(3);
  live.widget_layout.clear();
  EXPECT_EQ(copy.assignments.at("0"), "a");
  ASSERT_EQ(copy.widget_layout.size(), 1u);
  EXPECT_EQ(copy.widget_layout[0].opts->at("list").size(), 2u);
  EXPECT_EQ(state::default_config(), state::default_config());
}

TEST(ConfigTest, ValueRules) {
  struct Case {
    std::function<void(state::Config&)> set;
    std::function<bool(const state::Config&)> stored;
    const char* what;
  };
  using C = state::Config;
  // Numbers out of range move to the nearest limit: 1 to 1440 for the rotation, 15 to 144 for the
  // frame rate, 24 to 96 for the dock size. NaN has no nearest limit, since its comparisons are
  // all false, so it becomes 1.8. An unknown dock position becomes "bottom", and the match is
  // exact: "Left" is not "left".
  const std::vector<Case> cases = {
      {[](C& c) { c.rotate_minutes = 0; }, [](const C& c) { return c.rotate_minutes == 1; }, "rotateMinutes 0"},
      {[](C& c) { c.rotate_minutes = 5000; }, [](const C& c) { return c.rotate_minutes == 1440; }, "rotateMinutes 5000"},
      {[](C& c) { c.rotate_minutes = 45; }, [](const C& c) { return c.rotate_minutes == 45; }, "rotateMinutes 45"},
      {[](C& c) { c.scene_fps = 10; }, [](const C& c) { return c.scene_fps == 15; }, "sceneFps 10"},
      {[](C& c) { c.scene_fps = 240; }, [](const C& c) { return c.scene_fps == 144; }, "sceneFps 240"},
      {[](C& c) { c.dock_size = 20; }, [](const C& c) { return c.dock_size == 24; }, "dockSize 20"},
      {[](C& c) { c.dock_size = 53; }, [](const C& c) { return c.dock_size == 53; }, "dockSize 53"},
      {[](C& c) { c.dock_size = 100; }, [](const C& c) { return c.dock_size == 96; }, "dockSize 100"},
      {[](C& c) { c.volume = -0.2f; }, [](const C& c) { return c.volume == 0.0f; }, "volume -0.2"},
      {[](C& c) { c.volume = 1.5f; }, [](const C& c) { return c.volume == 1.0f; }, "volume 1.5"},
      {[](C& c) { c.glass_level = 1.5f; }, [](const C& c) { return c.glass_level == 1.0f; }, "glassLevel 1.5"},
      {[](C& c) { c.dock_mag = 1.0f; }, [](const C& c) { return c.dock_mag == 1.1f; }, "dockMag 1.0"},
      {[](C& c) { c.dock_mag = 3.0f; }, [](const C& c) { return c.dock_mag == 2.4f; }, "dockMag 3"},
      {[](C& c) { c.dock_mag = std::nanf(""); }, [](const C& c) { return c.dock_mag == 1.8f; }, "dockMag NaN"},
      {[](C& c) { c.dock_position = "top"; }, [](const C& c) { return c.dock_position == "bottom"; }, "top"},
      {[](C& c) { c.dock_position = "Left"; }, [](const C& c) { return c.dock_position == "bottom"; }, "Left"},
      {[](C& c) { c.dock_position = ""; }, [](const C& c) { return c.dock_position == "bottom"; }, "empty"},
      {[](C& c) { c.dock_position = "left"; }, [](const C& c) { return c.dock_position == "left"; }, "left"},
      {[](C& c) { c.fit = "weird"; }, [](const C& c) { return c.fit == "weird"; }, "other texts unchanged"},
  };
  for (const auto& c : cases) {
    state::Config cfg;
    c.set(cfg);
    state::normalise_config(cfg);
    EXPECT_TRUE(c.stored(cfg)) << c.what;
  }
}

TEST(ConfigTest, OwnedKeysComeFromTheStoredRecord) {
  state::Config stored;
  stored.assignments["0"] = "a";
  stored.favorites = {"a"};
  stored.lang = "fr";
  stored.dock_pinned = {"x"};
  stored.ai_key = "sk-1";
  stored.ai_key_seal = {"sk-1", "dpapi:AAAA"};
  state::Config page;
  page.assignments["0"] = "evil";
  page.favorites = {"z"};
  page.lang = "es";
  page.widget_layout.push_back({});
  page.ai_key = "sk-1";
  page.sound = true;
  // Overwrites in the page's copy the keys that a page does not own and leaves the others, such as
  // sound, as the page set them.
  state::keep_owned_keys(page, stored);
  EXPECT_EQ(page.assignments, stored.assignments);
  EXPECT_EQ(page.favorites, stored.favorites);
  EXPECT_EQ(page.lang, "fr");
  EXPECT_TRUE(page.widget_layout.empty());
  EXPECT_EQ(page.dock_pinned, stored.dock_pinned);
  EXPECT_TRUE(page.sound);
  EXPECT_EQ(page.ai_key_seal, stored.ai_key_seal) << "the same key keeps its protected form";
  page.ai_key = "sk-2";
  // The page now carries a new key and no protected form. The merge puts back the stored form,
  // whose source text no longer equals the key; that difference shows that the new key still has
  // to be protected.
  page.ai_key_seal = {};
  state::keep_owned_keys(page, stored);
  EXPECT_EQ(page.ai_key_seal, stored.ai_key_seal) << "what the file holds, until the new key is protected";
  EXPECT_NE(page.ai_key_seal.of, page.ai_key) << "a new key is protected anew";
}
