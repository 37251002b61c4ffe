// The running-application list on the sim: which windows are listed, under which key, and what
// the key cache keeps.
#include <gtest/gtest.h>

#include "dock/app_windows.h"
#include "dock/running_apps.h"
#include "dock/sim_fixture.h"
#include "platform/sim/sim_versions.h"

namespace dock_test {
namespace {

using dock::AppKeyCache;
using platform::Hwnd;

// Packaged applications are keyed by their place in the shell's AppsFolder, the others in these
// tests by the full path of their program file. Both kinds meet in one listing, so the expected
// keys below mix the two forms.
constexpr const char* kNotepadKey = "shell:AppsFolder\\Microsoft.WindowsNotepad_8wekyb3d8bbwe!App";
constexpr const char* kPaintKey = "shell:AppsFolder\\Microsoft.Paint_8wekyb3d8bbwe!App";

class AppWindowsTest : public SimTest {
 protected:
  // Reports a failed add without ending the test and hands back 0, because the fatal ASSERT macros
  // can't be used in a function that returns a value.
  Hwnd add(const std::string& json) {
    auto h = sim->add_window(base::parse_json(json).value());
    EXPECT_TRUE(h.ok()) << h.error();
    return h.ok() ? *h : 0;
  }
  // Each call goes through the fixture's one cache, so a listing sees what earlier listings in the
  // same test stored there. `keep` names a window of this process to list as well.
  std::vector<dock::AppWindow> list(std::optional<Hwnd> keep = std::nullopt) {
    return dock::list_app_windows(*sim, cache, keep);
  }
  // Makes a new listing on each call, so asking about one window also updates the cache.
  bool listed(Hwnd h, std::optional<Hwnd> keep = std::nullopt) {
    for (const auto& w : list(keep))
      if (w.hwnd == h) return true;
    return false;
  }
  // Googletest builds a new fixture for each test, so no keys carry over from one test to the
  // next.
  AppKeyCache cache;
};

TEST_F(AppWindowsTest, DefaultDesktopListsEachApplicationUnderItsKey) {
  std::vector<std::pair<std::string, platform::Pid>> got;
  for (const auto& w : list()) got.emplace_back(w.key, w.pid);
  // Compared as a sequence, so the order of the listing is checked along with its content.
  const std::vector<std::pair<std::string, platform::Pid>> want = {
      {kNotepadKey, 5312},
      {app_path("Windows/explorer.exe"), 4120},
      {app_path("Program Files (x86)/Microsoft/Edge/Application/msedge.exe"), 6020},
      {kPaintKey, 7144},  // minimised windows stay listed; the cloaked Settings frame does not
  };
  EXPECT_EQ(got, want);
}

TEST_F(AppWindowsTest, WindowFilter) {
  struct Case {
    const char* what;
    const char* extra;
    bool listed;
  };
  // The style numbers are sums of Windows extended styles: 128 is the tool window, 262144 the
  // application window and 134217728 no activation. So 262272 is 262144 + 128 and is listed, while
  // 134480000 adds no activation to both and is not: the application style outweighs the tool
  // style only.
  const Case cases[] = {
      {"plain", "{}", true},
      {"app window marked as tool window", R"({"exStyle": 262272})", true},
      {"app window, tool window, no activation", R"({"exStyle": 134480000})", false},
      {"tool window", R"({"exStyle": 128})", false},
      {"no activation", R"({"exStyle": 134217728})", false},
      {"hidden", R"({"visible": false})", false},
      {"cloaked", R"({"cloaked": true})", false},
      {"untitled", R"({"title": ""})", false},
      {"core window class", R"({"rect": {"x": 10, "y": 10, "width": 300, "height": 200}, "class": "Windows.UI.Core.CoreWindow"})", false},
      {"suspended hosted application", R"({"rect": {"x": 10, "y": 10, "width": 300, "height": 200}, "class": "ApplicationFrameWindow", "pid": 7460})", false},
  };
  for (const auto& c : cases) {
    auto spec = base::parse_json(R"({"rect": {"x": 10, "y": 10, "width": 300, "height": 200}, "class": "Probe", "title": "Probe"})").value();
    auto extra = base::parse_json(c.extra).value();
    // The case's fields replace the defaults of the same name, so each row states only what
    // differs from a plain listed window.
    for (auto& [k, v] : extra.items()) spec[k] = v;
    // A row that names a process, such as 7460, keeps it; the others get a program that has a key,
    // so a missing window can't be put down to a missing key.
    if (!spec.contains("pid")) spec["exe"] = "notepad.exe";
    auto h = sim->add_window(spec);
    ASSERT_TRUE(h.ok()) << c.what << ": " << h.error();
    EXPECT_EQ(listed(*h), c.listed) << c.what;
    // Removed at once, so each row is tried on the same desktop.
    ASSERT_TRUE(sim->remove_window(*h).ok());
  }
}

TEST_F(AppWindowsTest, OwnWindowsOnlyWhenKeptAndNeverWhenOwned) {
  platform::CreateWindowParams main{"QuillbeamMain", "Quillbeam", 0x10CF0000, 0, {0, 0, 800, 600}};
  const Hwnd own = sim->windows().create_window(main);
  platform::CreateWindowParams dialog = main;
  // The owner is the only difference from the first window, so it alone explains why naming the
  // dialog as kept does not get it listed.
  dialog.owner = own;
  const Hwnd owned = sim->windows().create_window(dialog);
  ASSERT_TRUE(own && owned);
  EXPECT_FALSE(listed(own));
  EXPECT_TRUE(listed(own, own));
  EXPECT_FALSE(listed(owned, owned));
}

TEST_F(AppWindowsTest, HostedFrameCountsForTheHostedProcess) {
  const Hwnd frame = add(R"({"rect": {"x": 10, "y": 10, "width": 300, "height": 200}, "class": "ApplicationFrameWindow", "title": "Calculadora", "pid": 7460})");
  EXPECT_FALSE(listed(frame));  // suspended: only the frame host's own windows
  // The hosted content: a child window of another process (here this one).
  platform::CreateWindowParams content{"Content", "", 0x50000000, 0, {0, 0, 10, 10}, frame};
  ASSERT_TRUE(sim->windows().create_window(content));
  const platform::Pid self = sim->processes().current_pid();
  bool found = false;
  // No window is kept here, yet the frame is listed under this process: leaving out the process's
  // own windows does not extend to a foreign frame that hosts its content.
  for (const auto& w : list())
    if (w.hwnd == frame) {
      found = true;
      EXPECT_EQ(w.pid, self);
      EXPECT_EQ(w.key, dock::process_app_key(*sim, self).value());
    }
  EXPECT_TRUE(found);
}

// A listing is given again while nothing on the desktop changed, but a process that gave no
// key is still asked each time.
TEST_F(AppWindowsTest, AProcessThatGaveNoKeyIsAskedAgainOnAnUnchangedDesktop) {
  platform::CreateWindowParams main{"QuillbeamMain", "Quillbeam", 0x10CF0000, 0, {0, 0, 800, 600}};
  const Hwnd own = sim->windows().create_window(main);
  ASSERT_TRUE(own);
  sim->set_own_image({});
  EXPECT_FALSE(listed(own, own)) << "no image, no key";
  const auto image = sim->root() / "Program Files/Quillbeam/quillbeam.exe";
  // Only the image changes and no window does, so the key can appear only if the process is asked
  // again rather than the earlier listing repeated.
  sim->set_own_image(image);
  bool found = false;
  for (const auto& w : list(own)) found = found || (w.hwnd == own && w.key == image.string());
  EXPECT_TRUE(found);
}

TEST_F(AppWindowsTest, CacheForgetsEndedAndUnnamedProcesses) {
  // A process with neither an application id nor a readable image (a protected one).
  const Hwnd guarded = add(R"({"rect": {"x": 10, "y": 10, "width": 300, "height": 200}, "class": "Guard", "title": "Guard", "exe": "guard.exe"})");
  EXPECT_FALSE(listed(guarded));
  // The four are Notepad, Explorer, Edge and Paint. The guarded process was asked too, but a
  // missing key takes no entry.
  EXPECT_EQ(cache.size(), 4u);
  ASSERT_TRUE(sim->processes().terminate(6020, 1));
  // This listing has to come before the size check, since the cache drops the ended process only
  // while listing.
  EXPECT_EQ(list().size(), 3u);
  EXPECT_EQ(cache.size(), 3u);
}

TEST_F(AppWindowsTest, AnIdTakenByAnotherProgramBetweenListingsGetsThatProgramsKey) {
  // Collects a key for each window of the process, so a missing or doubled window fails the
  // comparison as well as a wrong key.
  auto key_of = [&](platform::Pid pid) {
    std::vector<std::string> keys;
    for (const auto& w : list())
      if (w.pid == pid) keys.push_back(w.key);
    return keys;
  };
  // Puts Notepad's key in the cache under 5312; without this first listing there would be no stale
  // entry to test against.
  ASSERT_EQ(key_of(5312), std::vector<std::string>{kNotepadKey});
  // Notepad ends and the calculator starts under its id before the next listing.
  ASSERT_TRUE(sim->foreground_control("end_process", {{"pid", 5312}}).ok());
  ASSERT_TRUE(sim->foreground_control("start_process", {{"pid", 5312}, {"exe", "calc.exe"}, {"path", "Windows/System32/calc.exe"}}).ok());
  add(R"({"rect": {"x": 10, "y": 10, "width": 300, "height": 200}, "class": "CalcFrame", "title": "Calculadora", "pid": 5312})");
  EXPECT_EQ(key_of(5312), std::vector<std::string>{app_path("Windows/System32/calc.exe")});

  // A program that swaps all its windows between listings is asked again and keeps its key.
  const std::string edge = app_path("Program Files (x86)/Microsoft/Edge/Application/msedge.exe");
  ASSERT_EQ(key_of(6020), std::vector<std::string>{edge});
  // Gathered before the new window is added, so the removal below spares that one.
  std::vector<Hwnd> old;
  for (const auto& w : list())
    if (w.pid == 6020) old.push_back(w.hwnd);
  add(R"({"rect": {"x": 10, "y": 10, "width": 300, "height": 200}, "class": "Chrome_WidgetWin_1", "title": "Nueva", "pid": 6020})");
  for (Hwnd h : old) ASSERT_TRUE(sim->remove_window(h).ok());
  EXPECT_EQ(key_of(6020), std::vector<std::string>{edge});
  // Still four: the calculator's entry took the place of Notepad's under 5312, and Edge kept its
  // single one.
  EXPECT_EQ(cache.size(), 4u);
}

TEST_F(AppWindowsTest, RunningAppsGroupByKeyWithVersionNames) {
  add(R"({"rect": {"x": 10, "y": 10, "width": 300, "height": 200}, "class": "Notepad", "title": "Otra nota", "exe": "notepad.exe"})");
  // The name is tidied but not escaped: the outer blanks and the control characters go, one blank
  // stays between the words, and the markup is kept as plain text, giving "Edge <b>beta</b>".
  sim->versions().set("Program Files (x86)/Microsoft/Edge/Application/msedge.exe", "FileDescription",
                      "  Edge\x07\r\n <b>beta</b> ");
  std::vector<std::tuple<std::string, std::string, std::size_t>> got;
  for (const auto& app : dock::group_running_apps(*sim, list())) got.emplace_back(app.key, app.name, app.windows.size());
  const std::vector<std::tuple<std::string, std::string, std::size_t>> want = {
      {kNotepadKey, "Bloc de notas", 2},
      {app_path("Windows/explorer.exe"), "Explorador de Windows", 1},
      {app_path("Program Files (x86)/Microsoft/Edge/Application/msedge.exe"), "Edge <b>beta</b>", 1},
      {kPaintKey, "Paint", 1},
  };
  EXPECT_EQ(got, want);
}

TEST_F(AppWindowsTest, KeysDifferingInCaseAreOneApplication) {
  // The fields are key, window and process. The group takes the spelling met first and keeps the
  // windows in listing order.
  const std::vector<dock::AppWindow> windows = {{"C:\\Apps\\Tool.exe", 11, 900}, {"c:\\apps\\TOOL.EXE", 12, 904}};
  auto apps = dock::group_running_apps(*sim, windows);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].key, "C:\\Apps\\Tool.exe");
  EXPECT_EQ(apps[0].windows, (std::vector<Hwnd>{11, 12}));
  EXPECT_EQ(apps[0].name, "C:\\Apps\\Tool.exe");  // no such process: the key names it
}

TEST_F(AppWindowsTest, VersionNames) {
  const std::string exe = "Apps/tool.exe";
  struct Case {
    std::optional<std::string> description, product, want;
  };
  // A blank or absent description falls back to the product name, but one of 33 characters does
  // not: it ends in no name, though "Tool Suite" is there. 32 still fits. Control characters
  // vanish without leaving a blank, so "Tab\tand" becomes "Taband", and an invalid UTF-8 byte
  // turns into the replacement character.
  const Case cases[] = {
      {"Tool", "Tool Suite", "Tool"},
      {" \t ", "Tool Suite", "Tool Suite"},
      {std::nullopt, "Tool Suite", "Tool Suite"},
      {std::string(33, 'x'), "Tool Suite", std::nullopt},  // too long: no name from the resource
      {std::string(32, 'x'), std::nullopt, std::string(32, 'x')},
      {"Tab\tand\x1b[31m escape", std::nullopt, "Taband[31m escape"},
      {"bad \xff byte", std::nullopt, "bad \xEF\xBF\xBD byte"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both values are set in every round, absent ones included, so the last row does not inherit
    // the description of the row before.
    sim->versions().set(exe, "FileDescription", c.description);
    sim->versions().set(exe, "ProductName", c.product);
    EXPECT_EQ(dock::version_name(*sim, dir.path() / exe), c.want) << c.description.value_or("(none)");
  }
}

}  // namespace
}  // namespace dock_test
