// Desktop shortcuts restyled with tile icons and restored on the sim: icon file names and
// content, the backup, both desktops (the public one through the elevated copy) and the setting.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/base64.h"
#include "base/file.h"
#include "dock/desktop_icon_file.h"
#include "dock/desktop_icons.h"
#include "dock/desktop_icons_backup.h"
#include "dock/desktop_icons_setting.h"
#include "platform/sim/sim_file_security.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "sim_fixture.h"
#include "state/app_state.h"
#include "state/lang.h"
#include "test_support/capture_cerr.h"
#include "test_support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

TEST(IconFileName, KeepsLettersDigitsBlanksAndHyphensOfAnyScript) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"My App (x64).lnk", "My App x64"}, {"Über-Tool!.lnk", "Über-Tool"}, {"!!!.lnk", ""},
      {"  a b  .lnk", "a b"},             {"a.b.lnk", "ab"},             {"日本語 ٣ Ⅻ.lnk", "日本語 ٣ Ⅻ"},
      {".lnk", "lnk"},                    {"C:\\x/y.lnk", "Cxy"},        {"\xff" "A.lnk", "A"},
  };
  for (const auto& [name, stem] : cases) EXPECT_EQ(dock::icon_name_stem(name), stem) << name;
}

TEST(IconFileName, NamesThatCleanUpAlikeGetNamesOfTheirOwn) {
  std::set<std::string> taken = {dock::icon_name_key("Edge.ico")};
  EXPECT_EQ(dock::unique_icon_file_name("My App x64", taken), "My App x64.ico");
  EXPECT_EQ(dock::unique_icon_file_name("My App x64", taken), "My App x64 (2).ico");
  EXPECT_EQ(dock::unique_icon_file_name("my app X64", taken), "my app X64 (3).ico");
  EXPECT_EQ(dock::unique_icon_file_name("EDGE", taken), "EDGE (2).ico");
  EXPECT_EQ(dock::unique_icon_file_name("", taken), ".ico");
}

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

TEST(IconFile, HoldsSevenPngImagesLargestFirst) {
  const auto tile = dock::blank_image(256, 256);
  auto bytes = dock::tile_icon_file(tile);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  const auto& b = *bytes;
  EXPECT_EQ(le(b, 0, 2), 0u);
  EXPECT_EQ(le(b, 2, 2), 1u);
  ASSERT_EQ(le(b, 4, 2), 7u);
  std::uint32_t next = 118;
  const std::uint32_t sizes[] = {256, 128, 64, 48, 32, 24, 16};
  for (int i = 0; i < 7; ++i) {
    const std::size_t d = 6 + 16 * i;
    EXPECT_EQ(b[d], sizes[i] == 256 ? 0 : sizes[i]);
    EXPECT_EQ(b[d + 1], b[d]);
    EXPECT_EQ(le(b, d + 4, 2), 0u);
    EXPECT_EQ(le(b, d + 6, 2), 32u);
    const std::uint32_t length = le(b, d + 8, 4), offset = le(b, d + 12, 4);
    EXPECT_EQ(offset, next);
    next += length;
    // The stream is a PNG whose header gives the size.
    ASSERT_LE(offset + 24, b.size());
    EXPECT_EQ(std::string(b.begin() + offset + 1, b.begin() + offset + 4), "PNG");
    EXPECT_EQ(b[offset + 19], sizes[i] & 0xFF);
    EXPECT_EQ(b[offset + 18], sizes[i] >> 8);
  }
  EXPECT_EQ(next, b.size());
}

TEST(IconBackup, WritesTheIndentedFormAndReadsOnlyWholeRecords) {
  const std::vector<dock::IconEntry> entries = {{"C:\\D\\a.lnk", "", 0}, {"b \"q\".lnk", "x.dll", -3}};
  const std::string text = dock::format_icon_backup(entries);
  EXPECT_EQ(text,
            "[\n  {\n    \"lnk\": \"C:\\\\D\\\\a.lnk\",\n    \"icon\": \"\",\n    \"index\": 0\n  },\n"
            "  {\n    \"lnk\": \"b \\\"q\\\".lnk\",\n    \"icon\": \"x.dll\",\n    \"index\": -3\n  }\n]");
  EXPECT_EQ(dock::parse_icon_backup(text).value(), entries);
  EXPECT_EQ(dock::format_icon_backup({}), "[]");
  for (const char* bad : {"[{\"lnk\":\"a\",\"icon\":\"\"}]", "[{\"lnk\":\"a\",\"icon\":\"\",\"index\":2147483648}]",
                          "[{\"lnk\":\"a\",\"icon\":1,\"index\":0}]", "[] x", "{}"})
    EXPECT_FALSE(dock::parse_icon_backup(bad).ok()) << bad;
}

class DesktopIconsTest : public dock_test::AppDirTest {
 protected:
  void SetUp() override {
    AppDirTest::SetUp();
    desktop = sim->files().known_folder(platform::KnownFolder::kDesktop).value();
    public_desktop = sim->files().known_folder(platform::KnownFolder::kPublicDesktop).value();
    public_store = dock::program_data_dir(sim->files()).value();
    // The elevated copy's icon run.
    sim->set_elevated_entry([this](const std::vector<std::string>& argv, platform::Platform& elevated) {
      if (during_elevated_run) during_elevated_run();
      auto r = dock::set_public_desktop_mac_icons(elevated, argv.back() == "on");
      elevated_error = r ? "" : r.error();
      return r ? *r : -1;
    });
  }
  platform::ShortcutInfo link(const fs::path& lnk) { return sim->shell_items().read_shortcut(lnk).value(); }
  std::vector<dock::IconEntry> backup(const fs::path& store) {
    auto text = base::read_file(store / dock::kIconBackupFile);
    if (!text) return {};
    return dock::parse_icon_backup(*text).value();
  }

  fs::path desktop, public_desktop, public_store;
  std::function<void()> during_elevated_run;
  std::string elevated_error;  // of the last elevated run
  test_support::CaptureCerr cerr;
};

TEST_F(DesktopIconsTest, TheUsersShortcutsTakeTilesAndGetTheirIconsBack) {
  const fs::path chrome = desktop / "Google Chrome.lnk", edge = desktop / "Microsoft Edge.lnk";
  ASSERT_TRUE(base::write_file_atomic(desktop / "Edge copy.LNK", "{\"target\":\"x.exe\",\"icon\":\"/icons/x.dll\",\"iconIndex\":-2}").ok());
  auto on = dock::set_desktop_mac_icons(*sim, desktop, app_dir, true);
  ASSERT_TRUE(on.ok()) << on.error();
  EXPECT_EQ(*on, 3);
  EXPECT_EQ(link(chrome).icon_path, app_dir / "mac_icons" / "Google Chrome.ico");
  EXPECT_EQ(link(desktop / "Edge copy.LNK").icon_path, app_dir / "mac_icons" / "Edge copy.ico");
  auto ico = base::read_file(app_dir / "mac_icons" / "Microsoft Edge.ico");
  ASSERT_TRUE(ico.ok());
  EXPECT_EQ(ico->substr(0, 6), std::string("\0\0\1\0\7\0", 6));
  EXPECT_EQ(backup(app_dir), (std::vector<dock::IconEntry>{{(desktop / "Edge copy.LNK").string(), "/icons/x.dll", -2},
                                                           {chrome.string(), "", 0},
                                                           {edge.string(), "", 0}}));
  EXPECT_EQ(journalled("icons_changed"), 1);

  // Recorded shortcuts are left alone; a new one is taken in.
  ASSERT_TRUE(base::write_file_atomic(desktop / "New.lnk", "{\"target\":\"y.exe\"}").ok());
  EXPECT_EQ(dock::set_desktop_mac_icons(*sim, desktop, app_dir, true).value(), 1);
  EXPECT_EQ(backup(app_dir).size(), 4u);

  EXPECT_EQ(dock::set_desktop_mac_icons(*sim, desktop, app_dir, false).value(), 4);
  EXPECT_EQ(link(chrome).icon_path, fs::path());
  EXPECT_EQ(link(desktop / "Edge copy.LNK").icon_path, fs::path("/icons/x.dll"));
  EXPECT_EQ(link(desktop / "Edge copy.LNK").icon_index, -2);
  EXPECT_FALSE(fs::exists(app_dir / dock::kIconBackupFile));
  EXPECT_FALSE(fs::exists(app_dir / "mac_icons"));
}

TEST_F(DesktopIconsTest, TheDesktopShowsTheTileWhileRestyledAndTheProgramsIconAfter) {
  // Red, green, blue and alpha of one pixel of the picture the desktop shows for a shortcut.
  auto pixel = [&](const std::string& name, int x, int y) {
    auto shown = sim->desktop_icon(name, false, 48);
    EXPECT_TRUE(shown.ok()) << shown.error();
    if (!shown.ok()) return std::array<int, 4>{};
    const std::string rgba = base::decode_base64((*shown)["rgba"].get<std::string>()).value();
    const std::size_t at = (static_cast<std::size_t>(y) * 48 + x) * 4;
    return std::array<int, 4>{static_cast<unsigned char>(rgba[at]), static_cast<unsigned char>(rgba[at + 1]),
                              static_cast<unsigned char>(rgba[at + 2]), static_cast<unsigned char>(rgba[at + 3])};
  };
  // Near the top, the program's own icon is its red disc; the tile is its pale gradient there.
  const auto red = pixel("Google Chrome.lnk", 24, 6);
  EXPECT_GT(red[0], 180);
  EXPECT_LT(red[1], 100);
  EXPECT_EQ(red[3], 255);

  ASSERT_EQ(dock::set_desktop_mac_icons(*sim, desktop, app_dir, true).value(), 2);
  const auto tile = pixel("Google Chrome.lnk", 24, 6);
  EXPECT_GT(tile[1], 200) << "the tile's light top, not the red disc";
  EXPECT_EQ(tile[3], 255);
  EXPECT_EQ(pixel("Google Chrome.lnk", 1, 1)[3], 0) << "outside the rounded tile";
  const auto before = sim->snapshot()["desktopFiles"];

  ASSERT_EQ(dock::set_desktop_mac_icons(*sim, desktop, app_dir, false).value(), 2);
  EXPECT_EQ(pixel("Google Chrome.lnk", 24, 6), red);
  EXPECT_NE(sim->snapshot()["desktopFiles"], before) << "the view learns that the picture changed";

  EXPECT_FALSE(sim->desktop_icon("../Desktop/Google Chrome.lnk", false, 48).ok());
  EXPECT_FALSE(sim->desktop_icon("Nothing here.lnk", false, 48).ok());
}

TEST_F(DesktopIconsTest, AnEmptyDesktopWritesAnEmptyBackupAndOffWithoutOneIsZero) {
  const fs::path empty = dir.path() / "empty desktop";
  fs::create_directories(empty);
  EXPECT_EQ(dock::set_desktop_mac_icons(*sim, empty, app_dir, false).value(), 0);
  EXPECT_EQ(dock::set_desktop_mac_icons(*sim, empty, app_dir, true).value(), 0);
  EXPECT_EQ(base::read_file(app_dir / dock::kIconBackupFile).value(), "[]");
  EXPECT_TRUE(fs::is_directory(app_dir / "mac_icons"));
  EXPECT_FALSE(dock::set_desktop_mac_icons(*sim, dir.path() / "missing", app_dir, true).ok());
}

TEST_F(DesktopIconsTest, AnUnreadableBackupIsKeptAside) {
  ASSERT_TRUE(base::write_file_atomic(app_dir / dock::kIconBackupFile, "[{\"lnk\": \"C:\\\\old.lnk\"").ok());
  EXPECT_EQ(dock::set_desktop_mac_icons(*sim, desktop, app_dir, true).value(), 2);
  EXPECT_EQ(base::read_file(app_dir / "desktop_icons_backup.json.bad").value(), "[{\"lnk\": \"C:\\\\old.lnk\"");
  EXPECT_EQ(backup(app_dir).size(), 2u);
}

// A backup past the limit is refused unread, whichever way the switch goes, and stays as it is:
// it may be the only record of the shortcuts' own icons. None that large is ever written.
TEST_F(DesktopIconsTest, ABackupPastTheLimitIsRefusedAndKept) {
  const fs::path chrome = desktop / "Google Chrome.lnk";
  std::string text = dock::format_icon_backup({{chrome.string(), "C:/other.ico", 7}});
  text.append(dock::kMaxIconBackupBytes + 1 - text.size(), ' ');  // blanks after the list are valid
  fs::create_directories(public_store);
  state::set_ui_lang(state::UiLang::kFrench);
  for (const fs::path& store : {app_dir, public_store}) {
    for (const bool on : {true, false}) {
      const fs::path file = store / dock::kIconBackupFile;
      ASSERT_TRUE(base::write_file_atomic(file, text).ok());
      auto r = store == app_dir ? dock::set_desktop_mac_icons(*sim, desktop, app_dir, on)
                                : dock::elevated_public_mac_icons(*sim, on);
      ASSERT_FALSE(r.ok()) << file << " " << on;
      if (store == app_dir) {
        EXPECT_EQ(r.error(), "La sauvegarde des icônes du bureau " + file.string() +
                                 " dépasse 16 Mio : elle reste telle quelle et les raccourcis restent tels quels");
      }
      EXPECT_TRUE(base::read_file(file).value() == text) << file << " " << on;
      EXPECT_FALSE(fs::exists(store / "desktop_icons_backup.json.bad"));
    }
  }
  state::set_ui_lang(state::UiLang::kEnglish);
  EXPECT_EQ(journalled("save_shortcut"), 0);

  fs::remove(app_dir / dock::kIconBackupFile);
  EXPECT_FALSE(dock::write_icon_backup(app_dir, {{chrome.string(), std::string(dock::kMaxIconBackupBytes, 'x'), 0}}).ok());
  EXPECT_FALSE(fs::exists(app_dir / dock::kIconBackupFile));
}

TEST_F(DesktopIconsTest, ShortcutsNotPutBackStayRecordedWithTheirIcons) {
  ASSERT_EQ(dock::set_desktop_mac_icons(*sim, desktop, app_dir, true).value(), 2);
  const auto recorded = backup(app_dir);
  ASSERT_TRUE(sim->fail_next("save_shortcut", 1).ok());
  EXPECT_EQ(dock::set_desktop_mac_icons(*sim, desktop, app_dir, false).value(), 1);
  EXPECT_EQ(backup(app_dir), (std::vector<dock::IconEntry>{recorded[0]}));
  EXPECT_TRUE(fs::exists(app_dir / "mac_icons" / "Google Chrome.ico"));
  EXPECT_EQ(link(desktop / "Microsoft Edge.lnk").icon_path, fs::path());

  // A deleted shortcut has nothing left to restore and leaves the record.
  fs::remove(desktop / "Google Chrome.lnk");
  EXPECT_EQ(dock::set_desktop_mac_icons(*sim, desktop, app_dir, false).value(), 0);
  EXPECT_FALSE(fs::exists(app_dir / dock::kIconBackupFile));
  EXPECT_FALSE(fs::exists(app_dir / "mac_icons"));
}

// Switching off leaves every shortcut as it was before switching on, byte for byte. A backup lost
// in between leaves no record of a shortcut's own icon: it then gets its program's icon, and
// never one from the removed icon folder.
TEST_F(DesktopIconsTest, SwitchingOffPutsBackExactlyWhatTheShortcutsHeld) {
  const auto run = [&](bool is_public, bool on) {
    return is_public ? dock::elevated_public_mac_icons(*sim, on) : dock::set_desktop_mac_icons(*sim, desktop, app_dir, on);
  };
  const auto damage = [](const fs::path& file) { ASSERT_TRUE(base::write_file_atomic(file, "[{\"lnk\": ").ok()); };
  const struct {
    const char* name;
    bool is_public;  // the public desktop, whose Edge shortcut names its icon by a relative path
    std::function<void(const fs::path& backup)> between;  // after the first switching-on
    bool exact;  // false: the shortcuts have their programs' icons
  } cases[] = {
      {"user, untouched", false, nullptr, true},
      // These shortcuts had no icon of their own.
      {"user, damaged backup", false, damage, true},
      {"user, lost backup", false, [](const fs::path& b) { fs::remove(b); }, true},
      {"public, untouched", true, nullptr, true},
      {"public, damaged backup", true, damage, false},
  };
  for (const auto& c : cases) {
    const fs::path folder = c.is_public ? public_desktop : desktop, store = c.is_public ? public_store : app_dir;
    std::map<fs::path, std::string> before;
    for (const auto& e : fs::directory_iterator(folder)) before[e.path()] = base::read_file(e.path()).value();
    ASSERT_TRUE(run(c.is_public, true).ok()) << c.name;
    if (c.between) {
      c.between(store / dock::kIconBackupFile);
      ASSERT_TRUE(run(c.is_public, true).ok()) << c.name;
    }
    ASSERT_TRUE(run(c.is_public, false).ok()) << c.name;
    for (const auto& [lnk, text] : before) {
      if (c.exact)
        EXPECT_EQ(base::read_file(lnk).value(), text) << c.name << ": " << lnk;
      else
        EXPECT_EQ(lnk.extension() == ".lnk" ? link(lnk).icon_path : fs::path(), fs::path()) << c.name << ": " << lnk;
    }
    EXPECT_FALSE(fs::exists(store / "mac_icons")) << c.name;
  }
}

// A backup names shortcuts by path; only those lying on the desktop it belongs to are rewritten.
TEST_F(DesktopIconsTest, OnlyTheDesktopsOwnShortcutsAreRewritten) {
  const fs::path start_menu = sim->files().known_folder(platform::KnownFolder::kPrograms).value();
  const fs::path chrome = desktop / "Google Chrome.lnk";
  const std::vector<fs::path> foreign = {start_menu / "Paint.lnk", desktop / ".." / "Start" / "Paint.lnk",
                                         public_desktop / "Microsoft Edge.lnk", desktop / "Sub" / "Deep.lnk",
                                         desktop / "Google Chrome.txt"};
  std::vector<dock::IconEntry> entries{{chrome.string(), "", 0}};
  std::map<fs::path, std::string> before;
  for (const auto& p : foreign) {
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(base::write_file_atomic(p, "{\"target\":\"x.exe\",\"icon\":\"C:/taken.ico\",\"iconIndex\":0}").ok());
    before[p] = base::read_file(p).value();
    entries.push_back({p.string(), "C:/put-back.ico", 4});
  }
  ASSERT_TRUE(dock::set_desktop_mac_icons(*sim, desktop, app_dir, true).ok());
  ASSERT_TRUE(base::write_file_atomic(app_dir / dock::kIconBackupFile, dock::format_icon_backup(entries)).ok());
  EXPECT_EQ(dock::set_desktop_mac_icons(*sim, desktop, app_dir, false).value(), 1);
  EXPECT_EQ(link(chrome).icon_path, fs::path());
  for (const auto& [p, text] : before) EXPECT_EQ(base::read_file(p).value(), text) << p;
  EXPECT_FALSE(fs::exists(app_dir / dock::kIconBackupFile)) << "nothing left to put back";
}

TEST_F(DesktopIconsTest, ABackupThatCannotBeWrittenStopsBeforeAShortcutChanges) {
  // A folder in the backup's place, which neither a write nor keeping it aside can move.
  const fs::path blocked = app_dir / dock::kIconBackupFile;
  for (const char* suffix : {"", ".bad", ".bad.1", ".bad.2", ".bad.3", ".bad.4"}) {
    fs::path p = blocked;
    p += suffix;
    fs::create_directories(p / "inside");
  }
  auto on = dock::set_desktop_mac_icons(*sim, desktop, app_dir, true);
  EXPECT_FALSE(on.ok());
  EXPECT_EQ(link(desktop / "Google Chrome.lnk").icon_path, fs::path());
  EXPECT_EQ(link(desktop / "Microsoft Edge.lnk").icon_path, fs::path());
  EXPECT_EQ(journalled("save_shortcut"), 0);
}

TEST_F(DesktopIconsTest, OnlyTheElevatedCopyChangesThePublicDesktop) {
  const fs::path edge = public_desktop / "Microsoft Edge.lnk";
  const fs::path before = link(edge).icon_path;
  // This process has no administrator rights: the shortcut cannot be saved.
  fs::create_directories(public_store);
  EXPECT_EQ(dock::set_desktop_mac_icons(*sim, public_desktop, public_store, true).value(), 0);
  EXPECT_EQ(link(edge).icon_path, before);

  auto count = dock::elevated_public_mac_icons(*sim, true);
  ASSERT_TRUE(count.ok()) << count.error();
  EXPECT_EQ(*count, 1);
  // The same name as the user's Edge shortcut, in the public store.
  EXPECT_EQ(link(edge).icon_path, public_store / "mac_icons" / "Microsoft Edge.ico");
  EXPECT_EQ(dock::elevated_public_mac_icons(*sim, false).value(), 1);
  EXPECT_EQ(link(edge).icon_path, before);
  EXPECT_FALSE(fs::exists(public_store / dock::kIconBackupFile));
}

TEST_F(DesktopIconsTest, NoElevationForAProgramInAFolderUsersCanChange) {
  const fs::path programs = dir.path() / "sim" / "Users" / "alex" / "AppData" / "Local" / "Programs" / "Quillbeam";
  fs::create_directories(programs);
  sim->set_own_image(programs / "quillbeam.exe");
  auto count = dock::elevated_public_mac_icons(*sim, true);
  ASSERT_FALSE(count.ok());
  EXPECT_NE(count.error().find("a folder that any user can change"), std::string::npos) << count.error();
  EXPECT_EQ(journalled("run_elevated"), 0);
  // The icon run refuses too.
  EXPECT_FALSE(dock::set_public_desktop_mac_icons(*sim, true).ok());

  sim->set_own_image(dir.path() / "sim" / "Program Files" / "Quillbeam" / "quillbeam.exe");
  fs::create_directories(dir.path() / "sim" / "Program Files" / "Quillbeam");
  EXPECT_TRUE(dock::elevated_public_mac_icons(*sim, true).ok());
}

// A standard user may make folders in ProgramData: the elevated run's store is closed to such
// users, so none of them can put a backup there that it would follow.
TEST_F(DesktopIconsTest, TheElevatedRunClosesItsStoreToOtherUsers) {
  ASSERT_EQ(dock::elevated_public_mac_icons(*sim, true).value(), 1);
  int secured = 0;
  for (const auto& r : sim->journal())
    if (r.op == "set_file_security") {
      EXPECT_EQ(r.args["path"], public_store.string());
      EXPECT_EQ(r.args["elevated"], true);
      EXPECT_EQ(r.args["ok"], true);
      ++secured;
    }
  EXPECT_EQ(secured, 1);
  EXPECT_FALSE(sim->files().users_can_write(public_store).value());
  EXPECT_TRUE(sim->files().owned_by_administrators(public_store).value());
  auto& user = sim->file_security();
  EXPECT_FALSE(user.user_creates(public_store / dock::kIconBackupFile, "[]").ok());
  EXPECT_FALSE(user.user_creates(public_store / "planted.json", "[]").ok());
  EXPECT_FALSE(user.user_creates(public_store / "mac_icons" / "Microsoft Edge.ico", "x").ok());
  EXPECT_EQ(dock::elevated_public_mac_icons(*sim, false).value(), 1);
  EXPECT_EQ(secured, 1) << "a store already closed is left as it is";
}

// What the elevated run finds in its store is used only when all of it is the administrators'
// and closed to other users; otherwise nothing changes and nothing there is removed.
TEST_F(DesktopIconsTest, AStoreAUserCouldHaveChangedIsNotUsed) {
  const fs::path edge = public_desktop / "Microsoft Edge.lnk";
  const std::string edge_before = base::read_file(edge).value();
  const fs::path backup_file = public_store / dock::kIconBackupFile;
  const std::string planted = dock::format_icon_backup({{edge.string(), "C:/Users/alex/Pictures/mine.ico", 3}});
  auto& user = sim->file_security();
  // An earlier run's store: made open, as ProgramData passes on, with a backup of its own.
  const auto earlier_store = [&] {
    fs::create_directories(public_store);
    ASSERT_TRUE(base::write_file_atomic(backup_file, planted).ok());
  };
  const struct {
    const char* name;
    std::function<void()> make;
    bool on;
    const char* foreign;  // what the refusal names, relative to the store; null: the store is used
  } cases[] = {
      {"a user's folder and backup", [&] { ASSERT_TRUE(user.user_creates(public_store, std::nullopt).ok());
                                          ASSERT_TRUE(user.user_creates(backup_file, planted).ok()); },
       false, dock::kIconBackupFile},
      {"a user's backup in an open folder", [&] { fs::create_directories(public_store);
                                                 ASSERT_TRUE(user.user_creates(backup_file, planted).ok()); },
       false, dock::kIconBackupFile},
      {"the administrators' backup that the user owning the folder may change",
       [&] { ASSERT_TRUE(user.user_creates(public_store, std::nullopt).ok());
             ASSERT_TRUE(base::write_file_atomic(backup_file, planted).ok()); },
       false, dock::kIconBackupFile},
      {"a user's icon folder", [&] { earlier_store();
                                    ASSERT_TRUE(user.user_creates(public_store / "mac_icons", std::nullopt).ok()); },
       true, "mac_icons"},
      {"a link out of the store", [&] { earlier_store();
                                       fs::create_directory_symlink(dir.path(), public_store / "mac_icons"); },
       true, "mac_icons"},
      {"an earlier run's open store", earlier_store, false, nullptr},
      {"a user's empty folder", [&] { ASSERT_TRUE(user.user_creates(public_store, std::nullopt).ok()); }, true, nullptr},
  };
  for (const auto& c : cases) {
    c.make();
    const std::string found = base::read_file(backup_file).value_or("");
    auto r = dock::elevated_public_mac_icons(*sim, c.on);
    if (c.foreign) {
      EXPECT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(elevated_error, (public_store / c.foreign).string() +
                                    " was made, or can be changed, by a user without administrator rights, so it is "
                                    "not used: the public desktop shortcuts stay as they were")
          << c.name;
      EXPECT_EQ(base::read_file(edge).value(), edge_before) << c.name;
      EXPECT_EQ(base::read_file(backup_file).value_or(""), found) << c.name;
    } else {
      EXPECT_EQ(r.value_or(-1), 1) << c.name << ": " << elevated_error;
      EXPECT_FALSE(sim->files().users_can_write(public_store).value()) << c.name;
    }
    fs::remove_all(public_store);
    // Windows keeps an object's access on the object, so it goes with the folder. The sim keeps it
    // by path and file number, and a folder made anew can get the old number: its records go too.
    fs::remove(public_store.parent_path().parent_path() / ".sim" / "file_security.json");
    ASSERT_TRUE(base::write_file_atomic(edge, edge_before).ok());
  }
}

class DesktopIconsSettingTest : public DesktopIconsTest {
 protected:
  void SetUp() override {
    DesktopIconsTest::SetUp();
    with_settings();
  }
  bool stored_on() { return stored().desktop_mac_icons; }
};

TEST_F(DesktopIconsSettingTest, BothDesktopsAreRestyledAndRestored) {
  EXPECT_EQ(dock::set_desktop_icons(*sh, *sim, true).value(), 3);
  EXPECT_TRUE(stored_on());
  EXPECT_EQ(backup(public_store).size(), 1u);
  // Every switching-on asks for elevation while the public desktop has shortcuts.
  EXPECT_EQ(dock::set_desktop_icons(*sh, *sim, true).value(), 0);
  EXPECT_EQ(journalled("run_elevated"), 2);
  EXPECT_EQ(dock::set_desktop_icons(*sh, *sim, false).value(), 3);
  EXPECT_FALSE(stored_on());
  // Nothing left to restore on the public desktop: no elevation.
  EXPECT_EQ(dock::set_desktop_icons(*sh, *sim, false).value(), 0);
  EXPECT_EQ(journalled("run_elevated"), 3);
}

TEST_F(DesktopIconsSettingTest, ADeclinedPromptFailsOnlyWhenTheUsersDesktopChangedNothing) {
  ASSERT_TRUE(sim->fail_next("elevate", 2).ok());
  EXPECT_EQ(dock::set_desktop_icons(*sh, *sim, true).value(), 2);
  EXPECT_TRUE(stored_on());
  ASSERT_TRUE(dock::set_desktop_icons(*sh, *sim, false).ok());
  state::set_ui_lang(state::UiLang::kSpanish);
  ASSERT_TRUE(dock::set_desktop_mac_icons(*sim, desktop, app_dir, true).ok());
  auto declined = dock::set_desktop_icons(*sh, *sim, true);
  state::set_ui_lang(state::UiLang::kEnglish);
  ASSERT_FALSE(declined.ok());
  EXPECT_EQ(declined.error(), "No diste permiso de administrador: los accesos del escritorio público se quedan como estaban");
  EXPECT_FALSE(stored_on());
}

TEST_F(DesktopIconsSettingTest, ASecondCallWaitsForTheFirst) {
  // While the first call is in its public step, a second one starts; it may not reach its own
  // public step before the first has ended.
  std::thread second;
  std::mutex mu;
  std::condition_variable cv;
  std::atomic<bool> first_entered{false};
  bool second_elevated = false;
  bool overlapped = true;
  during_elevated_run = [&] {
    if (first_entered.exchange(true)) {
      std::lock_guard l(mu);
      second_elevated = true;
      cv.notify_all();
      return;
    }
    second = std::thread([&] { (void)dock::set_desktop_icons(*sh, *sim, true); });
    std::unique_lock l(mu);
    cv.wait_for(l, std::chrono::seconds(1), [&] { return second_elevated; });
    overlapped = second_elevated;
  };
  EXPECT_EQ(dock::set_desktop_icons(*sh, *sim, true).value(), 3);
  second.join();
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(second_elevated);
  EXPECT_EQ(backup(app_dir).size(), 2u);
  EXPECT_EQ(backup(public_store).size(), 1u);
}

}  // namespace
