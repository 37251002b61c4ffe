/*
 * Starts the application on the shared fixture with different configurations and checks what
 * set-up did, in what order, and how it fails. Most tests build the shell with make(), write
 * config.json where needed, and then start it; the wallpaper and system calls are logged by the
 * fixture so that their order can be compared. One test moves a manual clock to follow wallpaper
 * rotation. The last two call the screen helpers directly, without a shell.
 */
#include "app/setup.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "state/builtin.h"
#include "state/events.h"

using namespace app_test;
using namespace std::chrono_literals;

namespace {

// Creates the folder when it is missing. The file has to be in place before start(), which loads
// the assignments from it.
void write_config(const std::filesystem::path& dir, const Json& config) {
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(base::write_file_atomic(dir / "config.json", base::to_json_pretty(config)).ok());
}

std::size_t index_of(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<std::size_t>(std::find(v.begin(), v.end(), s) - v.begin());
}

}  // namespace

TEST_F(AppTest, SetUpDressesTheScreensInOrderAndTheTrayStartHidesMainLast) {
  const std::string scene = state::builtin_wallpapers()[0].id;
  make({"--tray"});
  // There are two screens, so "0" and "1" are valid, "7" is past the end and "x" is no number; the
  // last two must be dropped in memory.
  write_config(app_dir(), Json{{"assignments", {{"0", scene}, {"1", scene}, {"7", scene}, {"x", scene}}}, {"lang", "en"}});
  // The main window is still shown while the wallpaper windows are made.
  std::vector<bool> main_shown_at_attach;
  // Replaces the fixture's attach call to note the window's visibility at that very moment. It
  // still logs "attach:" with the index, so the call order below stays complete.
  options.wall.attach_wall_window = [&](std::uint64_t i) {
    wall.add("attach:" + std::to_string(i));
    main_shown_at_attach.push_back(main_visible());
    return base::Status{};
  };
  make({"--tray"});
  ASSERT_TRUE(sh->start().ok());

  // Waits until the threads are at rest, so the call log and the state are read once they have
  // settled.
  ASSERT_TRUE(parked()) << "set-up has started every thread";
  const auto calls = wall.get();
  const std::vector<std::string> first(calls.begin(), calls.begin() + 6);
  // All look-ups come before the first attach, and the dropped keys "7" and "x" cause no look-up.
  EXPECT_EQ(first, (std::vector<std::string>{"lookup:0:private", "lookup:1:private", "attach:0", "attach:1",
                                             "init_autostart:off", "register_restart"}));
  EXPECT_EQ(main_shown_at_attach, (std::vector<bool>{true, true}));
  EXPECT_FALSE(main_visible()) << "--tray hides the main window";

  // Only existing screens keep their assignment in memory; the file is untouched until a save.
  const auto cfg = stored();
  EXPECT_EQ(cfg.assignments, (std::map<std::string, std::string>{{"0", scene}, {"1", scene}}));
  // The dropped key is still on disk, which shows that start-up did not save the trimmed
  // configuration.
  EXPECT_NE(base::read_file(app_dir() / "config.json")->find("\"7\""), std::string::npos);
  {
    auto d = state::app_state(*sh).lock();
    ASSERT_EQ(d->monitors.size(), 2u);
    EXPECT_TRUE(d->monitors[0].primary);
    EXPECT_FALSE(d->monitors[1].primary);
    EXPECT_EQ(d->statuses, std::vector<state::WallStatus>(2));
  }
  EXPECT_EQ(tray_items(), (std::vector<std::string>{"open=Open Quillbeam", "pause=Pause / resume all",
                                                    "update=Check for updates", "autostart=Start with the computer [ ]",
                                                    "-", "quit=Quit"}));
  EXPECT_EQ(sh->tray().tooltip, "Dravo OS Quillbeam");
  EXPECT_EQ(sh->tray().icon.width, 16u);
}

// The wallpapers' timer runs on the clock of the app's other timed threads: a rotation comes one
// full period after start on that clock, and not before.
TEST_F(AppTest, WallpapersRotateOnTheAppsClock) {
  const auto library = state::builtin_wallpapers();
  make();
  // With shuffle off the next wallpaper is predictable, library[1] after library[0], and one
  // rotation minute is 60 s on the test clock.
  write_config(app_dir(), Json{{"assignments", {{"0", library[0].id}}}, {"rotateEnabled", true},
                               {"rotateMinutes", 1}, {"rotateShuffle", false}, {"lang", "en"}});
  options.wall.monitor_tick = nullptr;  // the wallpapers' own
  make();
  ASSERT_TRUE(sh->start().ok());
  ASSERT_TRUE(parked());
  // Moves the clock on by one beat of the watchers' thread at a time, each once every timed
  // thread rests again, until `done`.
  const auto beats_until = [&](const std::function<bool()>& done) {
    std::optional<std::uint64_t> stepped;  // the sleeps begun when the clock last moved
    return sh->run_until([&] {
      if (done()) return true;
      // The clock moves only when a new sleep has begun since the last step and every timed thread
      // is resting. Moving earlier could jump past the deadline of a thread that has not begun its
      // wait yet, and the rotation would come at a different time.
      if (stepped && (clock.sleeps() == *stepped || resting() < kTimedThreads)) return false;
      stepped = clock.sleeps();
      clock.advance(50ms);
      return false;
    }, 20s);
  };

  // Leaves 2 s before the period ends, which is 40 beats of 50 ms, so the first statuses can
  // arrive while the old wallpaper is still due to stay.
  clock.advance(58s);
  ASSERT_TRUE(beats_until([&] { return !events_to("main", state::event::kStatus).empty(); }))
      << "the first statuses";
  // If the statuses took those 40 beats or more, the check that nothing has rotated yet would
  // prove nothing.
  ASSERT_LT(clock.monotonic(), 60s);
  EXPECT_EQ(stored().assignments.at("0"), library[0].id) << "a period has not gone by";

  // The island's alert comes after the change is saved.
  ASSERT_TRUE(beats_until([&] { return !events_to("isla", state::event::kIslaAlert).empty(); }));
  EXPECT_GE(clock.monotonic(), 60s);
  EXPECT_EQ(events_to("isla", state::event::kIslaAlert)[0].payload["text"], library[1].name);
  EXPECT_EQ(stored().assignments.at("0"), library[1].id);
  EXPECT_NE(base::read_file(app_dir() / "config.json")->find(library[1].id), std::string::npos);
}

TEST_F(AppTest, WithoutTheTraySwitchMainStaysAndUnassignedScreensStayBare) {
  ASSERT_TRUE(start().ok());
  EXPECT_TRUE(main_visible());
  // Without assignments no wallpaper window may be attached, so no logged call starts with
  // "attach:".
  for (const auto& c : wall.get()) EXPECT_NE(c.rfind("attach:", 0), 0u) << c;
}

TEST_F(AppTest, SetUpFailsWithoutAnIconAndReportsAWallpaperThatCannotBeAttached) {
  make({}, /*with_icon=*/false);
  EXPECT_EQ(sh->start().error(), "sin icono");

  const std::string scene = state::builtin_wallpapers()[1].id;
  write_config(app_dir(), Json{{"assignments", {{"1", scene}}}});
  // Makes the attach call fail for screen 1, the only one assigned. Unlike a missing icon, this
  // must not fail set-up; it is reported on standard error.
  attach_fails = true;
  CaptureCerr cerr;
  make();
  ASSERT_TRUE(sh->start().ok());
  EXPECT_NE(cerr.text().find("No pude poner el fondo en la pantalla 1: Display not found\n"), std::string::npos)
      << cerr.text();
  // The tray having its items shows that start-up carried on past the failed screen.
  EXPECT_FALSE(sh->tray().items.empty()) << "set-up went on";
}

TEST_F(AppTest, SetUpFailsWhenATaskThreadCannotStart) {
  // Refuses every thread, so the first one asked for fails; its name and the cause must both
  // appear in the error that start() returns.
  options.runtime.start_thread = [](std::string, base::Thread::Body) -> base::Result<base::Thread> {
    return base::err("Resource temporarily unavailable");
  };
  make();
  EXPECT_EQ(sh->start().error(), "the task runtime cannot start its thread task: Resource temporarily unavailable");
}

TEST(SetUpScreens, MonitorRecordsNamesAndPrimaryFlags) {
  using platform::DisplayMonitor;
  // The language is process-wide and decides the name given to an unnamed screen. It is set back
  // to English right after the conversion so that later tests are not affected.
  state::set_ui_lang(state::UiLang::kFrench);
  const auto m = app::monitors_from({DisplayMonitor{1, "", {0, 0, 1920, 1080}, {}, 1.5, false},
                                     DisplayMonitor{2, "\\\\.\\DISPLAY2", {0, 0, 1280, 720}, {}, 1.0, true},
                                     DisplayMonitor{3, "\\\\.\\DISPLAY3", {-1280, 0, 0, 1024}, {}, 1.0, false}});
  state::set_ui_lang(state::UiLang::kEnglish);
  ASSERT_EQ(m.size(), 3u);
  // The first screen has no name of its own, so it gets a localized one with its index plus one.
  EXPECT_EQ(m[0].name, "Écran 1");
  // The index is the zero-based position in the list, not the monitor's id, which is 3 here.
  EXPECT_EQ(m[2].index, 2u);
  EXPECT_EQ(m[2].x, -1280);
  // Width is right minus left: 0 - (-1280) = 1280, so a screen left of the origin still has a
  // positive width.
  EXPECT_EQ(m[2].w, 1280);
  EXPECT_EQ(m[0].scale, 1.5);
  // Mirrored screens at the primary's corner are both primary.
  EXPECT_EQ((std::vector<bool>{m[0].primary, m[1].primary, m[2].primary}), (std::vector<bool>{true, true, false}));

  // No screen is flagged as primary here, so the first one, at the origin, takes that role; an
  // empty list gives an empty result.
  const auto none = app::monitors_from({DisplayMonitor{1, "a", {0, 0, 10, 10}, {}, 1, false},
                                        DisplayMonitor{2, "b", {10, 0, 20, 10}, {}, 1, false}});
  EXPECT_TRUE(none[0].primary);
  EXPECT_FALSE(none[1].primary);
  EXPECT_TRUE(app::monitors_from({}).empty());
}

TEST(SetUpScreens, OnlyDecimalIndexesOfExistingScreensAreScreenKeys) {
  struct Case {
    const char* key;
    bool ok;
  };
  // With two screens the valid indexes are 0 and 1. A single plus sign and leading zeros are
  // accepted, so "+1" and "01" both mean 1. The last key is 2 to the power 64, one more than a
  // 64-bit index can hold; it must be refused and not wrap round to 0, which would be a valid
  // screen.
  for (const auto& c : {Case{"0", true}, Case{"1", true}, Case{"+1", true}, Case{"01", true}, Case{"2", false},
                        Case{"", false}, Case{"+", false}, Case{"++1", false}, Case{"-0", false}, Case{" 1", false},
                        Case{"1.0", false}, Case{"x", false}, Case{"18446744073709551616", false}})
    EXPECT_EQ(app::is_screen_key(c.key, 2), c.ok) << c.key;
  // With no screens even index 0 is out of range.
  EXPECT_FALSE(app::is_screen_key("0", 0));
}
