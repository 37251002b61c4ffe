// The dock window on the sim: its band along each edge at each scale, the skipped and repeated
// placements, the window's own form, and the seeding of the pins on first start.
#include <gtest/gtest.h>

#include <set>

#include "dock/dock_seed.h"
#include "dock/dock_window.h"
#include "dock_fixture.h"

namespace {
using dock_test::DockTest;
using dock_test::Json;

TEST(DockBand, LiesAlongTheNamedEdgeAtEveryScale) {
  struct Case {
    std::string position;
    double scale;
    double w, h;  // logical
    std::int32_t x, y, bw, bh;
  };
  const platform::Rect ref{0, 0, 1920, 1032};
  const Case cases[] = {
      {"bottom", 1.0, 1920, 380, 0, 652, 1920, 380},
      {"bottom", 1.25, 1536, 380, 0, 557, 1920, 475},
      {"bottom", 1.5, 1280, 380, 0, 462, 1920, 570},
      {"left", 1.0, 380, 1032, 0, 0, 380, 1032},
      {"right", 1.0, 380, 1032, 1540, 0, 380, 1032},
      {"right", 1.5, 380, 688, 1350, 0, 570, 1032},
      {"Left", 1.0, 1920, 380, 0, 652, 1920, 380},  // the comparison is exact: the bottom
      {"", 1.25, 1536, 380, 0, 557, 1920, 475},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position + " at " + std::to_string(c.scale));
    const auto b = dock::dock_band(ref, c.scale, c.position);
    EXPECT_DOUBLE_EQ(b.width, c.w);
    EXPECT_DOUBLE_EQ(b.height, c.h);
    const dock::Placement want{c.x, c.y, c.bw, c.bh, c.scale, c.position};
    EXPECT_EQ(b.placed, want);
  }
  // A monitor off the origin keeps its offset.
  EXPECT_EQ(dock::dock_band({-1280, -200, 0, 824}, 1.0, "left").placed.x, -1280);
  EXPECT_EQ(dock::dock_band({-1280, -200, 0, 824}, 1.0, "right").placed.x, -380);
}

class DockWindowTest : public DockTest {
 protected:
  // Moves the dock aside behind the placement's back; whether it is still there afterwards
  // tells whether the next placement touched the window.
  void nudge() {
    const auto h = sh_->native_handle("dock").value_or(0);
    ASSERT_TRUE(sim_->windows().set_window_pos(h, 0, 7, 7, 0, 0, platform::swp::kNoSize | platform::swp::kNoZOrder));
  }
  bool nudged() { return dock_rect().left == 7 && dock_rect().top == 7; }
  platform::DisplayMonitor primary() {
    for (const auto& m : sim_->monitors().enum_display_monitors())
      if (m.primary) return m;
    ADD_FAILURE() << "no primary monitor";
    return {};
  }
};

TEST_F(DockWindowTest, IsAnUnfocusableClickThroughBandOnTheWorkArea) {
  start();
  change_config([](state::Config& c) { c.dock = true; });
  ASSERT_TRUE(dock::create_dock_window(*sh_, *sim_).ok());
  const auto h = sh_->native_handle("dock").value();
  const auto ex = sim_->windows().get_window_long(h, platform::WindowLong::kExStyle);
  for (auto bit : {platform::ws_ex::kNoActivate, platform::ws_ex::kToolWindow, platform::ws_ex::kTransparent,
                   platform::ws_ex::kTopmost})
    EXPECT_TRUE(ex & bit) << std::hex << bit;
  EXPECT_TRUE(sim_->windows().is_window_visible(h));
  const auto work = primary().work;
  EXPECT_EQ(dock_rect(), (platform::Rect{0, work.bottom - 380, 1920, work.bottom}));
  EXPECT_EQ(shared()->placement().position, "bottom");

  // A second creation leaves the window alone; closing takes it away, and then there is
  // nothing to place.
  nudge();
  ASSERT_TRUE(dock::create_dock_window(*sh_, *sim_).ok());
  EXPECT_TRUE(nudged());
  dock::close_dock_window(*sh_);
  EXPECT_FALSE(sh_->has_window("dock"));
  EXPECT_EQ(dock::place_dock_window(*sh_, *sim_).error(), "Dock is off");
  dock::close_dock_window(*sh_);
}

TEST_F(DockWindowTest, StandsOnTheMonitorEdgeWhileTheTaskbarIsHidden) {
  start();
  change_config([](state::Config& c) {
    c.dock = true;
    c.dock_position = "right";
  });
  ASSERT_TRUE(dock::create_dock_window(*sh_, *sim_).ok());
  for (const bool hidden : {true, false}) {
    SCOPED_TRACE(hidden);
    change_config([&](state::Config& c) { c.hide_taskbar = hidden; });
    dock::reset_dock_placement(*sh_);
    ASSERT_TRUE(dock::place_dock_window(*sh_, *sim_).ok());
    const auto m = primary();
    const auto ref = hidden ? m.rect : m.work;
    EXPECT_EQ(dock_rect(), (platform::Rect{ref.right - 380, ref.top, ref.right, ref.bottom}));
  }
  dock::close_dock_window(*sh_);
}

TEST_F(DockWindowTest, PlacesOnlyWhatChanged) {
  start();
  change_config([](state::Config& c) { c.dock = true; });
  ASSERT_TRUE(dock::create_dock_window(*sh_, *sim_).ok());
  nudge();
  ASSERT_TRUE(dock::place_dock_window(*sh_, *sim_).ok());
  EXPECT_TRUE(nudged());

  // The same rectangle for another position text is placed again.
  change_config([](state::Config& c) { c.dock_position = "middle"; });
  ASSERT_TRUE(dock::place_dock_window(*sh_, *sim_).ok());
  EXPECT_FALSE(nudged());
  EXPECT_EQ(shared()->placement().position, "middle");

  // A wider monitor with the same corner and height widens the band.
  ASSERT_TRUE(sim_->set_monitors({{"\\\\.\\DISPLAY1", {0, 0, 2560, 1080}, 1.0, true}}).ok());
  ASSERT_TRUE(dock::place_dock_window(*sh_, *sim_).ok());
  EXPECT_EQ(dock_rect().width(), 2560);

  // So does a taller one for a band on the left, whose corner stays where it was.
  change_config([](state::Config& c) { c.dock_position = "left"; });
  ASSERT_TRUE(dock::place_dock_window(*sh_, *sim_).ok());
  ASSERT_TRUE(sim_->set_monitors({{"\\\\.\\DISPLAY1", {0, 0, 2560, 1440}, 1.0, true}}).ok());
  ASSERT_TRUE(dock::place_dock_window(*sh_, *sim_).ok());
  EXPECT_EQ(dock_rect().height(), primary().work.height());

  // An invalidated placement is applied even when nothing changed.
  nudge();
  dock::reset_dock_placement(*sh_);
  EXPECT_FALSE(shared()->geometry().placed.valid());
  ASSERT_TRUE(dock::place_dock_window(*sh_, *sim_).ok());
  EXPECT_FALSE(nudged());
  EXPECT_TRUE(shared()->geometry().placed.valid());
}

TEST(DockSeed, PinsOneBrowserAndTheInstalledMusicPlayer) {
  const std::string s(1, static_cast<char>(std::filesystem::path::preferred_separator));
  const dock::SeedPlaces places{"X" + s + "explorer.exe", "PF", "PF86", "LOCAL", "ROAM"};
  auto at = [&](std::initializer_list<const char*> parts) {
    std::string out;
    for (const char* p : parts) out += (out.empty() ? "" : s) + std::string(p);
    return out;
  };
  const std::string chrome = at({"PF", "Google", "Chrome", "Application", "chrome.exe"});
  const std::string local_chrome = at({"LOCAL", "Google", "Chrome", "Application", "chrome.exe"});
  const std::string edge = at({"PF86", "Microsoft", "Edge", "Application", "msedge.exe"});
  const std::string firefox = at({"PF", "Mozilla Firefox", "firefox.exe"});
  const std::string spotify = at({"ROAM", "Spotify", "Spotify.exe"});
  struct Case {
    std::set<std::string> present;
    std::vector<std::string> middle;  // between the file manager and Settings
  };
  const Case cases[] = {
      {{}, {}},
      {{firefox, local_chrome}, {local_chrome}},
      {{chrome, edge, firefox}, {chrome}},
      {{edge, spotify}, {edge, spotify}},
      {{firefox}, {firefox}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> want{places.explorer};
    want.insert(want.end(), c.middle.begin(), c.middle.end());
    want.push_back(dock::kSettingsAppKey);
    EXPECT_EQ(dock::seed_pins(places, [&](const std::string& p) { return c.present.contains(p); }), want);
  }
  // Without LOCALAPPDATA the second candidate hangs from the drive's root.
  std::vector<std::string> asked;
  (void)dock::seed_pins({"e", "PF", "PF86", "", ""}, [&](const std::string& p) {
    asked.push_back(p);
    return false;
  });
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(asked[1], s + at({"Google", "Chrome", "Application", "chrome.exe"}));
}

TEST(DockSeed, KeepsTheUsersPinsAndAddsTheRest) {
  EXPECT_EQ(dock::merge_seed({}, {"a", "b"}), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(dock::merge_seed({"D:\\Tools\\x.exe", "C:\\WINDOWS\\Explorer.exe"}, {"C:\\Windows\\explorer.exe", "s"}),
            (std::vector<std::string>{"D:\\Tools\\x.exe", "C:\\WINDOWS\\Explorer.exe", "s"}));
}

// Turning the dock on tells, in the person's language, that its window could not be made.
TEST_F(DockWindowTest, AWindowThatCannotBeMadeIsToldInThePersonsLanguage) {
  start();
  const std::pair<state::UiLang, const char*> cases[] = {
      {state::UiLang::kEnglish, "the window dock could not be created"},
      {state::UiLang::kSpanish, "no se pudo crear la ventana dock"},
      {state::UiLang::kFrench, "la fenêtre dock n'a pas pu être créée"},
  };
  for (const auto& [lang, text] : cases) {
    state::set_ui_lang(lang);
    ASSERT_TRUE(sim_->fail_next("create_window").ok());
    EXPECT_EQ(dock::create_dock_window(*sh_, *sim_).error(), text);
    EXPECT_FALSE(sh_->has_window("dock"));
  }
}

TEST_F(DockWindowTest, SeedsOnceOnTheFirstStart) {
  start();
  change_config([](state::Config& c) {
    c.dock = true;
    c.dock_pinned = {"D:\\Notes"};
  });
  ASSERT_TRUE(dock::create_dock_window(*sh_, *sim_).ok());
  const auto chrome = drive("Program Files/Google/Chrome/Application/chrome.exe");
  const std::vector<std::string> seeded{"D:\\Notes", drive("Windows/explorer.exe"), chrome, dock::kSettingsAppKey};
  EXPECT_EQ(snapshot().config.dock_pinned, seeded);
  EXPECT_TRUE(snapshot().config.dock_seeded);
  // Saved with the settings, and no settings event.
  const auto saved = state::load_state(dir(), sim_->files());
  EXPECT_EQ(saved.config.dock_pinned, seeded);
  EXPECT_TRUE(sent("tovask:config").empty());

  // Once seeded, a user who unpins everything keeps an empty dock.
  dock::close_dock_window(*sh_);
  change_config([](state::Config& c) { c.dock_pinned.clear(); });
  ASSERT_TRUE(dock::create_dock_window(*sh_, *sim_).ok());
  EXPECT_TRUE(snapshot().config.dock_pinned.empty());
}

}  // namespace
