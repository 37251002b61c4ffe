// The dock page's commands through the real command table on the sim: clicks that switch,
// minimise or open, the context menu's actions, the pins' new order and dropped files, each
// saved change in config.json and announced.
#include <gtest/gtest.h>

#include <fstream>

#include "base/win_command_line.h"
#include "dock/dock_commands.h"
#include "dock/dock_commands_open.h"
#include "dock/dock_seed.h"
#include "dock/dock_state.h"
#include "dock_fixture.h"
#include "state/lang.h"

namespace {
using dock_test::DockTest;
using dock_test::Json;

// Each test sends a command as a window would and then reads the effect back from the sim's
// journal, from the settings in memory and in config.json, or from the events sent to windows.
// Tests of what a command starts take last_seq() first and look only at later records, so set-up
// and earlier steps are not counted. Clicks and closes work on the windows recorded by the last
// state build, so rebuild() has to follow any window opened by hand. Pins go through set_pins()
// when a test needs a starting list, and through the commands when the change itself is under
// test.
class DockCommandsTest : public DockTest {
 protected:
  // The window labelled "dock" must exist before any test, because dock() calls as that window.
  // Writing app.exe gives the tests a program path that exists, in contrast to Tools/gone.exe,
  // which stays unwritten so that opening it fails.
  void SetUp() override {
    DockTest::SetUp();
    start({{"processes", dock_test::processes_with_chrome()}});
    ASSERT_TRUE(sh_->create_window({.label = "dock", .title = "Quillbeam Dock"}).ok());
    wall_test::write(sim_->root() / "Tools" / "app.exe", "MZ");
  }

  // Calls as the dock window, which passes the check on the caller; tests of other windows use
  // call() with their own label. The result holds either a reply or an error, so a test that reads
  // it with * expects success.
  base::Result<Json> dock(const std::string& command, Json args = Json::object()) {
    return call("dock", command, std::move(args));
  }
  // Builds the state, as the watcher does, so the item windows are current.
  void rebuild() { ASSERT_TRUE(dock("dock_state").ok()); }
  // The key of a packaged application. The part after the folder prefix is the application id that
  // a drop hands to the activation.
  std::string notepad() { return "shell:AppsFolder\\Microsoft.WindowsNotepad_8wekyb3d8bbwe!App"; }
  std::string app() { return drive("Tools/app.exe"); }
  std::string desktop(const std::string& name) { return drive("Users/alex/Desktop/" + name); }

  std::vector<sim::JournalRecord> journal_after(std::uint64_t seq) { return sim_->journal(seq); }
  // An empty journal has no last record to read, so 0 serves as the mark.
  std::uint64_t last_seq() {
    const auto all = sim_->journal();
    return all.empty() ? 0 : all.back().seq;
  }
  // The operations that start something: programs, shell opens and explorer.
  std::vector<Json> starts_after(std::uint64_t seq) {
    // Key presses, posted messages and activations with files are other operations and are not
    // collected here. An empty list therefore means that nothing was launched, not that nothing
    // happened.
    std::vector<Json> out;
    for (const auto& r : journal_after(seq))
      if (r.op == "shell_open" || r.op == "spawn_detached") out.push_back(Json{{"op", r.op}, {"args", r.args}});
    return out;
  }
  // The pins as config.json holds them.
  Json saved_pins() {
    // Read from the disk on every call, so a change that reached only the settings in memory shows
    // up as a difference from pins().
    std::ifstream in(dir() / "config.json");
    return Json::parse(in)["dockPinned"];
  }
  std::vector<std::string> pins() { return snapshot().config.dock_pinned; }
  // Goes round the dock's commands, so a test can begin with lists they would not build, such as
  // one with a repeated pin.
  void set_pins(std::vector<std::string> p) { change_config([&](state::Config& c) { c.dock_pinned = std::move(p); }); }
  platform::Hwnd foreground() { return sim_->windows().get_foreground_window(); }
  bool minimised(platform::Hwnd h) { return sim_->windows().is_iconic(h); }
};

TEST_F(DockCommandsTest, AClickSwitchesTheWindowsOfARunningItem) {
  rebuild();
  const auto pad = shared()->windows_of(notepad());
  // windows_of() may hold no list at all for a key, so that is checked before the size is read.
  ASSERT_TRUE(pad && pad->size() == 1);
  ASSERT_EQ(foreground(), pad->front());
  // In front with one window: put away; clicked again: back in front.
  EXPECT_EQ(*dock("dock_click", {{"key", notepad()}}), false);
  EXPECT_TRUE(minimised(pad->front()));
  EXPECT_EQ(*dock("dock_click", {{"key", notepad()}}), false);
  EXPECT_FALSE(minimised(pad->front()));
  EXPECT_EQ(foreground(), pad->front());

  // Three windows, the middle one in front: the last of them comes forward.
  const Json rect = {{"left", 0}, {"top", 0}, {"right", 400}, {"bottom", 300}};
  // The same process id and class as the first Notepad window put these two under the same key.
  open_window({{"class", "Notepad"}, {"title", "b.txt: Bloc de notas"}, {"pid", 5312}, {"rect", rect}});
  open_window({{"class", "Notepad"}, {"title", "c.txt: Bloc de notas"}, {"pid", 5312}, {"rect", rect}});
  rebuild();
  // Copied at this point, so the indices below keep meaning the order at the rebuild while the
  // clicks change which window is in front.
  const auto three = *shared()->windows_of(notepad());
  ASSERT_EQ(three.size(), 3u);
  // With index 1 in front the click has to reach index 2. The window left behind stays open,
  // unlike the single window above, which was minimised because there was no other to switch to.
  ASSERT_TRUE(sim_->activate(three[1]));
  EXPECT_EQ(*dock("dock_click", {{"key", notepad()}}), false);
  EXPECT_EQ(foreground(), three[2]);
  EXPECT_FALSE(minimised(three[1]));
  // Another program in front: the first window comes forward.
  const auto edge = app_window("Chrome_WidgetWin_1");
  // Index 2 was the Notepad window used last, yet index 0 comes forward: coming from another
  // program, the click follows the recorded list and not the latest use.
  ASSERT_TRUE(sim_->activate(edge));
  EXPECT_EQ(*dock("dock_click", {{"key", notepad()}}), false);
  EXPECT_EQ(foreground(), three[0]);
}

TEST_F(DockCommandsTest, AClickOpensAnItemWithoutWindowsEveryTime) {
  const auto folder = drive("Users/alex/Documents");
  set_pins({folder});
  rebuild();
  // The second pass shows that having opened the folder once does not turn the next click into a
  // switch.
  for (int i = 0; i < 2; ++i) {
    const auto seq = last_seq();
    // The reply tells the two outcomes apart: true when something was opened, false when windows
    // were switched or the program handled the item itself.
    EXPECT_EQ(*dock("dock_click", {{"key", folder}}), true);
    const auto starts = starts_after(seq);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["args"]["target"], folder);
    // Empty parameters show that the folder is opened as the target itself, with no arguments
    // added.
    EXPECT_EQ(starts[0]["args"]["parameters"], "");
  }
  const auto missing = dock("dock_click", {{"key", drive("Tools/gone.exe")}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Couldn't open");
  // The same failing click gives the other text at once, so the language is looked up when the
  // error is made.
  state::set_ui_lang(state::UiLang::kSpanish);
  EXPECT_EQ(dock("dock_click", {{"key", drive("Tools/gone.exe")}}).error(), "No se pudo abrir");
}

// A page names shell places, settings pages and shell objects only as the program itself does;
// any other is refused before anything starts, whatever its case.
TEST_F(DockCommandsTest, OnlyTheProgramsOwnShellPlacesOpen) {
  // One or more examples of every accepted form: a named shell place, an application of the
  // Applications folder, a shell object by its id, the settings root and a settings page.
  const std::vector<std::string> allowed = {
      "shell:RecycleBinFolder", dock::kSettingsAppKey, "shell:AppsFolder\\Some.App_1a2b!App", "shell:Downloads", "shell:My Pictures",
      "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", "ms-settings:", "ms-settings:network-wifi", "ms-availablenetworks:",
  };
  for (const auto& key : allowed) {
    const auto seq = last_seq();
    EXPECT_EQ(*dock("dock_click", {{"key", key}}), true) << key;
    const auto starts = starts_after(seq);
    ASSERT_EQ(starts.size(), 1u) << key;
    // The key reaches explorer as one argument of its own, never joined with other text.
    EXPECT_EQ(starts[0]["args"]["argv"], Json::array({"explorer", key}));
  }
  // Near misses of the accepted forms: another case, the Applications folder with no application
  // named, a settings page with a space or a path in it, an unlisted object id and an unknown item
  // of the program.
  const std::vector<std::string> refused = {
      "shell:Startup", "shell:AppsFolder\\", "shell:AppsFolder", "Shell:RecycleBinFolder", "SHELL:Startup",
      "ms-msdt:/id PCWDiagnostic", "MS-SETTINGS:", "ms-settings:../x", "ms-settings:display x", "::{00000000-0000-0000-0000-000000000000}",
      "::quillbeamx",
  };
  for (const auto& key : refused) {
    EXPECT_FALSE(dock::page_target_allowed(key)) << key;
    const auto seq = last_seq();
    // A click and the menu's "new" are two ways to open the same key, so both have to apply the
    // check; a test of one alone would not notice the other losing it.
    for (const auto& [command, args] : std::vector<std::pair<std::string, Json>>{
             {"dock_click", {{"key", key}}}, {"dock_menu", {{"key", key}, {"action", "new"}}}}) {
      const auto r = dock(command, args);
      ASSERT_FALSE(r.ok()) << command << " " << key;
      EXPECT_EQ(r.error(), "Couldn't open");
    }
    EXPECT_TRUE(starts_after(seq).empty()) << key << ": nothing started";
  }
  // A drop on such a "program" starts nothing either.
  for (const auto* target : {"ms-msdt:/id PCWDiagnostic.exe", "shell:Startup\\run.lnk", "::{00000000-0000-0000-0000-000000000000}\\a.exe"}) {
    // These targets end in .exe or .lnk, the endings by which a drop recognises a program to start
    // with the files. The check on the key has to win over that choice.
    const auto seq = last_seq();
    EXPECT_EQ(dock("dock_drop", {{"paths", {desktop("Notas.txt")}}, {"target", target}}).error(), "Couldn't open") << target;
    EXPECT_TRUE(starts_after(seq).empty()) << target;
  }
  // Paths and web addresses are the shell's to judge.
  for (const auto* key : {"C:\\Users\\alex\\shell:x", "https://example.com/", "D:\\ms-data\\a.exe"})
    EXPECT_TRUE(dock::page_target_allowed(key)) << key;
}

TEST_F(DockCommandsTest, TheFixedItemsActAtOnce) {
  ASSERT_TRUE(sh_->create_window({.label = "main", .title = "Quillbeam"}).ok());
  // Hidden first, so that being visible after the click can only come from the click.
  ASSERT_TRUE(sh_->hide("main").ok());
  EXPECT_EQ(*dock("dock_click", {{"key", "::quillbeam"}}), false);
  EXPECT_TRUE(sh_->is_visible("main").value_or(false));

  // The launcher and the start panel open on threads of their own, after the reply.
  for (const auto* item : {"::search", "::start"}) {
    // The window labels differ from the item keys: "::search" shows "spot" and "::start" shows
    // "start". Making a std::string compares the text; two char pointers would compare addresses.
    const std::string label = item == std::string("::search") ? "spot" : "start";
    EXPECT_EQ(*dock("dock_click", {{"key", item}}), false);
    // The reply comes back before the window exists, so the test runs the shell until it is shown.
    // Checking straight after the reply would depend on timing.
    EXPECT_TRUE(sh_->run_until([&] { return sh_->has_window(label) && sh_->is_visible(label).value_or(false); }))
        << label << " shown";
  }
}

TEST_F(DockCommandsTest, OnlyTheDockClicksDropsAndReordersAndMainMayUseTheMenu) {
  // With one pin in place, a drop, reorder or unpin that slipped through would have a list to act
  // on.
  set_pins({app()});
  for (const auto* label : {"main", "spot", "isla", "wall-0"}) {
    const auto seq = last_seq();
    EXPECT_FALSE(call(label, "dock_click", {{"key", app()}}).ok()) << label;
    EXPECT_FALSE(call(label, "dock_drop", {{"paths", {app()}}, {"target", nullptr}}).ok()) << label;
    EXPECT_FALSE(call(label, "dock_reorder", {{"keys", {app()}}}).ok()) << label;
    EXPECT_TRUE(starts_after(seq).empty()) << label;
  }
  // The menu also accepts "main", but not every other window; the unchanged pin shows that the
  // refusal came before the action.
  EXPECT_FALSE(call("spot", "dock_menu", {{"key", app()}, {"action", "unpin"}}).ok());
  EXPECT_EQ(pins(), std::vector<std::string>{app()});
  // The refusal is in the person's language.
  const std::pair<state::UiLang, const char*> refusals[] = {
      {state::UiLang::kEnglish, "the dock's commands answer only the dock window"},
      {state::UiLang::kSpanish, "los comandos del dock solo responden a la ventana del dock"},
      {state::UiLang::kFrench, "les commandes du dock ne répondent qu'à la fenêtre du dock"},
  };
  // The dock-only click and the menu that also admits "main" give the same sentence when they
  // refuse.
  for (const auto& [lang, text] : refusals) {
    state::set_ui_lang(lang);
    EXPECT_EQ(call("main", "dock_click", {{"key", app()}}).error(), text);
    EXPECT_EQ(call("isla", "dock_menu", {{"key", app()}, {"action", "pin"}}).error(), text);
  }
  // The same call that "spot" was refused above succeeds from "main" and really removes the pin.
  ASSERT_TRUE(call("main", "dock_menu", {{"key", app()}, {"action", "unpin"}}).ok());
  EXPECT_TRUE(pins().empty());
}

TEST_F(DockCommandsTest, PinAndUnpinAreSavedAnnouncedAndRefreshed) {
  set_pins({app()});
  const auto notes = desktop("Notas.txt");
  struct Step {
    std::string key, action;
    std::vector<std::string> after;
  };
  // The steps run in order on one list, so each starts from the "after" of the step before. The
  // last one unpins a key that is not pinned, which changes nothing and is no error.
  const std::vector<Step> steps = {
      {notes, "pin", {app(), notes}},
      {notes, "pin", {app(), notes}},  // already there: unchanged, still saved
      {app(), "pin", {app(), notes}},
      {app(), "unpin", {notes}},
      {"shell:RecycleBinFolder", "unpin", {notes}},
  };
  for (const auto& s : steps) {
    // Counts are taken before each step and compared with "greater than", so the test asks for at
    // least one new event without fixing how many are sent.
    const auto configs = sent("tovask:config").size();
    const auto states = sent("dock:state").size();
    ASSERT_TRUE(dock("dock_menu", {{"key", s.key}, {"action", s.action}}).ok()) << s.action << " " << s.key;
    EXPECT_EQ(pins(), s.after);
    EXPECT_EQ(saved_pins(), Json(s.after));
    EXPECT_GT(sent("tovask:config").size(), configs);
    ASSERT_GT(sent("dock:state").size(), states);
    // Index 3 is the first pin, because the three leading fixed items fill 0 to 2. No step leaves
    // the list empty, so after[0] can be read.
    EXPECT_EQ(sent("dock:state").back().payload["items"][3]["key"], s.after[0]);
  }
  set_pins({notes, app(), notes});
  ASSERT_TRUE(dock("dock_menu", {{"key", notes}, {"action", "unpin"}}).ok());
  EXPECT_EQ(pins(), std::vector<std::string>{app()}) << "every entry equal to the key goes";
}

TEST_F(DockCommandsTest, TheMenusOtherActions) {
  // Only the exact word "never" turns hiding on, as "smart". Any other value goes to "never",
  // including "always" and the differently cased "Never".
  const std::vector<std::pair<std::string, std::string>> autohide = {
      {"never", "smart"}, {"smart", "never"}, {"always", "never"}, {"Never", "never"}};
  for (const auto& [before, after] : autohide) {
    // The value is set afresh for each case, so the cases do not build on one another.
    change_config([&](state::Config& c) { c.dock_autohide = before; });
    ASSERT_TRUE(dock("dock_menu", {{"key", "::start"}, {"action", "autohide"}}).ok());
    EXPECT_EQ(snapshot().config.dock_autohide, after) << before;
    std::ifstream in(dir() / "config.json");
    EXPECT_EQ(Json::parse(in)["dockAutohide"], after);
  }

  auto seq = last_seq();
  ASSERT_TRUE(dock("dock_menu", {{"key", "::start"}, {"action", "winstart"}}).ok());
  std::vector<Json> keys;
  // Key presses are not among the operations starts_after() collects, so they are picked from the
  // journal directly. The key must go down and then up, or it would stay held.
  for (const auto& r : journal_after(seq))
    if (r.op == "send_input") keys.push_back(r.args);
  EXPECT_EQ(Json(keys), Json::parse(R"([{"kind":"key_down","vk":91},{"kind":"key_up","vk":91}])"));

  ASSERT_TRUE(sh_->create_window({.label = "main", .title = "Quillbeam"}).ok());
  ASSERT_TRUE(sh_->hide("main").ok());
  ASSERT_TRUE(dock("dock_menu", {{"key", "::quillbeam"}, {"action", "settings"}}).ok());
  EXPECT_TRUE(sh_->is_visible("main").value_or(false));
  ASSERT_FALSE(sent("tovask:goto").empty());
  EXPECT_EQ(sent("tovask:goto").back().label, "main");
  // The event carries the name of the page to show and goes to the main window, which the same
  // action has just made visible.
  EXPECT_EQ(sent("tovask:goto").back().payload, "dock");

  seq = last_seq();
  ASSERT_TRUE(dock("dock_menu", {{"key", app()}, {"action", "new"}}).ok());
  ASSERT_EQ(starts_after(seq).size(), 1u);
  EXPECT_EQ(dock("dock_menu", {{"key", drive("Tools/gone.exe")}, {"action", "new"}}).error(), "Couldn't open");

  // Action names are matched whole and with their case, so "Pin" and "pin " with a trailing space
  // are as unknown as "open".
  for (const auto* action : {"Pin", "", "open", "pin "}) {
    const auto r = dock("dock_menu", {{"key", app()}, {"action", action}});
    ASSERT_FALSE(r.ok()) << action;
    EXPECT_EQ(r.error(), "acción desconocida");
  }
  state::set_ui_lang(state::UiLang::kFrench);
  // This text stays the same in every language, unlike the failure to open, which is translated.
  EXPECT_EQ(dock("dock_menu", {{"key", app()}, {"action", "Pin"}}).error(), "acción desconocida");
  EXPECT_FALSE(dock("dock_menu", {{"key", app()}}).ok()) << "a missing argument";
}

TEST_F(DockCommandsTest, CloseAsksEveryWindowOfTheItem) {
  const Json rect = {{"left", 0}, {"top", 0}, {"right", 400}, {"bottom", 300}};
  open_window({{"class", "Notepad"}, {"title", "b.txt: Bloc de notas"}, {"pid", 5312}, {"rect", rect}});
  rebuild();
  // The handles are copied before the close, because they are needed afterwards to ask whether
  // each window is gone.
  const auto windows = *shared()->windows_of(notepad());
  ASSERT_EQ(windows.size(), 2u);
  const auto seq = last_seq();
  ASSERT_TRUE(dock("dock_menu", {{"key", notepad()}, {"action", "close"}}).ok());
  std::vector<Json> posts;
  for (const auto& r : journal_after(seq))
    if (r.op == "post_message") posts.push_back(r.args["msg"]);
  // One close message for each of the two windows. It is a request posted to the window, so a
  // program can still ask about unsaved work.
  EXPECT_EQ(Json(posts), Json::array({platform::wm::kClose, platform::wm::kClose}));
  for (const auto h : windows) EXPECT_FALSE(sim_->windows().is_window(h));
  // Nothing known for the key: nothing to ask, and no error.
  EXPECT_TRUE(dock("dock_menu", {{"key", app()}, {"action", "close"}}).ok());
  // The product's item quits the program; without one running here it says so.
  EXPECT_FALSE(dock("dock_menu", {{"key", "::quillbeam"}, {"action", "close"}}).ok());
}

// The file manager reads its own command line: it gets /select, and the path in quotes with
// nothing escaped; a path a quote or a control character would cut short shows nothing.
TEST_F(DockCommandsTest, RevealGivesTheFileManagerThePathWhole) {
  // The third name ends in a backslash. The command line then ends in odd\" with a single
  // backslash before the closing quote, since nothing is doubled for this reader.
  for (const std::string name : {"Notas.txt", "with space (2).txt", "odd\\"}) {
    const auto path = desktop(name);
    // The file has to exist, because revealing a missing one starts nothing.
    wall_test::write(path, "x");
    const auto seq = last_seq();
    ASSERT_TRUE(dock("dock_menu", {{"key", path}, {"action", "reveal"}}).ok()) << name;
    const auto starts = starts_after(seq);
    ASSERT_EQ(starts.size(), 1u) << name;
    // The whole command line is compared, not split arguments, because the quoting is what matters
    // here.
    EXPECT_EQ(starts[0]["args"]["commandLine"], "explorer /select,\"" + path + "\"");
    EXPECT_EQ(starts[0]["args"]["noWindow"], true);
  }
  // One mark for the whole group: the check at the end covers all five calls that follow.
  const auto seq = last_seq();
  // These files are written too, so only the characters in their names can stop them. In the
  // second name the first quote would end the path early and leave /root standing as an option of
  // its own.
  for (const std::string name : {"say \"hi\".txt", "x\" /root,C:\\ \"y", "tab\there.txt"}) {
    wall_test::write(desktop(name), "x");
    EXPECT_TRUE(dock("dock_menu", {{"key", desktop(name)}, {"action", "reveal"}}).ok()) << name;
  }
  // A missing file and a shell place are answered with success and no window, so the page gets no
  // error to show.
  EXPECT_TRUE(dock("dock_menu", {{"key", desktop("gone.txt")}, {"action", "reveal"}}).ok());
  EXPECT_TRUE(dock("dock_menu", {{"key", "shell:RecycleBinFolder"}, {"action", "reveal"}}).ok());
  EXPECT_TRUE(starts_after(seq).empty()) << "nothing shown for a path that is not there or cannot stand in the argument";
}

TEST_F(DockCommandsTest, ReorderKeepsTheGivenPinsFirstAndTheRestAfter) {
  struct Case {
    std::vector<std::string> pins, keys, after;
  };
  // In the first case b and a are taken in the order of the keys, x is skipped because it is not a
  // pin, and c, which no key names, follows: b, a, c. Reordering therefore neither adds a pin nor
  // loses one.
  const std::vector<Case> cases = {
      {{"a", "b", "c"}, {"b", "x", "a"}, {"b", "a", "c"}},
      {{"a", "b", "c"}, {}, {"a", "b", "c"}},
      {{"a", "b", "c"}, {"c", "b", "a"}, {"c", "b", "a"}},
      {{"a", "b", "c"}, {"b", "b", "a"}, {"b", "a", "c"}},  // a key given twice stays one pin
      {{}, {"a"}, {}},
  };
  // The ordering is checked on the plain function first; the command below then needs only one
  // case to show that it uses it and saves the result.
  for (const auto& c : cases) EXPECT_EQ(dock::reordered_pins(c.pins, c.keys), c.after);

  set_pins({"a", "b", "c"});
  const auto configs = sent("tovask:config").size();
  ASSERT_TRUE(dock("dock_reorder", {{"keys", {"b", "x", "a"}}}).ok());
  EXPECT_EQ(saved_pins(), Json::array({"b", "a", "c"}));
  EXPECT_GT(sent("tovask:config").size(), configs);
  EXPECT_FALSE(dock("dock_reorder", {{"keys", "b"}}).ok()) << "not a list";
  // The refused call left the order of the successful one in place.
  EXPECT_EQ(pins(), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(DockCommandsTest, DroppedFilesPinOrOpenWithTheirTarget) {
  const auto a = desktop("a.txt"), b = desktop("Fotos");
  set_pins({app()});
  // On the dock itself or on a place: pinned, each once.
  ASSERT_TRUE(dock("dock_drop", {{"paths", {a, b, a}}}).ok());
  // New pins go after the existing ones in the order dropped, and the second a is skipped: app, a,
  // b.
  EXPECT_EQ(saved_pins(), Json::array({app(), a, b}));
  const auto configs = sent("tovask:config").size();
  // A null target means the same as leaving it out, as the call before did.
  ASSERT_TRUE(dock("dock_drop", {{"paths", {a}}, {"target", nullptr}}).ok());
  EXPECT_EQ(pins(), (std::vector<std::string>{app(), a, b}));
  EXPECT_GT(sent("tovask:config").size(), configs) << "saved and announced all the same";
  // None of these is a program to start: a shell place, an Applications folder key whose prefix is
  // in another case, and a folder. So the files are pinned.
  for (const auto* target : {"shell:RecycleBinFolder", "SHELL:APPSFOLDER\\Microsoft.Paint_8wekyb3d8bbwe!App", "C:\\Users"}) {
    const auto seq = last_seq();
    // The pin count grows by one on each pass, from 3, giving c-3.txt, c-4.txt and c-5.txt. Each
    // name is new, so finding it last proves that this drop added it.
    const auto c = desktop(std::string("c-") + std::to_string(pins().size()) + ".txt");
    ASSERT_TRUE(dock("dock_drop", {{"paths", {c}}, {"target", target}}).ok()) << target;
    EXPECT_EQ(pins().back(), c) << target;
    EXPECT_TRUE(starts_after(seq).empty()) << target;
  }

  // On the product: the island offers to convert them.
  ASSERT_TRUE(dock("dock_drop", {{"paths", {a, b}}, {"target", "::quillbeam"}}).ok());
  ASSERT_FALSE(sent("isla:files").empty());
  EXPECT_EQ(sent("isla:files").back().label, "isla");
  // Both paths arrive in one event, in the order they were dropped.
  EXPECT_EQ(sent("isla:files").back().payload, Json::array({a, b}));

  // On a program that is not there: its failure.
  EXPECT_EQ(dock("dock_drop", {{"paths", {a}}, {"target", drive("Tools/gone.EXE")}}).error(), "Couldn't open");
}

// An application of the Applications folder is handed the dropped files, or the drop fails in the
// person's language with the system's reason; nothing is started without them.
TEST_F(DockCommandsTest, AnApplicationIsHandedTheDroppedFilesOrTheDropFails) {
  const auto a = desktop("a.txt"), b = desktop("b.txt");
  // The files must exist for the activation to succeed; one of the failing cases below names a
  // file that does not.
  wall_test::write(a, "a");
  wall_test::write(b, "b");
  const auto activations = [&](std::uint64_t seq) {
    std::vector<Json> out;
    for (const auto& r : journal_after(seq))
      if (r.op == "activate_for_files") out.push_back(r.args);
    return out;
  };
  auto seq = last_seq();
  // A successful drop replies null, unlike a click, whose reply is a boolean.
  ASSERT_EQ(*dock("dock_drop", {{"paths", {a, b}}, {"target", notepad()}}), nullptr);
  auto handed = activations(seq);
  // Two files make one activation that carries both, not one activation each.
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0]["appId"], "Microsoft.WindowsNotepad_8wekyb3d8bbwe!App");
  EXPECT_EQ(handed[0]["files"], Json::array({a, b}));
  EXPECT_TRUE(starts_after(seq).empty()) << "not started a second time without them";

  // The first two cases fail by their own data; the third is valid and needs the sim to be told to
  // fail.
  const struct {
    const char* name;
    std::string target;
    std::vector<std::string> paths;
    bool fail;  // the activation itself fails
  } cases[] = {
      {"not installed", "shell:AppsFolder\\Contoso.Gone_x1!App", {a}, false},
      {"a file that is not there", notepad(), {a, desktop("gone.txt")}, false},
      {"the app does not start", notepad(), {a}, true},
  };
  state::set_ui_lang(state::UiLang::kSpanish);
  for (const auto& c : cases) {
    // Set just before the drop, so that the failure falls on this activation.
    if (c.fail) ASSERT_TRUE(sim_->fail_next("activate_for_files").ok());
    seq = last_seq();
    const auto reply = dock("dock_drop", {{"paths", c.paths}, {"target", c.target}});
    ASSERT_FALSE(reply.ok()) << c.name;
    EXPECT_TRUE(reply.error().starts_with("No se abrieron los archivos: ")) << c.name << ": " << reply.error();
    // The reason after the prefix differs from case to case, so the test only asks that there is
    // one.
    EXPECT_GT(reply.error().size(), std::string("No se abrieron los archivos: ").size()) << c.name;
    EXPECT_TRUE(starts_after(seq).empty()) << c.name;
  }
  state::set_ui_lang(state::UiLang::kEnglish);
  EXPECT_TRUE(pins().empty()) << "nothing pinned by a drop on an application";

  // Without files, it is opened as a click would.
  seq = last_seq();
  // With no files there is nothing to hand over, so the application is opened through explorer.
  ASSERT_TRUE(dock("dock_drop", {{"paths", Json::array()}, {"target", notepad()}}).ok());
  const auto starts = starts_after(seq);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["args"]["argv"], Json::array({"explorer", notepad()}));
}

TEST_F(DockCommandsTest, AFullDockRefusesMorePinsInTheUsersLanguageAndKeepsItsOwn) {
  std::vector<std::string> full;
  for (int i = 0; i < 256; ++i) full.push_back(desktop("f" + std::to_string(i) + ".txt"));
  // All but the last of the 256 paths, which leaves exactly one free place.
  set_pins(std::vector<std::string>(full.begin(), full.end() - 1));
  std::vector<std::string> dropped;
  // Far more files than the single free place. The drop is refused as a whole: the count stays at
  // 255, and the first file is not pinned on its own.
  for (int i = 0; i < 150000; ++i) dropped.push_back(desktop("d" + std::to_string(i) + ".txt"));
  state::set_ui_lang(state::UiLang::kFrench);
  EXPECT_EQ(dock("dock_drop", {{"paths", dropped}}).error(), "Le Dock est plein (256 éléments au plus)");
  state::set_ui_lang(state::UiLang::kEnglish);
  EXPECT_EQ(pins().size(), 255u);
  // The 256th pin still fits, and the 257th is the first to be refused. None of these files was
  // written, so pinning does not ask whether a path exists.
  ASSERT_TRUE(dock("dock_menu", {{"key", full.back()}, {"action", "pin"}}).ok());
  EXPECT_EQ(dock("dock_menu", {{"key", app()}, {"action", "pin"}}).error(), "The dock is full (at most 256 items)");
  EXPECT_EQ(pins(), full);
  EXPECT_EQ(saved_pins(), Json(full));
}

// A program started with dropped files reads back exactly those paths: a dropped drive (D:\),
// a folder ending in a backslash or a quote in a name neither merges nor adds arguments.
TEST_F(DockCommandsTest, AProgramGetsTheDroppedPathsWhole) {
  // In "C:\dir with space\" a plain closing quote would be escaped by the backslash before it, and
  // C:\next.txt would run into the same argument. Such backslashes have to be doubled and quotes
  // inside a name escaped for the paths to come back unchanged.
  const std::vector<std::vector<std::string>> cases = {
      {"D:\\"},
      {"D:\\", "E:\\x.txt"},
      {"C:\\dir with space\\", "C:\\next.txt"},
      {"C:\\say \"hi\".txt", "C:\\y.txt"},
      {"C:\\x\" /c calc \"", "C:\\z"},
      {"C:\\a\\\\", "\\\\server\\share\\"},
  };
  // Both endings count as a program, and their case does not matter.
  for (const auto* target : {"app.exe", "APP.LNK"}) {
    const auto program = drive(std::string("Tools/") + target);
    wall_test::write(program, "MZ");
    for (const auto& paths : cases) {
      const auto seq = last_seq();
      ASSERT_TRUE(dock("dock_drop", {{"paths", paths}, {"target", program}}).ok()) << target;
      const auto starts = starts_after(seq);
      ASSERT_EQ(starts.size(), 1u);
      EXPECT_EQ(starts[0]["args"]["target"], program);
      // The split arguments are compared with the dropped paths one for one; the raw parameters
      // are printed only on a mismatch.
      EXPECT_EQ(starts[0]["args"]["args"], Json(paths)) << starts[0]["args"]["parameters"];
      // The program starts in its own folder, not in that of the dropped files.
      EXPECT_EQ(starts[0]["args"]["directory"], drive("Tools"));
    }
  }
  EXPECT_TRUE(pins().empty()) << "nothing pinned by a drop on a program";
}

}  // namespace
