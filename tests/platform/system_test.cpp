/*
 * Tests the services that keep their state under the sim's root: the registry and its reg program,
 * per-user encryption, shortcuts, known folders, named mutexes and the seeding of user files.
 * Several tests start a second sim on the same folder to see what survived, and they end the first
 * one beforehand, by a scope or a reset. The reg test writes through the process layer and reads
 * back through the registry service, which shows that both work on the same data.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/file.h"
#include "platform/sim/named_mutex.h"
#include "platform/sim/sim_shortcuts.h"
#include "sim_fixture.h"

namespace {
using namespace platform;
using sim_test::make_sim;
using sim_test::SimTest;

std::string upper(std::string s) {
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

const std::string kPersonalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Runs one command line, with the optional text as its stdin. A command that could not be run is
// reported and yields a default RunOutput; a non-zero exit code is left for the caller to judge.
platform::RunOutput reg(sim::SimPlatform& s, std::vector<std::string> args, std::optional<std::string> in = std::nullopt) {
  RunRequest req;
  req.argv = std::move(args);
  req.stdin_data = std::move(in);
  auto out = s.processes().run(req);
  EXPECT_TRUE(out.ok()) << out.error();
  return out.ok() ? *out : RunOutput{};
}

TEST(Registry, PersistsAcrossStartsWithoutLosingChangesToDefaults) {
  test_support::TempDir dir;
  {
    auto sim = make_sim(dir.path());
    ASSERT_TRUE(sim);
    auto& r = sim->registry();
    EXPECT_EQ(*r.get_value(Hive::kCurrentUser, kPersonalize, "AppsUseLightTheme"), RegValue::dword(1));
    // Changed from the default 1 to 0, so that the second start can tell a saved value from a
    // default applied anew.
    ASSERT_TRUE(r.set_value(Hive::kCurrentUser, kPersonalize, "AppsUseLightTheme", RegValue::dword(0)).ok());
    // The bytes include 0 and 255, the two ends of the range, to show that binary data survives
    // the trip to disk.
    ASSERT_TRUE(r.set_value(Hive::kLocalMachine, "SOFTWARE\\Quillbeam", "Blob", RegValue::binary({0, 255, 16})).ok());
    EXPECT_FALSE(r.set_value(Hive::kCurrentUser, "A\\\\B", "x", RegValue::sz("y")).ok()) << "empty key part";
    EXPECT_FALSE(r.set_value(Hive::kCurrentUser, "A", "x", {RegType::kDword, std::string("text")}).ok())
        << "type and data must agree";
  }
  auto sim = make_sim(dir.path());
  ASSERT_TRUE(sim);
  auto& r = sim->registry();
  EXPECT_EQ(*r.get_value(Hive::kCurrentUser, upper(kPersonalize), "appsuselighttheme"), RegValue::dword(0))
      << "the saved value wins over the scenario's default; names ignore case";
  EXPECT_EQ(*r.get_value(Hive::kLocalMachine, "software\\quillbeam", "Blob"), RegValue::binary({0, 255, 16}));
  // The key was written as SOFTWARE and is found as Software; the name listed keeps the case it
  // was first written in.
  EXPECT_EQ(r.enum_keys(Hive::kLocalMachine, "Software"), std::vector<std::string>{"Quillbeam"}) << "first-written case";
  ASSERT_TRUE(r.delete_tree(Hive::kLocalMachine, "Software\\QUILLBEAM").ok());
  EXPECT_FALSE(r.key_exists(Hive::kLocalMachine, "Software\\Quillbeam"));
  EXPECT_FALSE(r.delete_value(Hive::kCurrentUser, kPersonalize, "Missing").ok());
}

TEST(Registry, DamagedFileIsKeptAside) {
  test_support::TempDir dir;
  // No sim has run on this root yet, so the test makes the folder itself; the damaged file has to
  // be there before the start that reads it.
  std::filesystem::create_directories(dir.path() / ".sim");
  // JSON that breaks off inside an array, so it cannot be parsed.
  ASSERT_TRUE(base::write_file_atomic(dir.path() / ".sim" / "registry.json", "{\"HKCU\": [").ok());
  auto sim = make_sim(dir.path());
  ASSERT_TRUE(sim);
  // The damaged text is kept byte for byte under another name, so it is not lost when the registry
  // begins afresh.
  EXPECT_EQ(*base::read_file(dir.path() / ".sim" / "registry.json.bad"), "{\"HKCU\": [");
  EXPECT_TRUE(sim->registry().key_exists(Hive::kCurrentUser, kPersonalize)) << "defaults applied to the fresh tree";
  EXPECT_TRUE(sim_test::journal_has(*sim, "registry_damaged"));
}

TEST_F(SimTest, RegAnswersAddQueryAndDelete) {
  const std::string key = "HKCU\\Software\\Quillbeam\\Test";
  auto added = reg(*sim_, {"reg", "add", key, "/v", "Count", "/t", "REG_DWORD", "/d", "0x10", "/f"});
  EXPECT_EQ(added.exit_code, 0);
  EXPECT_EQ(added.out, "The operation completed successfully.\r\n");
  // The data was given in hexadecimal: 0x10 is stored as 16.
  EXPECT_EQ(*sim_->registry().get_value(Hive::kCurrentUser, "Software\\Quillbeam\\Test", "Count"), RegValue::dword(16));

  auto q = reg(*sim_, {"REG.EXE", "QUERY", key, "/v", "count"});
  EXPECT_EQ(q.exit_code, 0);
  // The answer spells out the hive and shows the value name as asked for, count, not as stored,
  // Count. The number is printed in hexadecimal again.
  EXPECT_EQ(q.out, "\r\nHKEY_CURRENT_USER\\Software\\Quillbeam\\Test\r\n    count    REG_DWORD    0x10\r\n\r\n");

  auto again = reg(*sim_, {"reg", "add", key, "/v", "Count", "/t", "REG_DWORD", "/d", "1"});
  EXPECT_EQ(again.exit_code, 1) << "no /f and no Yes: nothing is overwritten";
  EXPECT_EQ(*sim_->registry().get_value(Hive::kCurrentUser, "Software\\Quillbeam\\Test", "Count"), RegValue::dword(16));
  // The y on stdin answers the question about overwriting, so the same command now goes through
  // without /f.
  EXPECT_EQ(reg(*sim_, {"reg", "add", key, "/v", "Count", "/t", "REG_DWORD", "/d", "1"}, "y\r\n").exit_code, 0);

  // The argument is the four characters a, backslash, 0, b. Backslash and 0 together separate the
  // strings of a REG_MULTI_SZ, so two strings are stored.
  reg(*sim_, {"reg", "add", key, "/v", "Paths", "/t", "REG_MULTI_SZ", "/d", "a\\0b", "/f"});
  EXPECT_EQ(*sim_->registry().get_value(Hive::kCurrentUser, "Software\\Quillbeam\\Test", "Paths"),
            (RegValue{RegType::kMultiSz, std::vector<std::string>{"a", "b"}}));

  struct Bad {
    std::vector<std::string> argv;
    const char* err;
  };
  // Each row must end with exit code 1 and its message on stderr, whether the key is missing, the
  // hive is unknown, the number cannot be read, or the option or the subcommand is not supported.
  for (const auto& b : {Bad{{"reg", "query", "HKCU\\Software\\Nothing"}, "unable to find"},
                        Bad{{"reg", "query", key, "/v", "Nope"}, "unable to find"},
                        Bad{{"reg", "delete", key, "/v", "Nope", "/f"}, "unable to find"},
                        Bad{{"reg", "add", "HKXX\\Software", "/f"}, "Invalid key name"},
                        Bad{{"reg", "add", key, "/v", "N", "/t", "REG_DWORD", "/d", "lots", "/f"}, "Invalid syntax"},
                        Bad{{"reg", "add", key, "/bogus"}, "Invalid syntax"},
                        Bad{{"reg", "export", key, "x.reg"}, "Invalid syntax"}}) {
    auto out = reg(*sim_, b.argv);
    EXPECT_EQ(out.exit_code, 1) << b.argv[1];
    EXPECT_NE(out.err.find(b.err), std::string::npos) << out.err;
  }

  EXPECT_EQ(reg(*sim_, {"reg", "delete", key, "/v", "Count", "/f"}).exit_code, 0);
  EXPECT_FALSE(sim_->registry().get_value(Hive::kCurrentUser, "Software\\Quillbeam\\Test", "Count").ok());
  // Without /v the whole key goes, and the Test key below it goes along.
  EXPECT_EQ(reg(*sim_, {"reg", "delete", "HKCU\\Software\\Quillbeam", "/f"}).exit_code, 0);
  EXPECT_FALSE(sim_->registry().key_exists(Hive::kCurrentUser, "Software\\Quillbeam"));

  // An injected failure inside the registry has to surface the way reg itself reports it, as exit
  // code 1 and a message, not as a failed run.
  ASSERT_TRUE(sim_->fail_next("registry_write").ok());
  auto denied = reg(*sim_, {"reg", "add", key, "/v", "X", "/d", "y", "/f"});
  EXPECT_EQ(denied.exit_code, 1);
  EXPECT_NE(denied.err.find("Access is denied"), std::string::npos);
}

TEST(Protect, RoundTripPerUserWithAPrivateKey) {
  test_support::TempDir dir;
  auto alex = make_sim(dir.path());
  ASSERT_TRUE(alex);
  // The length is given because the text holds a zero byte: without it the string would end after
  // the first 8 characters. The 26 are 8 before the zero, the zero itself and 17 after it.
  const std::string secret("sk-test \0 with a zero byte", 26);
  auto blob = alex->files().protect(secret);
  ASSERT_TRUE(blob.ok()) << blob.error();
  EXPECT_EQ(blob->find("sk-test"), std::string::npos) << "the text is encrypted";
  EXPECT_EQ(*alex->files().unprotect(*blob), secret);
  EXPECT_NE(*alex->files().protect(secret), *blob) << "a fresh nonce each time";

  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / ".sim" / "users" / "alex" / "dpapi.key").c_str(), &st), 0);
  // The mask drops the file type bits; what remains must let only the owner read and write the
  // key.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);

  std::string damaged = *blob;
  // One flipped bit near the end has to be noticed, not decrypted into slightly different text.
  damaged[damaged.size() - 3] ^= 0x01;
  const std::string truncated = blob->substr(0, 20);
  // The three kinds of bad input must stay distinguishable by their messages: altered, cut short,
  // and never protected at all.
  for (const auto& [bad, expect] : {std::pair{damaged, "damaged"}, {truncated, "truncated"}, {std::string("plain"), "not protected"}}) {
    auto r = alex->files().unprotect(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find(expect), std::string::npos) << r.error();
  }

  // Ends the first sim before another one starts on the same root for a different user.
  alex.reset();
  auto maria = make_sim(dir.path(), sim_test::scenario_with({{"user", "maria"}}));
  ASSERT_TRUE(maria);
  auto other = maria->files().unprotect(*blob);
  ASSERT_FALSE(other.ok());
  // The blob carries its owner's name in readable form, so the error can say whose it is without
  // decrypting anything.
  EXPECT_NE(other.error().find("another user (alex)"), std::string::npos) << other.error();
  // A blob relabelled for maria still fails: it was sealed with alex's key.
  std::string relabelled = *blob;
  // Byte 5 holds the length of the name and the name starts at byte 6. The four letters of alex
  // become mari, an a is inserted at 10 to make maria, and the length is set to 5, so the header
  // is well formed again.
  relabelled.replace(6, 4, "mari");
  relabelled.insert(10, "a");
  relabelled[5] = 5;
  EXPECT_FALSE(maria->files().unprotect(relabelled).ok());
}

TEST_F(SimTest, ShortcutsAndShellNames) {
  auto& items = sim_->shell_items();
  const auto start_menu = dir_.path() / "Users/alex/AppData/Roaming/Microsoft/Windows/Start Menu/Programs";
  auto chrome = items.read_shortcut(start_menu / "Google Chrome.lnk");
  ASSERT_TRUE(chrome.ok()) << chrome.error();
  // The target is given back as a full path under the sim's root.
  EXPECT_EQ(chrome->target, dir_.path() / "Program Files/Google/Chrome/Application/chrome.exe");
  EXPECT_TRUE(std::filesystem::is_regular_file(chrome->target));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "Users/alex/Desktop/Microsoft Edge.lnk"));

  // What is written is read back; an absolute target stays as it is.
  const auto lnk = dir_.path() / "Users/alex/Desktop/Tool.lnk";
  ASSERT_TRUE(sim::write_shortcut_file(lnk, {"/opt/tool.exe", "--fast \"x y\"", "Icons/tool.ico", 3}).ok());
  auto tool = items.read_shortcut(lnk);
  ASSERT_TRUE(tool.ok()) << tool.error();
  EXPECT_EQ(tool->target, "/opt/tool.exe");
  EXPECT_EQ(tool->arguments, "--fast \"x y\"");
  // A relative icon path is taken from the sim's root, unlike the absolute target above.
  EXPECT_EQ(tool->icon_path, dir_.path() / "Icons/tool.ico");
  EXPECT_EQ(tool->icon_index, 3);
  // Not JSON, JSON that is no object, a target that is no string, and an icon index that is no
  // number: each must be an error, not a shortcut with gaps.
  for (const char* bad : {"not json", "[1]", R"({"target": 5})", R"({"iconIndex": "2"})"}) {
    ASSERT_TRUE(base::write_file_atomic(lnk, bad).ok());
    EXPECT_FALSE(items.read_shortcut(lnk).ok()) << bad;
  }
  EXPECT_FALSE(items.read_shortcut(dir_.path() / "missing.lnk").ok());

  // The marker text keeps a path without any item apart from an item without a display name, which
  // comes back as nullopt.
  auto name = [&](const std::string& path) -> std::optional<std::string> {
    auto item = items.item_from_parsing_name(path);
    if (!item) return std::string("<no item>");
    return item->display_name();
  };
  EXPECT_EQ(name((dir_.path() / "Users/alex/Downloads").string()), "Downloads");
  EXPECT_EQ(name("shell:RecycleBinFolder"), "Recycle Bin");
  EXPECT_EQ(name("shell:AppsFolder\\Microsoft.Paint_8wekyb3d8bbwe!App"), "Paint");
  EXPECT_EQ(name("shell:AppsFolder\\Nobody.Else!App"), "<no item>");
}

TEST_F(SimTest, KnownFoldersAndTheNamedMutex) {
  auto& f = sim_->files();
  EXPECT_EQ(f.user_name(), "alex");
  EXPECT_EQ(f.ui_language(), "es-ES");
  for (auto [id, rel] : {std::pair{KnownFolder::kRoamingAppData, "Users/alex/AppData/Roaming"},
                         {KnownFolder::kCommonPrograms, "ProgramData/Microsoft/Windows/Start Menu/Programs"},
                         {KnownFolder::kPublicDesktop, "Users/Public/Desktop"},
                         {KnownFolder::kSystem, "Windows/System32"}}) {
    auto p = f.known_folder(id);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(*p, dir_.path() / rel);
    // The folders must exist on disk, not just be named, since programs expect to write there
    // directly.
    EXPECT_TRUE(std::filesystem::is_directory(*p));
  }
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "Users/alex/Desktop/Notas.txt"));

  auto first = sim_->sync().create_mutex("Local\\QuillbeamTest");
  ASSERT_TRUE(first.handle);
  EXPECT_FALSE(first.already_exists);
  auto second = sim_->sync().create_mutex("Local\\QuillbeamTest");
  ASSERT_TRUE(second.handle);
  EXPECT_TRUE(second.already_exists);
  EXPECT_FALSE(sim_->sync().create_mutex("Local/QuillbeamTest").already_exists) << "names that differ are different mutexes";
  // The second handle still holds the mutex here. The handle made by the next check is a temporary
  // that closes at the end of its statement; if it were kept, the last check would find the mutex
  // still there.
  first.handle.reset();
  EXPECT_TRUE(sim_->sync().create_mutex("Local\\QuillbeamTest").already_exists) << "exists while any handle is open";
  second.handle.reset();
  EXPECT_FALSE(sim_->sync().create_mutex("Local\\QuillbeamTest").already_exists);
  // Characters other than letters are written as their hexadecimal code: the backslash is 5C and
  // the dot 2E. The dot before lock belongs to the file's own ending.
  EXPECT_EQ(sim::mutex_file_name("Local\\A.b"), "Local%5CA%2Eb.lock");
}

}  // namespace

// Starts two sims in turn on one root with the same scenario, and changes the drive in between to
// see what the second start touches.
TEST(Seeding, AFreshDriveGetsEveryFileOnceAndADriveInUseKeepsItsOwn) {
  test_support::TempDir dir;
  // More files than one batch holds, a name given twice, and a file the user changed since.
  base::Json files = base::Json::array();
  for (int i = 0; i < 70; ++i)
    files.push_back({{"path", "Documents/many/" + std::to_string(i) + ".txt"}, {"content", "file " + std::to_string(i)}});
  // The first entry for a name wins: the loop below expects file 3 in 3.txt, not this text.
  files.push_back({{"path", "Documents/many/3.txt"}, {"content", "second of the name"}});
  files.push_back({{"path", "Documents/mine.txt"}, {"content", "as laid out"}});
  const auto scenario = sim_test::scenario_with({{"userFiles", files}});
  const auto profile = dir.path() / "Users" / "alex";
  {
    auto sim = make_sim(dir.path(), scenario);
    ASSERT_TRUE(sim);
  }
  for (int i = 0; i < 70; ++i)
    EXPECT_EQ(*base::read_file(profile / "Documents/many" / (std::to_string(i) + ".txt")), "file " + std::to_string(i));
  // One file is changed and one removed, to tell a file the user owns, which stays, from a gap,
  // which is filled.
  ASSERT_TRUE(base::write_file_atomic(profile / "Documents/mine.txt", "changed").ok());
  std::filesystem::remove(profile / "Documents/many/5.txt");
  {
    auto sim = make_sim(dir.path(), scenario);
    ASSERT_TRUE(sim);
  }
  EXPECT_EQ(*base::read_file(profile / "Documents/mine.txt"), "changed");
  EXPECT_EQ(*base::read_file(profile / "Documents/many/5.txt"), "file 5") << "a missing file is laid out again";
  // Walks the whole root after both starts: no file with a temporary name may be left behind.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}
