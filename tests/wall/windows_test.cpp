/*
 * Drives the pinning of wallpaper windows into the simulated desktop and the wall_ready reply to a
 * page. The fixture tests call start first, then usually attach a window by monitor index. They
 * judge the result by what the sim reports, such as parent, screen rectangle, paint order and
 * journal, and not by the returned status alone. The label parser is checked on its own, without a
 * desktop.
 */
#include "wall/windows.h"

#include "desk/cover.h"
#include "wall/labels.h"
#include "wall_fixture.h"

namespace {
using base::Json;
using platform::Hwnd;
using platform::Rect;
using wall_test::WallTest;

// A zero hwnd means the shell has no window under that label.
struct Placed {
  Hwnd hwnd = 0;
  Hwnd parent = 0;
  Rect rect;
  bool visible = false;
};

class WallWindows : public WallTest {
 protected:
  // Returns the defaults when the label has no window, so a test can compare handles without a
  // crash. The rectangle is in screen coordinates, whatever the parent is.
  Placed placed(const std::string& label) {
    Placed p;
    auto h = sh_->native_handle(label);
    if (!h) return p;
    p.hwnd = *h;
    p.parent = sim_->windows().get_parent(*h);
    p.rect = *sim_->windows().get_window_rect(*h);
    p.visible = sim_->windows().is_window_visible(*h);
    return p;
  }
  // Paint order of the sim's screen, bottom first.
  int paint_index(Hwnd h) {
    // A handle that is not in the snapshot gives -1, which compares as below every real index.
    const Json snap = sim_->snapshot();
    for (std::size_t i = 0; i < snap["windows"].size(); ++i)
      if (sim::hwnd_from_json(snap["windows"][i]["hwnd"]).value() == h) return static_cast<int>(i);
    return -1;
  }
  Hwnd by_role(const std::string& role) {
    // Takes the lowest painted window with the role, or 0 when there is none.
    const Json snap = sim_->snapshot();
    for (const auto& w : snap["windows"])
      if (w["role"] == role) return sim::hwnd_from_json(w["hwnd"]).value();
    return 0;
  }
};

TEST(WallLabels, MonitorFromLabel) {
  // A repeated prefix and a plus sign are accepted, while a trailing letter, a missing number or a
  // second minus sign falls back to monitor 0. The largest 64-bit value still parses; one more
  // overflows and gives 0.
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"wall-0", 0}, {"wall-3", 3}, {"wall-wall-2", 2}, {"wall-+7", 7}, {"main", 0}, {"wall-", 0}, {"wall-1x", 0},
      {"wall-18446744073709551615", 18446744073709551615u}, {"wall-18446744073709551616", 0}, {"wall--1", 0},
  };
  for (const auto& [label, index] : cases) EXPECT_EQ(wall::monitor_from_label(label), index) << label;
}

class PinnedInLayout : public WallWindows, public ::testing::WithParamInterface<const char*> {};

TEST_P(PinnedInLayout, BehindTheIconsAndUnderEveryWindow) {
  const std::string layout = GetParam();
  start({{"layout", layout}});
  ASSERT_TRUE(wall::attach_wall_window(env(), 1).ok());
  const Placed p = placed("wall-1");
  ASSERT_NE(p.hwnd, 0u);
  EXPECT_TRUE(p.visible);
  // The second default monitor starts where the first ends, so it spans x 1920 to 3840.
  EXPECT_EQ(p.rect, (Rect{1920, 0, 3840, 1080}));
  EXPECT_EQ(sim_->windows().get_class_name(p.parent), layout == "newer" ? "Progman" : "WorkerW");
  // The expected order from the bottom is Progman, wallpaper, icon view, then the applications.
  const int wall_at = paint_index(p.hwnd);
  EXPECT_LT(paint_index(by_role("progman")), wall_at);
  EXPECT_LT(wall_at, paint_index(by_role("folderview"))) << "the icons paint over the wallpaper";
  for (const char* app : {"Notepad", "Chrome_WidgetWin_1"}) EXPECT_LT(wall_at, paint_index(app_window(app))) << app;
  for (const auto& w : desk::visible_window_rects(sim_->windows()))
    EXPECT_NE(w.hwnd, p.hwnd) << "inside the desktop, it covers nothing";
  EXPECT_NE(sim_->windows().get_foreground_window(), p.hwnd) << "it never takes the focus";
}

INSTANTIATE_TEST_SUITE_P(Layouts, PinnedInLayout, ::testing::Values("newer", "older"));

TEST_F(WallWindows, APrimaryRightOfAnotherMonitorSitsAtItsOffsetInTheLayer) {
  // The left monitor begins at -1920, so the desktop layer's origin is 1920 pixels left of the
  // primary's.
  start({{"monitors", Json::array({{{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}, {"primary", true}},
                                   {{"x", -1920}, {"y", 0}, {"width", 1920}, {"height", 1080}}})}});
  ASSERT_TRUE(wall::attach_wall_window(env(), 0).ok());
  bool placed_at = false;
  // The journal is searched because placed() reports screen coordinates, where the layer offset no
  // longer shows.
  for (const auto& r : sim_->journal())
    if (r.op == "set_window_pos" && r.args["x"] == 1920 && r.args["cx"] == 1920) placed_at = true;
  EXPECT_TRUE(placed_at) << "x - vx = 0 - (-1920) inside the desktop layer";
  EXPECT_EQ(placed("wall-0").rect, (Rect{0, 0, 1920, 1080})) << "on the screen, the primary monitor";
}

TEST_F(WallWindows, AttachIsOnceAndRefusesMissingDisplays) {
  start();
  ASSERT_TRUE(wall::attach_wall_window(env(), 0).ok());
  const Placed first = placed("wall-0");
  // The journal length stands for the work done: a second attach that moved or pinned anything
  // would add entries.
  const auto journal = sim_->journal().size();
  ASSERT_TRUE(wall::attach_wall_window(env(), 0).ok());
  EXPECT_EQ(placed("wall-0").hwnd, first.hwnd);
  EXPECT_EQ(sim_->journal().size(), journal) << "an existing window is neither moved nor pinned again";

  // The default scenario has only monitors 0 and 1, so both 3 and 2 are missing.
  auto missing = wall::attach_wall_window(env(), 3);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Display not found");
  EXPECT_FALSE(sh_->has_window("wall-3"));
  state::set_ui_lang(state::UiLang::kFrench);
  EXPECT_EQ(wall::attach_wall_window(env(), 2).error(), "Écran introuvable");
}

TEST_F(WallWindows, AFailedPinLeavesNoWindowBehind) {
  start();
  struct Case {
    const char* fail;
    const char* error_start;
  } cases[] = {{"set_parent", "SetParent: "}, {"set_window_pos", "SetWindowPos: "}, {"find_window", "Progman: "}};
  for (const auto& c : cases) {
    // Each round relies on the one before having left no window, since an attach that finds one
    // returns early with success and the injected failure would not be reached.
    ASSERT_TRUE(sim_->fail_next(c.fail).ok());
    auto st = wall::attach_wall_window(env(), 0);
    ASSERT_FALSE(st.ok()) << c.fail;
    // rfind from position 0 tests the prefix only; the rest of the message is left open.
    EXPECT_EQ(st.error().rfind(c.error_start, 0), 0u) << st.error();
    EXPECT_FALSE(sh_->has_window("wall-0")) << c.fail;
  }
  ASSERT_TRUE(wall::attach_wall_window(env(), 0).ok()) << "the next attach pins a fresh window";
  EXPECT_TRUE(placed("wall-0").visible);

  // Monitor 0 already has its window, so monitor 1 is used to force a new pin.
  sim_->set_layout(sim::Layout::kNoProgman);
  EXPECT_EQ(wall::attach_wall_window(env(), 1).error().rfind("Progman: ", 0), 0u);
  EXPECT_FALSE(sh_->has_window("wall-1"));
}

TEST_F(WallWindows, ReadyAnswersForTheCallerTheShellKnows) {
  start();
  {
    // The inner block releases the state lock before the command is invoked.
    auto s = state_->lock();
    s->config.assignments["1"] = "builtin-aurora";
    s->statuses = {{false, "empty", 100}, {true, "visible", 100}};
  }
  // The window is wall-1 but the argument says wall-0. Only monitor 1 has an assignment, so
  // getting the item proves that the caller's own label decided.
  auto init = call("wall-1", "wall_ready", {{"label", "wall-0"}});
  ASSERT_TRUE(init.ok()) << init.error();
  EXPECT_EQ((*init)["item"]["id"], "builtin-aurora") << "the label argument is not believed";
  EXPECT_EQ((*init)["playing"], true);
  EXPECT_EQ((*init)["primary"], false);
  std::vector<std::string> keys;
  for (const auto& [k, v] : init->items()) keys.push_back(k);
  // The vectors are compared in order, so the order of the keys in the reply counts too.
  EXPECT_EQ(keys, (std::vector<std::string>{"item", "playing", "config", "primary"}));
  EXPECT_EQ((*init)["config"]["sceneFps"], 30);

  auto other = call("main", "wall_ready", {{"label", "wall-1"}});
  ASSERT_TRUE(other.ok());
  EXPECT_TRUE((*other)["item"].is_null()) << "main counts as monitor 0, which has nothing";
  EXPECT_EQ((*other)["primary"], true);
  auto far = call("wall-7", "wall_ready", {{"label", "wall-7"}});
  EXPECT_EQ((*far)["primary"], false) << "no such monitor and not index 0";
  EXPECT_EQ((*far)["playing"], false);
}

}  // namespace
