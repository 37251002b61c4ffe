// The dock's state on the sim: pins matched with running programs through shortcuts, the
// unpinned running programs in their kept order, the fixed places, the names, and the two
// dock rows.
#include <gtest/gtest.h>

#include "dock/app_name.h"
#include "dock/dock_state.h"
#include "dock/dock_window.h"
#include "dock_fixture.h"
#include "dock/dock_seed.h"
#include "platform/sim/sim_shortcuts.h"
#include "platform/sim/sim_versions.h"

namespace {
using dock_test::DockTest;
using dock_test::Json;

// Builds the dock's state on the default desktop and compares the resulting items, mostly by key
// and in order. A build does more than return a list: it also records each item's windows, which
// windows_of() then answers from, and the order of the unpinned programs, which the next build
// starts from. Tests therefore build after each change they want noticed, and leaving out a build
// in between can change what a later one returns. middle() cuts away the fixed items, so most
// checks see only pins and running programs.
class DockStateTest : public DockTest {
 protected:
  void SetUp() override {
    DockTest::SetUp();
    start({{"processes", dock_test::processes_with_chrome()}});
  }
  // Has effects beyond its result, so two calls in a row are not always interchangeable with one.
  state::DockState build() { return dock::build_dock_state(*sh_, *sim_); }
  // The items between the three leading fixed ones and the separator.
  std::vector<state::DockItem> middle(const state::DockState& s) {
    std::vector<state::DockItem> out;
    // Starts after the three leading fixed items and stops at the separator, so the downloads
    // folder and the bin behind it are left out. A list shorter than three gives an empty result.
    for (std::size_t i = 3; i < s.items.size() && s.items[i].kind != "sep"; ++i) out.push_back(s.items[i]);
    return out;
  }
  std::vector<std::string> keys(const std::vector<state::DockItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.key);
    return out;
  }
  std::string notepad() { return "shell:AppsFolder\\Microsoft.WindowsNotepad_8wekyb3d8bbwe!App"; }
  std::string paint() { return "shell:AppsFolder\\Microsoft.Paint_8wekyb3d8bbwe!App"; }
  std::string explorer() { return drive("Windows/explorer.exe"); }
  std::string edge() { return drive("Program Files (x86)/Microsoft/Edge/Application/msedge.exe"); }
  std::string chrome() { return drive("Program Files/Google/Chrome/Application/chrome.exe"); }
  std::string desktop(const std::string& name) { return drive("Users/alex/Desktop/" + name); }
  platform::Hwnd open_chrome() {
    // The process id is the one SetUp added for Chrome, which ties the window to that program's
    // path. It opens in the foreground, so its item becomes the active one.
    return open_window({{"class", "Chrome_WidgetWin_1"}, {"title", "Nueva pestaña - Google Chrome"}, {"pid", 8016}, {"foreground", true},
                        {"rect", {{"left", 100}, {"top", 100}, {"right", 900}, {"bottom", 700}}}});
  }
};

TEST_F(DockStateTest, HasTheFixedItemsAroundTheRunningPrograms) {
  const auto s = build();
  // Three fixed items in front and three behind make six, which keeps n - 3 below within the list.
  ASSERT_GE(s.items.size(), 6u);
  EXPECT_EQ(s.items[0].key, "::start");
  EXPECT_EQ(s.items[1].key, "::search");
  EXPECT_EQ(s.items[2].key, "::quillbeam");
  const auto n = s.items.size();
  const state::DockItem sep{"sep", "", "sep", true, true, false, false};
  const state::DockItem downloads{drive("Users/alex/Downloads"), "Downloads", "folder", true, true, false, false};
  const state::DockItem trash{"shell:RecycleBinFolder", "Recycle Bin", "trash", true, true, false, false};
  // Compared as JSON, so everything the page would receive for the three closing items is checked
  // at once.
  EXPECT_EQ(state::dock_state_json({{s.items[n - 3], s.items[n - 2], s.items[n - 1]}}),
            state::dock_state_json({{sep, downloads, trash}}));
  // The default desktop's programs, none pinned; the hidden Settings frame is not among them.
  const auto running = middle(s);
  EXPECT_EQ(keys(running), (std::vector<std::string>{notepad(), explorer(), edge(), paint()}));
  for (const auto& i : running) EXPECT_TRUE(i.running && !i.pinned && !i.fixed && i.kind == "app") << i.key;
  EXPECT_TRUE(running[0].active);  // Notepad has the focus
  EXPECT_FALSE(running[1].active);
  EXPECT_EQ(running[0].name, "Bloc de notas");
}

TEST_F(DockStateTest, MatchesPinnedShortcutsWithTheirRunningPrograms) {
  const auto chrome_link = desktop("Google Chrome.lnk");
  // Points at a text file, giving a shortcut whose target is a document and not a program.
  ASSERT_TRUE(sim::write_shortcut_file(desktop("Notas.lnk"), {desktop("Notas.txt"), "", "", 0}).ok());
  change_config([&](state::Config& c) { c.dock_pinned = {chrome_link, desktop("Notas.lnk")}; });
  auto s = build();
  // Chrome's process is already listed, but without a window its pin does not count as running.
  EXPECT_FALSE(middle(s)[0].running);

  const auto window = open_chrome();
  s = build();
  const auto items = middle(s);
  // Chrome appears once, under the shortcut's key, and not a second time under the path of its
  // program.
  EXPECT_EQ(keys(items), (std::vector<std::string>{chrome_link, desktop("Notas.lnk"), notepad(), explorer(), edge(), paint()}));
  EXPECT_TRUE(items[0].running && items[0].pinned && !items[0].fixed);
  EXPECT_EQ(items[0].name, "Google Chrome");
  EXPECT_TRUE(items[0].active);  // the new window came to the front
  EXPECT_FALSE(items[1].running);  // a document is never running
  EXPECT_EQ(items[1].name, "Notas");
  // The windows are filed under the pin's own key, the shortcut, which is the key a click on it
  // sends.
  EXPECT_EQ(shared()->windows_of(chrome_link), (std::vector<platform::Hwnd>{window}));
  // No list at all, as opposed to an empty one.
  EXPECT_FALSE(shared()->windows_of(desktop("Notas.lnk")));
}

TEST_F(DockStateTest, GroupsTheWindowsOfOneProgram) {
  // Belongs to the process of the Notepad window already open, so it must join that item and not
  // add another.
  const auto second = open_window({{"class", "Notepad"}, {"title", "Lista.txt: Bloc de notas"}, {"pid", 5312},
                                   {"rect", {{"left", 0}, {"top", 0}, {"right", 400}, {"bottom", 300}}}});
  const auto s = build();
  const auto items = middle(s);
  ASSERT_EQ(keys(items), (std::vector<std::string>{notepad(), explorer(), edge(), paint()}));
  const auto windows = shared()->windows_of(notepad());
  ASSERT_TRUE(windows && windows->size() == 2);
  EXPECT_EQ(windows->front(), second);  // in z-order, top first
}

TEST_F(DockStateTest, KeepsTheOrderOfUnpinnedProgramsAndAppendsNewOnes) {
  // This first build sets the order that the later ones keep.
  EXPECT_EQ(keys(middle(build())), (std::vector<std::string>{notepad(), explorer(), edge(), paint()}));
  const auto window = open_chrome();  // on top of them all
  // Chrome's window is in front of all others, yet its item goes last: a new program is appended
  // and the others do not move.
  EXPECT_EQ(keys(middle(build())), (std::vector<std::string>{notepad(), explorer(), edge(), paint(), chrome()}));

  // Pinned, it leaves the unpinned list; unpinned again, it comes back at the end.
  change_config([&](state::Config& c) { c.dock_pinned = {notepad()}; });
  // The keys look the same because Notepad was already first, but it now stands there as a pin,
  // which the next check tells apart.
  EXPECT_EQ(keys(middle(build())), (std::vector<std::string>{notepad(), explorer(), edge(), paint(), chrome()}));
  EXPECT_TRUE(middle(build())[0].pinned);
  change_config([&](state::Config& c) { c.dock_pinned.clear(); });
  // The builds made while Notepad was pinned dropped it from the remembered order, so it returns
  // as a new program would, after Chrome.
  EXPECT_EQ(keys(middle(build())), (std::vector<std::string>{explorer(), edge(), paint(), chrome(), notepad()}));

  // A program that closes its last window and starts again goes to the end as well.
  ASSERT_TRUE(sim_->remove_window(window).ok());
  // This build has to happen while Chrome has no window. Without it the closing would go unnoticed
  // and Chrome would keep its old place.
  EXPECT_EQ(keys(middle(build())), (std::vector<std::string>{explorer(), edge(), paint(), notepad()}));
  open_chrome();
  EXPECT_EQ(keys(middle(build())), (std::vector<std::string>{explorer(), edge(), paint(), notepad(), chrome()}));
}

TEST_F(DockStateTest, PinnedPlacesAndTheLookSettings) {
  change_config([&](state::Config& c) {
    // The bin is pinned here although it is also a fixed item, so the list holds it twice: once as
    // a pin that is not fixed and once at the very end.
    c.dock_pinned = {"shell:RecycleBinFolder", drive("Users/alex/Documents"), dock::kSettingsAppKey};
    c.dock_size = 10;
    c.dock_mag = 2.35f;
  });
  auto s = build();
  const auto items = middle(s);
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0].kind, "trash");
  EXPECT_FALSE(items[0].fixed);
  EXPECT_EQ(items[1].kind, "folder");
  EXPECT_EQ(items[1].name, "Documents");
  EXPECT_EQ(items[2].kind, "app");
  EXPECT_EQ(items[2].name, "Configuración");
  EXPECT_EQ(s.items.back().key, "shell:RecycleBinFolder");
  EXPECT_TRUE(s.items.back().fixed);
  // The size is kept within 24 to 96: 10 is raised to 24, and 200 below is lowered to 96. The
  // magnification of 2.35 passes through unchanged.
  EXPECT_EQ(s.size, 24u);
  EXPECT_EQ(s.mag_level, 2.35f);
  change_config([](state::Config& c) { c.dock_size = 200; });
  EXPECT_EQ(build().size, 96u);
}

TEST_F(DockStateTest, TheProductRunsWhileTheMainWindowIsShown) {
  EXPECT_FALSE(build().items[2].running);  // no main window at all
  // Creating the window also shows it. Running follows visibility, so hiding the window below is
  // enough to end it, although the window still exists.
  ASSERT_TRUE(sh_->create_window({.label = "main", .title = "Quillbeam"}).ok());
  EXPECT_TRUE(build().items[2].running);
  EXPECT_EQ(keys(middle(build())), (std::vector<std::string>{notepad(), explorer(), edge(), paint()}));  // not listed itself
  ASSERT_TRUE(sh_->hide("main").ok());
  EXPECT_FALSE(build().items[2].running);
}

TEST_F(DockStateTest, NamesComeFromVersionsFileNamesAndTheShell) {
  const auto tool = drive("Tools/tool.exe");
  const auto other = drive("Tools/other.exe");
  const auto plain = drive("Tools/plain.exe");
  // At 40 characters the description is too long for a name, while the 32 given to plain.exe are
  // accepted.
  sim_->versions().set(tool, "FileDescription", std::string(40, 'd'));
  sim_->versions().set(tool, "ProductName", "Short");
  // A description of blanks counts as none, so the product name is used, with the spaces around it
  // removed.
  sim_->versions().set(other, "FileDescription", "  ");
  sim_->versions().set(other, "ProductName", " Other Product ");
  sim_->versions().set(plain, "FileDescription", std::string(32, 'p'));
  const auto markup = drive("Tools/markup.exe");
  sim_->versions().set(markup, "FileDescription", "<b>Bold</b> & \"quoted\"");
  // Without usable version text the file name serves, less its last extension only:
  // report.final.pdf gives report.final. An application id the shell does not know is cut at its
  // first dot, so unknown.app!App gives unknown.
  const std::pair<std::string, std::string> cases[] = {
      {tool, "tool"},  // too long, and ProductName is not asked
      {other, "Other Product"},
      {plain, std::string(32, 'p')},
      {markup, "<b>Bold</b> & \"quoted\""},
      {desktop("Google Chrome.lnk"), "Google Chrome"},
      {drive("Users/alex/Music"), "Music"},
      {"shell:RecycleBinFolder", "Recycle Bin"},
      {dock::kSettingsAppKey, "Configuración"},
      {"shell:AppsFolder\\unknown.app!App", "unknown"},  // the shell knows no such application
      {"C:\\Apps\\Mail.lnk", "Mail"},
      {drive("Missing/report.final.pdf"), "report.final"},
  };
  for (const auto& [key, name] : cases) EXPECT_EQ(dock::app_display_name(*sh_, *sim_, key), name) << key;
  // Kept for the process: a changed resource keeps the first name.
  sim_->versions().set(plain, "FileDescription", "New");
  EXPECT_EQ(dock::app_display_name(*sh_, *sim_, plain), std::string(32, 'p'));
}

TEST_F(DockStateTest, RowsAnswerTheStateAndStoreTheSolidRectangle) {
  // Pinned so that the odd name has a known place: index 3, right after the leading fixed items.
  change_config([&](state::Config& c) { c.dock_pinned = {drive("Tools/markup.exe")}; });
  sim_->versions().set(drive("Tools/markup.exe"), "FileDescription", "<img src=x>");
  auto reply = call("dock", "dock_state");
  ASSERT_TRUE(reply.ok()) << reply.error();
  // Nothing changes between the command and this second build, so the two must agree completely.
  EXPECT_EQ(*reply, state::dock_state_json(build()));
  EXPECT_EQ((*reply)["items"][3]["name"], "<img src=x>");  // text for the page, never markup

  // Fractions and whole numbers are both accepted and stored as doubles, without rounding.
  ASSERT_TRUE(call("dock", "dock_hit", {{"x", 10.5}, {"y", 300}, {"w", 640}, {"h", 80}}).ok());
  const auto hit = shared()->geometry().hit;
  EXPECT_EQ((std::vector<double>{hit.x, hit.y, hit.w, hit.h}), (std::vector<double>{10.5, 300, 640, 80}));
  // With three of the four values missing the call is refused.
  EXPECT_FALSE(call("dock", "dock_hit", {{"x", 1}}).ok());
}

}  // namespace
