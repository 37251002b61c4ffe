/*
 * Checks that notification banners are silenced in the simulated registry and later put back from
 * a backup file. Silencing sets an app's ShowBanner to 0 after recording its earlier value as a
 * line of the backup. Restoring reads those lines, changes only apps that are still at 0, and
 * removes the file once no entry is left to retry. Between the two calls the tests change values,
 * damage the file or make writes fail.
 */
#include <gtest/gtest.h>

#include "base/file.h"
#include "notifmirror/banners.h"
#include "wall/wall_fixture.h"

namespace {
namespace fs = std::filesystem;
using base::Json;
using notifmirror::BannerBackupEntry;
using platform::Hive;
using platform::RegValue;

TEST(BannerBackup, LinesReadBackAsWrittenAndBadLinesAreIgnored) {
  // A line is split at its last tab, so an id may hold tabs, and a line without a tab is dropped.
  // A value that is not a 32-bit number keeps its app but counts as none: 4294967295 is read,
  // 4294967296 is not. A carriage return at the line's end is ignored.
  const auto parsed = notifmirror::parse_banner_backup_lines(
      "A\t1\r\nB\tnone\n\nno tab here\nC\t-1\nD\t+\nE\t4294967296\nF\t+7\nG\t07x\nTab\tin id\t0\nLast\t4294967295");
  const std::vector<BannerBackupEntry> want = {{"A", 1},        {"B", std::nullopt}, {"C", std::nullopt},
                                               {"D", std::nullopt}, {"E", std::nullopt}, {"F", 7},
                                               {"G", std::nullopt}, {"Tab\tin id", 0},    {"Last", 4294967295u}};
  EXPECT_EQ(parsed, want);
  EXPECT_EQ(notifmirror::format_banner_backup_line({"Tab\tin id", 0}), "Tab\tin id\t0\n");
  EXPECT_EQ(notifmirror::format_banner_backup_line({"B", std::nullopt}), "B\tnone\n");
}

class BannerTest : public wall_test::WallTest {
 protected:
  // The default scenario's notification keys, and more of every kind.
  void SetUp() override {
    WallTest::SetUp();
    start();
    set("App.NoValue", "Enabled", RegValue::dword(1));
    set("App.One", "ShowBanner", RegValue::dword(1));
    set("App.Text", "ShowBanner", RegValue::sz("1"));
    set("Windows.Defender", "ShowBanner", RegValue::dword(1));
    set("com.corvantix.tovask", "ShowBanner", RegValue::dword(1));
  }
  static std::string key(const std::string& app) { return std::string(notifmirror::kNotifSettingsKey) + "\\" + app; }
  // ASSERT leaves only this helper, so the calling test runs on after a failed write.
  void set(const std::string& app, const std::string& name, const RegValue& v) {
    ASSERT_TRUE(sim_->registry().set_value(Hive::kCurrentUser, key(app), name, v).ok());
  }
  // The app's ShowBanner: a number, "absent", or the text of a text value.
  std::string banner(const std::string& app) {
    auto v = sim_->registry().get_value(Hive::kCurrentUser, key(app), "ShowBanner");
    if (!v) return "absent";
    if (auto* d = std::get_if<std::uint32_t>(&v->data)) return std::to_string(*d);
    // std::get throws if the value is neither a number nor a text.
    return "text " + std::get<std::string>(v->data);
  }
  fs::path backup() { return *notifmirror::banner_backup_path(sim_->files()); }
  std::string backup_text() { return base::read_file(backup()).value_or("(no file)"); }
  void silence() { notifmirror::silence_notif_banners(*sim_); }
  void restore() { notifmirror::restore_notif_banners(*sim_); }
};

TEST_F(BannerTest, SilencingRecordsEachChangedAppAndTheRestorePutsBackWhatIsStillSilent) {
  silence();
  // A missing ShowBanner does not spare an app: App.NoValue goes to 0 and back to absent. The
  // backup holds only numbers or none, so the text value of App.Text comes back as absent, not as
  // "1".
  struct Case {
    const char* app;
    const char* silenced;
    const char* restored;
  } cases[] = {
      {"App.NoValue", "0", "absent"},
      {"App.One", "0", "1"},
      {"App.Text", "0", "absent"},
      {"MSEdge", "0", "1"},
      {"Microsoft.Paint_8wekyb3d8bbwe!App", "0", "0"},  // already silent: never recorded
      {"Windows.Defender", "1", "1"},
      {"com.corvantix.tovask", "1", "1"},
      {"Windows.SystemToast.SecurityAndMaintenance", "absent", "absent"},
  };
  for (const auto& c : cases) EXPECT_EQ(banner(c.app), c.silenced) << c.app;
  EXPECT_TRUE(notifmirror::banner_backup_exists(sim_->files()));
  const std::string first = backup_text();
  EXPECT_NE(first.find("App.One\t1\n"), std::string::npos) << first;
  EXPECT_NE(first.find("App.NoValue\tnone\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Paint"), std::string::npos) << first;

  // A second pass changes nothing; the user turns one app's banners back on meanwhile.
  set("App.One", "ShowBanner", RegValue::dword(1));
  // App.One is already listed, so its first record stands and no second line is added.
  silence();
  EXPECT_EQ(backup_text(), first);
  EXPECT_EQ(banner("App.One"), "1") << "a listed app is not silenced again";
  set("App.One", "ShowBanner", RegValue::dword(2));

  // App.One now holds 2, neither the silent 0 nor the recorded 1, so a restore that wrote to it
  // would show.
  restore();
  for (const auto& c : cases) {
    if (std::string(c.app) == "App.One") continue;
    EXPECT_EQ(banner(c.app), c.restored) << c.app;
  }
  EXPECT_EQ(banner("App.One"), "2") << "what the user set since is left alone";
  // An entry passed over because the user changed the value counts as done and does not keep the
  // file.
  EXPECT_FALSE(notifmirror::banner_backup_exists(sim_->files()));
}

TEST_F(BannerTest, NothingIsChangedUnlessItsBackupIsWrittenFirst) {
  // The backup cannot be written: a folder stands where the file goes.
  fs::create_directories(backup() / "in-the-way");
  silence();
  // Without a record the earlier value could not be put back, so the apps must keep what they had.
  for (const char* app : {"App.NoValue", "App.One", "MSEdge"}) EXPECT_NE(banner(app), "0") << app;
}

TEST_F(BannerTest, OddKeyNamesCannotSpoilTheBackup) {
  // A line break would split its line in two, the second naming a key that does not exist.
  const char* odd[] = {"Evil\nInjected\t0", "Carriage\r", "Tab\tName"};
  // Written out, the first name would give "Evil", dropped for want of a tab, and
  // "Injected\t0\t1", read as an app called "Injected\t0" with the value 1.
  for (const char* app : odd) set(app, "ShowBanner", RegValue::dword(1));
  silence();
  EXPECT_EQ(banner(odd[0]), "1") << "a name its line cannot hold is left alone";
  // This carriage return stands before the tab, not at the line's end, so it survives reading.
  EXPECT_EQ(banner(odd[1]), "0");
  EXPECT_EQ(banner(odd[2]), "0");
  const auto entries = notifmirror::read_banner_backup(backup());
  ASSERT_TRUE(entries.ok()) << entries.error();
  // The default scenario's own apps count too, so a change to that scenario can shift this number.
  EXPECT_EQ(entries->size(), 7u) << backup_text();
  restore();
  for (const char* app : odd) EXPECT_EQ(banner(app), "1") << app;
  EXPECT_EQ(banner("App.One"), "1");
}

TEST_F(BannerTest, AnUnreadableBackupIsKeptAsideNeverTakenAsEmpty) {
  silence();
  const std::string was = backup_text();
  // The bytes ff and fe never occur in UTF-8. The lines before them are intact, yet the file is
  // refused as a whole.
  ASSERT_TRUE(base::write_file_atomic(backup(), was + "\xff\xfe\n").ok());
  // Taking the file as empty would lose the old values for good: the apps now stand at 0 and would
  // pass for already silent.
  silence();
  restore();
  EXPECT_EQ(banner("App.One"), "0") << "the values the damaged file held are not guessed";
  EXPECT_FALSE(fs::exists(backup()));
  auto kept = base::read_file(fs::path(backup().string() + ".bad"));
  ASSERT_TRUE(kept.ok()) << "the damaged backup is kept aside";
  EXPECT_EQ(*kept, was + "\xff\xfe\n");
}

TEST_F(BannerTest, AValueThatCannotBePutBackStaysInTheBackup) {
  silence();
  // One write fails and the restore carries on with the other apps, so just the failed entry
  // remains for the next call.
  ASSERT_TRUE(sim_->fail_next("registry_write").ok());
  restore();
  ASSERT_TRUE(notifmirror::banner_backup_exists(sim_->files()));
  EXPECT_EQ(notifmirror::read_banner_backup(backup())->size(), 1u) << backup_text();
  restore();
  // Which app failed first depends on the order of the entries, so all four are checked after the
  // second restore.
  for (const char* app : {"App.NoValue", "App.One", "App.Text", "MSEdge"}) EXPECT_NE(banner(app), "0") << app;
  EXPECT_FALSE(notifmirror::banner_backup_exists(sim_->files()));
}

}  // namespace
