// The menu-bar window and its watcher on the sim: the window's place and form, the page's events,
// click-through, covering and full screen, and the application in front as the bar names it.
#include "menubar/front_app.h"
#include "menubar/records.h"
#include "menubar_fixture.h"

namespace {
using namespace menubar_test;

const Json kBar = {{"bar", {8, 6, 400, 28}}};

TEST(MenuBarKeys, TheShellIsAnyKeyEndingInExplorerExe) {
  for (const char* key : {"C:\\Windows\\explorer.exe", "c:\\WINDOWS\\EXPLORER.EXE", "D:\\x\\Explorer.Exe", "\\explorer.exe"})
    EXPECT_TRUE(menubar::is_explorer_key(key)) << key;
  for (const char* key : {"C:\\Windows\\myexplorer.exe", "C:\\explorer.exe.lnk", "explorer.exe", ""})
    EXPECT_FALSE(menubar::is_explorer_key(key)) << key;
}

TEST_F(MenuBarTest, WindowSitsAtThePrimaryTopLeftAtItsSizeEvenParkedNearAScaledMonitor) {
  // The parking place is nearest the scaled monitor on the left: the size is still taken at the
  // primary monitor's scale.
  begin({{"monitors", Json::array({{{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}, {"primary", true}},
                                   {{"x", -2560}, {"y", -400}, {"width", 2560}, {"height", 1440}, {"scale", 1.5}}})}});
  EXPECT_EQ(sim_->windows().get_window_rect(bar()), (platform::Rect{0, 0, 820, 640}));
  const auto ex = sim_->windows().get_window_long(bar(), platform::WindowLong::kExStyle);
  for (auto bit : {platform::ws_ex::kNoActivate, platform::ws_ex::kTransparent, platform::ws_ex::kTopmost})
    EXPECT_TRUE(ex & bit) << std::hex << bit;
  EXPECT_EQ(sim_->windows().get_window_text(bar()), "Quillbeam Menu");
  ASSERT_TRUE(menubar::create_menubar_window(*sh_, *sim_).ok()) << "made once";

  menubar::close_menubar_window(*sh_, *sim_);
  EXPECT_FALSE(sh_->has_window("menubar"));
  EXPECT_EQ(menubar::place_menubar_window(*sh_, *sim_).error(), "apagado");
}

TEST_F(MenuBarTest, TheBarKeepsItsStripAtTheTopOutOfThePrimaryWorkAreaUntilItCloses) {
  begin({{"monitors", Json::array({{{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1080}, {"primary", true}, {"scale", 1.5}},
                                   {{"x", 1920}, {"y", 0}, {"width", 1920}, {"height", 1080}}})}});
  const auto work = [&](std::size_t i) { return sim_->monitors().enum_display_monitors().at(i).work; };
  EXPECT_EQ(work(0).top, 60) << "40 logical pixels at scale 1.5";
  EXPECT_EQ(work(0).bottom, 1080 - 72) << "the taskbar keeps its own";
  EXPECT_EQ(work(1).top, 0) << "the other monitor keeps its whole height";
  // Placed again every 2 s, the strip is kept once.
  ASSERT_TRUE(menubar::place_menubar_window(*sh_, *sim_).ok());
  EXPECT_EQ(work(0).top, 60);
  menubar::close_menubar_window(*sh_, *sim_);
  EXPECT_EQ(work(0).top, 0) << "given back";
  // A window destroyed without giving its strip back loses it all the same.
  ASSERT_TRUE(menubar::create_menubar_window(*sh_, *sim_).ok());
  EXPECT_EQ(work(0).top, 60);
  (void)sh_->destroy("menubar");
  EXPECT_EQ(work(0).top, 0);
}

TEST_F(MenuBarTest, EventsAndClickThroughFollowTheCursorOverTheReportedZones) {
  begin();
  sim_->set_cursor({900, 500});
  tick();
  EXPECT_EQ(payloads("menubar:visible"), std::vector<Json>{true});
  EXPECT_TRUE(click_through());
  ASSERT_TRUE(page("menubar_hit", kBar).ok());
  sim_->set_cursor({100, 20});
  tick();
  EXPECT_EQ(payloads("menubar:hover"), std::vector<Json>{true});
  EXPECT_FALSE(click_through());
  sim_->set_cursor({900, 500});
  tick();
  EXPECT_EQ(payloads("menubar:hover"), (std::vector<Json>{true, false}));
  EXPECT_TRUE(click_through());
  // Told again every 2 s, on ticks 9, 49, ...
  tick(6);
  EXPECT_EQ(payloads("menubar:visible").size(), 2u);

  // Bad zones are refused by the argument decoding and change nothing.
  EXPECT_FALSE(page("menubar_hit", {{"bar", {1, 2, 3}}}).ok());
  EXPECT_FALSE(page("menubar_hit", {{"bar", {500, 500, 10, 10}}, {"drop", "x"}}).ok());
  sim_->set_cursor({100, 20});
  tick();
  EXPECT_EQ(payloads("menubar:hover").size(), 3u);
}

TEST_F(MenuBarTest, CoveredOrFullScreenTucksItAwayAndHidesTheWindowUnderFullScreen) {
  begin();
  ASSERT_TRUE(page("menubar_hit", kBar).ok());
  const Hwnd notepad = window("Notepad");
  ASSERT_TRUE(sim_->move_window(notepad, {0, 0, 900, 600}));
  sim_->set_cursor({900, 500});
  tick(4);  // the cover test on tick 4
  EXPECT_EQ(payloads("menubar:visible"), (std::vector<Json>{true, false}));
  EXPECT_TRUE(sim_->windows().is_window_visible(bar())) << "covered only: the window stays";

  ASSERT_TRUE(sim_->set_fullscreen(notepad, true));
  tick(10);
  EXPECT_FALSE(sim_->windows().is_window_visible(bar()));
  // Resting at the top edge reveals it over the full-screen application.
  sim_->set_cursor({50, 0});
  tick(9);
  EXPECT_TRUE(sim_->windows().is_window_visible(bar()));
  EXPECT_EQ(payloads("menubar:visible").back(), true);
}

TEST_F(MenuBarTest, NothingIsWatchedWhileOff) {
  begin();
  set_menu_bar(false);
  tick(12);
  EXPECT_TRUE(sh_->events().empty());
  EXPECT_EQ(page("menubar_app").value(), Json::parse(R"({"name":"Explorer","explorer":true})"));
}

TEST_F(MenuBarTest, FollowsTheForegroundApplicationAndNamesTheDesktopAsTheShell) {
  begin();
  track();
  ASSERT_EQ(payloads("menubar:app").size(), 1u);
  const Json notepad_app = payloads("menubar:app")[0];
  EXPECT_EQ(notepad_app["explorer"], false);
  EXPECT_EQ(page("menubar_app").value(), notepad_app);
  EXPECT_EQ(notepad_app.dump(), Json({{"name", notepad_app["name"]}, {"explorer", false}}).dump()) << "key order";

  // Another window of the same application: recorded, nothing sent.
  const Hwnd second = open_window({{"class", "Notepad"}, {"title", "Notas"}, {"pid", 5312},
                                   {"rect", {{"left", 0}, {"top", 0}, {"right", 500}, {"bottom", 400}}}});
  ASSERT_TRUE(sim_->activate(second));
  track();
  EXPECT_EQ(payloads("menubar:app").size(), 1u);

  ASSERT_TRUE(control("click_desktop", Json::object()).ok());
  track();
  EXPECT_EQ(payloads("menubar:app").back(), Json::parse(R"({"name":"Explorer","explorer":true})"));

  // A File Explorer window is the shell too, whatever the case of its path; this program's own
  // windows never count.
  ASSERT_TRUE(sim_->activate(window("Chrome_WidgetWin_1")));
  track();
  EXPECT_EQ(payloads("menubar:app").back()["explorer"], false);
  ASSERT_TRUE(sim_->activate(window("CabinetWClass")));
  track();
  EXPECT_EQ(payloads("menubar:app").back()["explorer"], true);
  const auto sent = payloads("menubar:app").size();
  ASSERT_TRUE(sim_->activate(bar()));
  track();
  EXPECT_EQ(payloads("menubar:app").size(), sent);
  EXPECT_EQ(page("menubar_app").value()["explorer"], true);
}

TEST_F(MenuBarTest, AHostedFrameWithoutContentOfAnotherProcessKeepsItsOwnProcess) {
  begin();
  ASSERT_TRUE(sim_->activate(window("ApplicationFrameWindow")));
  track();
  const auto front = menubar::menubar_records(*sh_)->front.get();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->pid, 7460u);
  EXPECT_EQ(front->hwnd, window("ApplicationFrameWindow"));
}

}  // namespace
