// The taskbar's colour mode on the sim's registry: the palette, the backup and its restore, and
// the settings commands that drive it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"
#include "dock/taskbar_color.h"
#include "dock/taskbar_color_setting.h"
#include "platform/sim/sim_platform.h"
#include "shell/test/test_shell.h"
#include "sim_fixture.h"
#include "state/app_state.h"
#include "state/lang.h"
#include "test_support/capture_cerr.h"
#include "test_support/peak_memory.h"
#include "test_support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using dock::Rgb;
using platform::Hive;
using platform::RegValue;

// All three lie under the current user's hive.
constexpr const char* kPersonalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const char* kDwm = "Software\\Microsoft\\Windows\\DWM";
constexpr const char* kAccent = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent";

// Hue and saturation come from the given colour, while each step has its own lightness. The
// highest and lowest channel of the first shade add up to 367 in every row: 207 + 160, 228 + 139
// and 201 + 166. The row with two number signs shows that the palette is more lenient than
// valid_taskbar_color, which wants exactly one.
TEST(TaskbarPalette, ShadesFollowTheHueWithSaturationHeldIn) {
  struct Case {
    std::string colour;
    std::array<Rgb, 7> shades;
  };
  const std::vector<Case> cases = {
      // Empty and malformed colours take the muted violet.
      {"", {{{168, 160, 207}, {137, 126, 190}, {105, 92, 173}, {79, 68, 136}, {61, 53, 105}, {48, 41, 82}, {34, 29, 58}}}},
      {"#zzzzzz", {{{168, 160, 207}, {137, 126, 190}, {105, 92, 173}, {79, 68, 136}, {61, 53, 105}, {48, 41, 82}, {34, 29, 58}}}},
      // Pure red: saturation 1 held to 0.62.
      {"#ff0000", {{{228, 139, 139}, {218, 98, 98}, {208, 57, 57}, {165, 39, 39}, {128, 30, 30}, {99, 23, 23}, {70, 16, 16}}}},
      // Grey: hue 0 and saturation 0 raised to 0.25, a pale red.
      {"#808080", {{{201, 166, 166}, {182, 134, 134}, {163, 102, 102}, {128, 77, 77}, {99, 59, 59}, {76, 46, 46}, {54, 33, 33}}}},
      {"##808080", {{{201, 166, 166}, {182, 134, 134}, {163, 102, 102}, {128, 77, 77}, {99, 59, 59}, {76, 46, 46}, {54, 33, 33}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(dock::taskbar_palette(c.colour), c.shades) << c.colour;
}

TEST(TaskbarPalette, OnlyANumberSignAndSixHexDigitsAreAColour) {
  for (const char* good : {"#ffaa00", "#FFAA00", "#012345"}) EXPECT_TRUE(dock::valid_taskbar_color(good)) << good;
  // The last text has the right length, but some number parsers accept a plus sign, so each of the
  // six characters has to be checked as a hex digit.
  for (const char* bad : {"ffaa00", "#ffaa0", "#ffaa00 ", "#gggggg", "", "#+faa00"})
    EXPECT_FALSE(dock::valid_taskbar_color(bad)) << bad;
}

TEST(ColorBackup, WritesTheIndentedFormAndReadsItBack) {
  // One entry for each kind of value. MissingValue records that the value did not exist, so that a
  // restore can remove it again instead of writing something in its place.
  const std::vector<dock::ColorEntry> entries = {{"A\\B", "X", std::uint32_t{7}},
                                                 {"A\\B", "Y", std::vector<std::uint8_t>{1, 255}},
                                                 {"C", "Z", dock::MissingValue{}}};
  const std::string text = dock::format_color_backup(entries);
  EXPECT_EQ(text,
            "[\n  {\n    \"key\": \"A\\\\B\",\n    \"name\": \"X\",\n    \"val\": {\n      \"Dword\": 7\n    }\n  },\n"
            "  {\n    \"key\": \"A\\\\B\",\n    \"name\": \"Y\",\n    \"val\": {\n      \"Binary\": [\n        1,\n        255\n"
            "      ]\n    }\n  },\n  {\n    \"key\": \"C\",\n    \"name\": \"Z\",\n    \"val\": \"Missing\"\n  }\n]");
  auto back = dock::parse_color_backup(text);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, entries);
  EXPECT_EQ(dock::format_color_backup({}), "[]");
  // In turn: not an array, an unknown kind, a number one above the largest 32-bit value, a byte
  // above 255, and an entry without its name. One bad entry refuses the whole text.
  for (const char* bad : {"{}", "[{\"key\":\"a\",\"name\":\"b\",\"val\":{\"Qword\":1}}]",
                          "[{\"key\":\"a\",\"name\":\"b\",\"val\":{\"Dword\":4294967296}}]",
                          "[{\"key\":\"a\",\"name\":\"b\",\"val\":{\"Binary\":[256]}}]", "[{\"key\":\"a\",\"val\":\"Missing\"}]"})
    EXPECT_FALSE(dock::parse_color_backup(bad).ok()) << bad;
}

class TaskbarColorTest : public dock_test::AppDirTest {
 protected:
  void SetUp() override {
    // Must come first, since it creates the sim whose registry is filled below.
    AppDirTest::SetUp();
    // The user's theme before any change; the DWM values and the palette do not exist yet.
    auto& reg = sim->registry();
    ASSERT_TRUE(reg.set_value(Hive::kCurrentUser, kPersonalize, "SystemUsesLightTheme", RegValue::dword(1)).ok());
    ASSERT_TRUE(reg.set_value(Hive::kCurrentUser, kPersonalize, "EnableTransparency", RegValue::dword(0)).ok());
    ASSERT_TRUE(reg.set_value(Hive::kCurrentUser, kPersonalize, "ColorPrevalence", RegValue::dword(0)).ok());
    ASSERT_TRUE(reg.set_value(Hive::kCurrentUser, kAccent, "AccentColorMenu", RegValue::dword(0xFF112233)).ok());
    ASSERT_TRUE(reg.set_value(Hive::kCurrentUser, kAccent, "StartColorMenu", RegValue::dword(0xFF445566)).ok());
    // Taken after the writes above and in the order of taskbar_color_values(), so that it can be
    // compared with values() as a whole.
    for (const auto& v : dock::taskbar_color_values()) before.push_back(value(v.key, v.name));
  }
  // Turns a registry value into text for comparing: a number in decimal, binary data as decimal
  // bytes with a space after each, and "missing" when the read fails. The trailing space is part
  // of the expected texts.
  std::string value(const std::string& key, const std::string& name) {
    auto v = sim->registry().get_value(Hive::kCurrentUser, key, name);
    if (!v) return "missing";
    if (auto* d = std::get_if<std::uint32_t>(&v->data)) return std::to_string(*d);
    std::string out;
    for (auto b : std::get<std::vector<std::uint8_t>>(v->data)) out += std::to_string(b) + " ";
    return out;
  }
  std::vector<std::string> values() {
    std::vector<std::string> out;
    for (const auto& v : dock::taskbar_color_values()) out.push_back(value(v.key, v.name));
    return out;
  }
  // Each applied mode or restore adds two of these, so the count tells how often the registry was
  // really changed and announced.
  int broadcasts() { return journalled("setting_change"); }
  fs::path backup() { return app_dir / dock::kColorBackupFile; }

  std::vector<std::string> before;
  test_support::CaptureCerr cerr;
};

TEST_F(TaskbarColorTest, DarkThenColorThenOffPutsBackTheValuesFromBeforeTheFirstChange) {
  // Dark turns the light theme from 1 to 0 and transparency from 0 to 1. The accent values stay as
  // they were and no palette is created.
  ASSERT_TRUE(dock::apply_taskbar_mode(*sim, app_dir, "dark", "").ok());
  // The DWM values are the scenario's.
  EXPECT_EQ(values(), (std::vector<std::string>{"0", "1", "0", "4292311040", "3288365268", std::to_string(0xFF112233u),
                                                std::to_string(0xFF445566u), "missing"}));
  EXPECT_EQ(broadcasts(), 2);
  // Kept to compare after the next mode. A backup taken again at that point would hold the dark
  // values, and off could no longer reach the user's own.
  auto saved = base::read_file(backup());
  ASSERT_TRUE(saved.ok());

  ASSERT_TRUE(dock::apply_taskbar_mode(*sim, app_dir, "color", "#ff0000").ok());
  // Shade 3 (165, 39, 39) and shade 5 (99, 23, 23) in the accent values.
  const std::uint32_t shade3 = 0xFF000000u + 39 * 65536 + 39 * 256 + 165;
  // The fifth value has the opposite byte order, red in the third byte, and a top byte of 0xC4:
  // 0xC4A52727. The palette is 32 bytes: seven shades of three channels and a zero, then a fixed
  // grey of 88 as the eighth.
  EXPECT_EQ(values(), (std::vector<std::string>{"0", "1", "1", std::to_string(shade3),
                                                std::to_string(0xC4000000u + 165 * 65536 + 39 * 256 + 39), std::to_string(shade3),
                                                std::to_string(0xFF000000u + 23 * 65536 + 23 * 256 + 99),
                                                "228 139 139 0 218 98 98 0 208 57 57 0 165 39 39 0 128 30 30 0 99 23 23 0 "
                                                "70 16 16 0 88 88 88 0 "}));
  // Switching modes keeps the first backup.
  EXPECT_EQ(base::read_file(backup()).value(), *saved);

  ASSERT_TRUE(dock::apply_taskbar_mode(*sim, app_dir, "off", "").ok());
  // This includes the palette, which was missing at the start and so has to be deleted, not
  // emptied.
  EXPECT_EQ(values(), before);
  EXPECT_FALSE(fs::exists(backup()));
  // Three applied changes with two announcements each.
  EXPECT_EQ(broadcasts(), 6);
}

TEST_F(TaskbarColorTest, UnknownModesAndOffWithoutBackupChangeNothing) {
  // Mode names are compared with their case, so this one is unknown.
  auto bad = dock::apply_taskbar_mode(*sim, app_dir, "Dark", "");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "Unknown taskbar mode");
  // With nothing to put back, off counts as done, so it can be asked for repeatedly.
  EXPECT_TRUE(dock::apply_taskbar_mode(*sim, app_dir, "off", "").ok());
  EXPECT_EQ(values(), before);
  EXPECT_FALSE(fs::exists(backup()));
  EXPECT_EQ(broadcasts(), 0);
}

TEST_F(TaskbarColorTest, ABackupThatCannotBeWrittenStopsTheChange) {
  // The folder does not exist, so writing the backup fails. The backup has to come before the
  // first registry write, or the user's values would be lost at this point.
  const fs::path nowhere = dir.path() / "no such folder";
  EXPECT_FALSE(dock::apply_taskbar_mode(*sim, nowhere, "color", "#00ff00").ok());
  EXPECT_EQ(values(), before);
  EXPECT_EQ(broadcasts(), 0);
}

TEST_F(TaskbarColorTest, AnUnreadableBackupIsKeptAsideAndNothingIsWritten) {
  ASSERT_TRUE(base::write_file_atomic(backup(), "[{\"key\": ").ok());
  // The call succeeds even though nothing could be restored; the broken text survives under
  // another name.
  ASSERT_TRUE(dock::apply_taskbar_mode(*sim, app_dir, "off", "").ok());
  EXPECT_EQ(values(), before);
  EXPECT_FALSE(fs::exists(backup()));
  EXPECT_EQ(base::read_file(app_dir / "taskbar_backup.json.bad").value(), "[{\"key\": ");
  // The next change takes a backup of its own instead of keeping the broken one.
  ASSERT_TRUE(dock::apply_taskbar_mode(*sim, app_dir, "dark", "").ok());
  ASSERT_TRUE(dock::apply_taskbar_mode(*sim, app_dir, "off", "").ok());
  // Had the broken file still stood in the backup's place, dark would have kept it as the first
  // backup and this restore would have had nothing to work from.
  EXPECT_EQ(values(), before);
}

// A backup far larger than any written (a real one, then 300 MiB of holes) is kept aside unread
// and nothing is put back from it; a backup the reader would refuse is never written.
TEST_F(TaskbarColorTest, ABackupPastItsBoundIsKeptAsideUnreadAndNoneThatLargeIsWritten) {
  // The stored 0 differs from the 1 set in SetUp, so putting back even this one entry would show
  // in values().
  const std::vector<dock::ColorEntry> file = {{kPersonalize, "SystemUsesLightTheme", std::uint32_t{0}}};
  ASSERT_TRUE(base::write_file_atomic(backup(), dock::format_color_backup(file)).ok());
  const std::uintmax_t size = std::uintmax_t{300} << 20;
  // Growing the file leaves its real text at the front and fills the rest with zeros that need no
  // disk space.
  fs::resize_file(backup(), size);
  // The peak has to be reset before the call, because an earlier test may already have pushed it
  // higher.
  ASSERT_TRUE(test_support::reset_peak_resident());
  const auto resident = test_support::resident_bytes();
  ASSERT_TRUE(dock::apply_taskbar_mode(*sim, app_dir, "off", "").ok());
  // The allowed growth is 75 MiB. Loading the file would need about 300, so the size must be
  // checked before any reading.
  EXPECT_LT(test_support::peak_resident_bytes() - resident, size / 4) << "the backup was read";
  EXPECT_EQ(values(), before);
  EXPECT_EQ(broadcasts(), 0);
  EXPECT_FALSE(fs::exists(backup()));
  // The same size shows that the file was moved whole, not cut short or rewritten.
  EXPECT_EQ(fs::file_size(app_dir / "taskbar_backup.json.bad"), size);
  EXPECT_NE(cerr.text().find("taskbar_backup.json is larger than 1 MiB"), std::string::npos) << cerr.text();

  // A palette value far larger than the eight ever are would make such a backup.
  ASSERT_TRUE(sim->registry()
                  .set_value(Hive::kCurrentUser, kAccent, "AccentPalette", RegValue::binary(std::vector<std::uint8_t>(200'000, 255)))
                  .ok());
  // Taken again because the palette now exists. In the indented form each of its bytes takes 13
  // characters (eight spaces, 255, a comma and a line break), so 200,000 of them make about 2.6
  // million, well past 1 MiB.
  before = values();
  for (const auto& [lang, text] :
       {std::pair{state::UiLang::kEnglish, "The taskbar colours are too large to back up, so they were left as they are"},
        std::pair{state::UiLang::kFrench,
                  "Les couleurs de la barre des tâches sont trop volumineuses pour être sauvegardées : elles restent "
                  "telles quelles"}}) {
    state::set_ui_lang(lang);
    auto refused = dock::apply_taskbar_mode(*sim, app_dir, "dark", "");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), text);
  }
  // The language is shared by the whole process, so it is set back for the tests that follow.
  state::set_ui_lang(state::UiLang::kEnglish);
  // The size is judged before the first registry write, so a refusal leaves the theme exactly as
  // it was.
  EXPECT_EQ(values(), before);
  EXPECT_FALSE(fs::exists(backup()));
}

TEST_F(TaskbarColorTest, TheRestoreWritesOnlyTheKnownValuesAndKeepsWhatFailed) {
  // The first entry names a value outside taskbar_color_values() and must never be written,
  // whatever the file says. The second is spelt in another letter case than the known value and
  // still has to be recognised.
  const std::vector<dock::ColorEntry> file = {
      {"Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Evil", std::vector<std::uint8_t>{1}},
      {"SOFTWARE\\Microsoft\\Windows\\DWM", "accentcolor", std::uint32_t{5}},
      {kPersonalize, "SystemUsesLightTheme", std::uint32_t{1}},
  };
  // With the value gone, "missing" below proves that the failed write left nothing behind.
  ASSERT_TRUE(sim->registry().delete_value(Hive::kCurrentUser, kDwm, "AccentColor").ok());
  ASSERT_TRUE(base::write_file_atomic(backup(), dock::format_color_backup(file)).ok());
  // The failure lands on the DWM entry. Had the unknown entry before it been tried, that write
  // would have used up the failure.
  ASSERT_TRUE(sim->fail_next("registry_write", 1).ok());
  ASSERT_TRUE(dock::apply_taskbar_mode(*sim, app_dir, "off", "").ok());
  EXPECT_FALSE(sim->registry().get_value(Hive::kCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Evil").ok());
  // The DWM write failed and stays in the backup for the next try; the other went through.
  EXPECT_EQ(value(kDwm, "AccentColor"), "missing");
  EXPECT_EQ(value(kPersonalize, "SystemUsesLightTheme"), "1");
  auto left = dock::parse_color_backup(base::read_file(backup()).value());
  ASSERT_TRUE(left.ok());
  // The unknown entry is dropped and the restored one is finished, so only the failed one remains,
  // with its spelling unchanged.
  EXPECT_EQ(*left, (std::vector<dock::ColorEntry>{file[1]}));
  // A second off picks up the remaining entry and, with nothing left over, deletes the file.
  ASSERT_TRUE(dock::apply_taskbar_mode(*sim, app_dir, "off", "").ok());
  EXPECT_EQ(value(kDwm, "AccentColor"), "5");
  EXPECT_FALSE(fs::exists(backup()));
}

class TaskbarColorSettingTest : public TaskbarColorTest {
 protected:
  void SetUp() override {
    TaskbarColorTest::SetUp();
    // Needs the sim made by the SetUp above. From here on the settings commands find a shared
    // state that starts with the mode off and no colour.
    with_settings();
  }
};

TEST_F(TaskbarColorSettingTest, TheModeIsStoredOnlyWhenApplied) {
  shell::WindowOptions main_window;
  main_window.label = "main";
  ASSERT_TRUE(sh->create_window(main_window).ok());
  // The mode is applied before it is stored, so a refused one leaves the setting as it was.
  EXPECT_FALSE(dock::set_taskbar_mode(*sh, *sim, "blue").ok());
  EXPECT_EQ(stored().taskbar, "off");
  auto set = dock::set_taskbar_mode(*sh, *sim, "color");
  ASSERT_TRUE(set.ok()) << set.error();
  EXPECT_EQ(set->taskbar, "color");
  EXPECT_EQ(stored().taskbar, "color");
  // The stored colour is empty: the fallback palette.
  EXPECT_EQ(value(kAccent, "StartColorMenu"), std::to_string(0xFF000000u + 82 * 65536 + 41 * 256 + 48));
  bool announced = false;
  for (const auto& e : sh->events()) announced = announced || e.event == "tovask:config";
  EXPECT_TRUE(announced);
}

TEST_F(TaskbarColorSettingTest, ANewColourIsAppliedOnceWhileTheModeIsColor) {
  // Without the number sign the colour is refused before it reaches the settings.
  auto invalid = dock::set_taskbar_color(*sh, *sim, "ffaa00");
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error(), "invalid color");
  EXPECT_EQ(stored().taskbar_color, "");

  // Mode off: stored, not applied.
  ASSERT_TRUE(dock::set_taskbar_color(*sh, *sim, "#FF0000").ok());
  // The text is kept as given, with its capital letters.
  EXPECT_EQ(stored().taskbar_color, "#FF0000");
  EXPECT_EQ(broadcasts(), 0);

  ASSERT_TRUE(dock::set_taskbar_mode(*sh, *sim, "color").ok());
  // Counted after the mode was applied, so that only what the colour commands add is measured
  // below.
  const int after_mode = broadcasts();
  ASSERT_TRUE(dock::set_taskbar_color(*sh, *sim, "#FF0000").ok());
  // The same colour again does not touch the registry.
  EXPECT_EQ(broadcasts(), after_mode);
  ASSERT_TRUE(dock::set_taskbar_color(*sh, *sim, "#808080").ok());
  // A different colour is applied at once, as one change with its two announcements.
  EXPECT_EQ(broadcasts(), after_mode + 2);
  // Shade 5 of the pale red that grey turns into, (76, 46, 46), gives 0xFF2E2E4C.
  EXPECT_EQ(value(kAccent, "StartColorMenu"), std::to_string(0xFF000000u + 46 * 65536 + 46 * 256 + 76));
}

}  // namespace
