// What the core relies on from the registry, known folders, shortcuts, data protection,
// processes and the power status.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/win_command_line.h"
#include "platform/contract/contract.h"

namespace contract {
namespace {

using platform::Hive;
using platform::KnownFolder;
using platform::RegValue;
namespace fs = std::filesystem;

// Holds a Target's system services to what the callers of the platform interfaces expect. A
// typical test stores or starts something, reads it back through the same interface and compares.
// Registry data goes under this key, which the fixture deletes afterwards, except for one class
// entry that its test removes itself; files go into the target's scratch folder, and process tests
// start the contract child and compare the arguments it repeats. Where the right value depends on
// the machine, as with power, memory and sound, the tests check ranges and whether related figures
// agree.
const std::string kKey = "Software\\QuillbeamContract";

class RegistryContract : public Contract {
 protected:
  // Where the registry outlives the target, a leftover key would break the test that starts by
  // expecting kKey to be absent. The status is dropped because a test may never have made the key,
  // and deleting a missing tree fails.
  void TearDown() override {
    (void)t_->registry().delete_tree(Hive::kCurrentUser, kKey);
    Contract::TearDown();
  }
};

TEST_F(RegistryContract, ValuesOfEachTypeRoundTripUnderKeysMadeOnTheWay) {
  auto& r = t_->registry();
  const std::string key = kKey + "\\Deep\\Er";
  // Each type appears with an awkward value: the empty name is the key's default value, the dword
  // has its top bit set, the qword needs more than 32 bits, and the binary holds zero bytes that
  // would cut a C string short.
  const std::vector<std::pair<std::string, RegValue>> values = {
      {"text", RegValue::sz("café 日")},
      {"", RegValue::sz("the default value")},
      {"expand", RegValue{platform::RegType::kExpandSz, std::string("%USERPROFILE%\\x")}},
      {"dword", RegValue::dword(0xFFFFFFFEu)},
      {"qword", RegValue::qword(0x1234567890ABCDEFull)},
      {"binary", RegValue::binary({0, 1, 0, 255})},
      {"multi", RegValue{platform::RegType::kMultiSz, std::vector<std::string>{"one", "two é"}}},
  };
  for (const auto& [name, value] : values) ASSERT_TRUE(r.set_value(Hive::kCurrentUser, key, name, value)) << name;
  for (const auto& [name, value] : values) {
    auto got = r.get_value(Hive::kCurrentUser, key, name);
    ASSERT_TRUE(got) << name << ": " << got.error();
    EXPECT_EQ(*got, value) << name;
  }
  EXPECT_TRUE(r.key_exists(Hive::kCurrentUser, kKey + "\\Deep"));
  EXPECT_TRUE(r.key_exists(Hive::kCurrentUser, "SOFTWARE\\quillbeamcontract\\DEEP\\er")) << "names ignore case";
  EXPECT_TRUE(r.get_value(Hive::kCurrentUser, "software\\QUILLBEAMCONTRACT\\deep\\er", "TEXT"));

  auto listed = r.enum_values(Hive::kCurrentUser, key);
  // The names are distinct, so an equal count together with the search below proves that nothing
  // is missing and nothing extra is listed.
  EXPECT_EQ(listed.size(), values.size());
  for (const auto& [name, value] : values)
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const auto& e) { return e.first == name && e.second == value; }))
        << name;
  // Writing to an existing name must replace the type along with the data, here a dword by a
  // string.
  ASSERT_TRUE(r.set_value(Hive::kCurrentUser, key, "dword", RegValue::sz("retyped")));
  EXPECT_EQ(r.get_value(Hive::kCurrentUser, key, "dword")->type, platform::RegType::kSz);
}

TEST_F(RegistryContract, MissingKeysAndValuesAreErrorsAndDeletesTakeWholeTrees) {
  auto& r = t_->registry();
  EXPECT_FALSE(r.key_exists(Hive::kCurrentUser, kKey));
  EXPECT_FALSE(r.get_value(Hive::kCurrentUser, kKey, "x")) << "missing key";
  ASSERT_TRUE(r.set_value(Hive::kCurrentUser, kKey + "\\A\\B", "v", RegValue::dword(1)));
  ASSERT_TRUE(r.set_value(Hive::kCurrentUser, kKey + "\\C", "v", RegValue::dword(2)));
  EXPECT_FALSE(r.get_value(Hive::kCurrentUser, kKey + "\\C", "nope")) << "missing value";
  EXPECT_FALSE(r.delete_value(Hive::kCurrentUser, kKey + "\\C", "nope")) << "RegDeleteValue of a missing value fails";

  auto keys = r.enum_keys(Hive::kCurrentUser, kKey);
  // The order of enumeration is not part of the contract, so the names are sorted first. Only
  // direct children count: A and C are expected, A\B is not.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(r.enum_keys(Hive::kCurrentUser, kKey + "\\Missing").empty());
  EXPECT_TRUE(r.enum_values(Hive::kCurrentUser, kKey + "\\Missing").empty());

  ASSERT_TRUE(r.delete_value(Hive::kCurrentUser, kKey + "\\C", "v"));
  EXPECT_FALSE(r.get_value(Hive::kCurrentUser, kKey + "\\C", "v"));
  EXPECT_TRUE(r.key_exists(Hive::kCurrentUser, kKey + "\\C")) << "the key outlives its last value";

  // A has no values of its own, only the subkey B, so this shows that the delete goes down through
  // subkeys and leaves the sibling C alone.
  ASSERT_TRUE(r.delete_tree(Hive::kCurrentUser, kKey + "\\A"));
  EXPECT_FALSE(r.key_exists(Hive::kCurrentUser, kKey + "\\A\\B"));
  EXPECT_FALSE(r.key_exists(Hive::kCurrentUser, kKey + "\\A"));
  EXPECT_TRUE(r.key_exists(Hive::kCurrentUser, kKey + "\\C"));
  EXPECT_FALSE(r.delete_tree(Hive::kCurrentUser, kKey + "\\A")) << "RegDeleteTree of a missing key fails";
}

TEST_F(RegistryContract, ClassesRootShowsTheUsersClasses) {
  CONTRACT_SKIP_IF_GAP("classes_root_merge");
  auto& r = t_->registry();
  const std::string cls = "QuillbeamContract.file";
  ASSERT_TRUE(r.set_value(Hive::kCurrentUser, "Software\\Classes\\" + cls, "", RegValue::sz("ours")));
  // The result is kept and checked only after the delete below: a failed ASSERT leaves the test at
  // once, and the class lies outside the tree that TearDown removes.
  auto got = r.get_value(Hive::kClassesRoot, cls, "");
  (void)r.delete_tree(Hive::kCurrentUser, "Software\\Classes\\" + cls);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, RegValue::sz("ours"));
}

TEST_F(Contract, KnownFoldersAreExistingFoldersInTheirPlaces) {
  auto& f = t_->files();
  const std::vector<KnownFolder> all = {
      KnownFolder::kProfile,      KnownFolder::kRoamingAppData, KnownFolder::kLocalAppData,  KnownFolder::kDesktop,
      KnownFolder::kPublicDesktop, KnownFolder::kDocuments,     KnownFolder::kDownloads,     KnownFolder::kPictures,
      KnownFolder::kMusic,        KnownFolder::kVideos,         KnownFolder::kProgramData,   KnownFolder::kPrograms,
      KnownFolder::kCommonPrograms, KnownFolder::kProgramFiles, KnownFolder::kWindows,       KnownFolder::kSystem};
  std::map<KnownFolder, fs::path> got;
  for (KnownFolder k : all) {
    auto p = f.known_folder(k);
    ASSERT_TRUE(p) << static_cast<int>(k) << ": " << p.error();
    EXPECT_TRUE(p->is_absolute()) << p->string();
    EXPECT_TRUE(fs::is_directory(*p)) << p->string();
    got[k] = *p;
  }
  // Compares the path text only. A child gives something like AppData/Roaming, a folder elsewhere
  // starts with "..", and paths with no relation give an empty result. A folder counts as inside
  // itself, since the relative path is then ".".
  const auto inside = [](const fs::path& p, const fs::path& parent) {
    const auto rel = p.lexically_relative(parent);
    return !rel.empty() && *rel.begin() != "..";
  };
  EXPECT_TRUE(inside(got[KnownFolder::kRoamingAppData], got[KnownFolder::kProfile]));
  EXPECT_TRUE(inside(got[KnownFolder::kLocalAppData], got[KnownFolder::kProfile]));
  EXPECT_TRUE(inside(got[KnownFolder::kPrograms], got[KnownFolder::kRoamingAppData]));
  EXPECT_TRUE(inside(got[KnownFolder::kCommonPrograms], got[KnownFolder::kProgramData]));
  EXPECT_TRUE(inside(got[KnownFolder::kSystem], got[KnownFolder::kWindows]));
  EXPECT_NE(got[KnownFolder::kDesktop], got[KnownFolder::kPublicDesktop]);
  EXPECT_FALSE(f.user_name().empty());
}

TEST_F(Contract, ProtectedDataComesBackOnlyFromItsOwnBlob) {
  auto& f = t_->files();
  // The length is passed because construction from a bare literal would stop at the NUL: 4 bytes
  // before it, the NUL, 16 bytes after it and 2 for the é in UTF-8 make 23.
  const std::string plain = std::string("key \0 with a nul and é", 23);
  auto blob = f.protect(plain);
  ASSERT_TRUE(blob) << blob.error();
  EXPECT_EQ(blob->find("with a nul"), std::string::npos) << "the blob does not show the text";
  auto back = f.unprotect(*blob);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, plain);
  auto empty = f.protect("");
  ASSERT_TRUE(empty);
  // The fallback "x" keeps a failed unprotect from passing as the empty text.
  EXPECT_EQ(f.unprotect(*empty).value_or("x"), "");

  std::string tampered = *blob;
  // Flips a single bit near the end, so the length and the start of the blob still look right and
  // the refusal has to come from checking the content.
  tampered[tampered.size() - 5] ^= 0x40;
  EXPECT_FALSE(f.unprotect(tampered)) << "a changed blob is refused";
  EXPECT_FALSE(f.unprotect("not a blob at all"));
  EXPECT_FALSE(f.unprotect(""));
  auto foreign = t_->foreign_blob(plain);
  ASSERT_TRUE(foreign) << foreign.error();
  EXPECT_FALSE(f.unprotect(*foreign)) << "a blob sealed under another secret is refused";
}

TEST_F(Contract, AShortcutReadsBackAndKeepsANewIconLocation) {
  auto& s = t_->shell_items();
  auto system = t_->files().known_folder(KnownFolder::kSystem);
  ASSERT_TRUE(system);
  const fs::path lnk = t_->scratch() / fs::path(u8"Vidéo app.lnk");  // UTF-8 on both systems
  const fs::path target = *system / "notepad.exe";
  ASSERT_TRUE(t_->make_shortcut(lnk, {target, "--open \"a b\"", {}, 0}));

  auto info = s.read_shortcut(lnk);
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->target, target);
  EXPECT_EQ(info->arguments, "--open \"a b\"");
  EXPECT_FALSE(s.read_shortcut(t_->scratch() / "none.lnk"));

  const std::string icon = (*system / "shell32.dll").string();
  {
    auto link = s.load_shell_link(lnk, false);
    ASSERT_TRUE(link);
    auto loc = link->icon_location();
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->path, "") << "no icon location of its own yet";
  }
  {
    // The blocks end each link's life before the file is loaded again, so the checks after them
    // read what save() stored and not an object still in memory.
    auto link = s.load_shell_link(lnk, true);
    ASSERT_TRUE(link);
    ASSERT_TRUE(link->set_icon_location(icon, 4));
    ASSERT_TRUE(link->save());
  }
  auto link = s.load_shell_link(lnk, false);
  ASSERT_TRUE(link);
  auto loc = link->icon_location();
  ASSERT_TRUE(loc);
  EXPECT_EQ(loc->path, icon);
  EXPECT_EQ(loc->index, 4);
  // The same icon is now read by the other route, which must agree with the shell link and still
  // show the old target.
  info = s.read_shortcut(lnk);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->icon_path, fs::path(icon));
  EXPECT_EQ(info->icon_index, 4);
  EXPECT_EQ(info->target, target) << "saving keeps the target";
  // A missing file is a null link here, while read_shortcut() reports it as a failed result.
  EXPECT_EQ(s.load_shell_link(t_->scratch() / "none.lnk", false), nullptr);
}

// A final newline adds no extra line, but an empty line in between is kept: "a\n\nb\n" gives "a",
// "" and "b". The empty entry in kHardArgs can only be compared because of this.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Arguments whose quoting a command line must get right.
const std::vector<std::string> kHardArgs = {"plain", "two words", "", "quote\"inside", "back\\slash",
                                            "trailing\\", "ends in space\\ ", "\\\\\"x", "tab\there", "ünï 日"};

TEST_F(Contract, ARunPassesEachArgumentIntactAndAnswersTheExitCode) {
  auto& p = t_->processes();
  platform::RunRequest req;
  req.argv = {t_->child_program().string(), "exit", "7"};
  req.argv.insert(req.argv.end(), kHardArgs.begin(), kHardArgs.end());
  auto out = p.run(req);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->exit_code, 7);
  EXPECT_EQ(lines(out->out), kHardArgs);
  // Only the first character is compared because the child leaves its standard error in text mode,
  // where Windows ends the line with a carriage return as well.
  EXPECT_EQ(out->err.substr(0, 1), "e");
  EXPECT_FALSE(out->timed_out);

  req.argv = {t_->child_program().string(), "cat"};
  // Seven bytes with a NUL inside, so the input must be passed by length. The child copies until
  // end of input, so run() also has to close the pipe or cat would never finish.
  req.stdin_data = std::string("in\0put\n", 7);
  out = p.run(req);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->out, *req.stdin_data);

  req.argv = {t_->child_program().string(), "sleep"};
  // The request is reused, so the input meant for cat is removed. The sleeping child never ends by
  // itself, which leaves the time limit as the only way out of this run.
  req.stdin_data.reset();
  req.timeout_ms = 300;
  out = p.run(req);
  ASSERT_TRUE(out) << out.error();
  EXPECT_TRUE(out->timed_out);

  req.argv = {(t_->scratch() / "no such program.exe").string()};
  req.timeout_ms = 0;
  EXPECT_FALSE(p.run(req)) << "a program that is not there does not start";
}

TEST_F(Contract, APipedChildEndsWithTheCodeItIsTerminatedWith) {
  auto& p = t_->processes();
  platform::RunRequest req;
  req.argv = {t_->child_program().string(), "sleep"};
  auto child = p.start_piped(req);
  ASSERT_TRUE(child) << child.error();
  const platform::Pid pid = (*child)->pid();
  EXPECT_NE(pid, 0u);
  auto listed = p.list();
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const auto& e) { return e.pid == pid; }));
  // The child sleeps without end, so an exit code of 3 can come only from this call.
  ASSERT_TRUE(p.terminate(pid, 3));
  EXPECT_EQ((*child)->wait(), 3);
  EXPECT_EQ((*child)->read_stdout(), std::nullopt) << "the output ends with the process";

  req.argv = {t_->child_program().string(), "exit", "0", "line one", "line two"};
  child = p.start_piped(req);
  ASSERT_TRUE(child) << child.error();
  // The output may arrive in pieces that break anywhere, so they are joined until nullopt marks
  // the end and only then split into lines.
  std::string all;
  while (auto part = (*child)->read_stdout()) all += *part;
  EXPECT_EQ(lines(all), (std::vector<std::string>{"line one", "line two"}));
  EXPECT_EQ((*child)->wait(), 0);

  const auto own = p.image_path(p.current_pid());
  ASSERT_TRUE(own);
  EXPECT_TRUE(fs::exists(*own)) << own->string();
}

// Waits for the file a detached child writes, as long as the test's own time limit allows.
std::vector<std::string> written_lines(const fs::path& file) {
  while (!fs::exists(file)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The child writes under a .part name and renames the file when it is done, so once the file
  // exists its content is complete.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return lines(s.str());
}

TEST_F(Contract, DetachedStartsBuildTheCommandLineAsWindowsReadsIt) {
  auto& p = t_->processes();
  const fs::path quoted = t_->scratch() / "quoted.txt";
  std::vector<std::string> argv = {t_->child_program().string(), "write", quoted.string()};
  argv.insert(argv.end(), kHardArgs.begin(), kHardArgs.end());
  // A detached start gives back only a process id and no output, so the child reports its
  // arguments through a file.
  auto pid = p.spawn_detached(argv, true);
  ASSERT_TRUE(pid) << pid.error();
  EXPECT_EQ(written_lines(quoted), kHardArgs);

  // The verbatim line is read by the child's own rules: /select,"C:\a b.txt" is one argument.
  const fs::path verbatim = t_->scratch() / "verbatim.txt";
  // The program is passed separately, so the line starts with the first argument. The file path is
  // quoted because the scratch folder may contain spaces.
  const std::string line = "write " + base::quote_windows_arg(verbatim.string()) + " /select,\"C:\\a b.txt\" x\\\"y";
  pid = p.spawn_detached_verbatim(t_->child_program().string(), line, true);
  ASSERT_TRUE(pid) << pid.error();
  // Outside quotes, \" stands for a plain quote, so x\"y arrives as x"y. Linux starts a process
  // with a ready list of arguments, so there the line has to be split by the Windows rules first.
  EXPECT_EQ(written_lines(verbatim), (std::vector<std::string>{"/select,C:\\a b.txt", "x\"y"}));
}

TEST_F(Contract, ThePowerStatusAgreesWithTheRawOne) {
  auto raw = t_->power().get_system_power_status();
  auto status = t_->power().get_power_status();
  ASSERT_TRUE(raw && status);
  // In the Windows structure 255 means unknown and bit 128 means no battery. As 255 contains that
  // bit, an unknown state would otherwise be taken for a missing battery.
  if (raw->battery_flag != 255) {
    EXPECT_EQ(status->has_battery, !(raw->battery_flag & 128));
  }
  if (raw->ac_line_status != 255) {
    EXPECT_EQ(status->on_ac, raw->ac_line_status == 1);
  }
  // The raw percentage is 0 to 100, or 255 when unknown, so larger values are not compared.
  if (raw->battery_life_percent <= 100 && status->has_battery) {
    EXPECT_EQ(status->percent, int{raw->battery_life_percent});
  }
  if (!status->has_battery) {
    EXPECT_EQ(status->percent, std::nullopt);
    EXPECT_FALSE(status->charging);
  }
  EXPECT_EQ(status->saver, (raw->system_status_flag & 1) != 0);
}

TEST_F(Contract, TheSystemFiguresAreThoseOfARunningMachine) {
  auto reader = t_->system_info().new_reader();
  const auto memory = reader->refresh_memory();
  EXPECT_GT(memory.total, 0u);
  EXPECT_LE(memory.available, memory.total);
  EXPECT_GE(reader->refresh_cpu().logical_processors, 1u);
  const auto cpu = reader->refresh_cpu();
  // Written as two comparisons so that a NaN fails as well.
  EXPECT_TRUE(cpu.usage >= 0 && cpu.usage <= 100) << cpu.usage;

  const auto disks = reader->list_disks();
  ASSERT_FALSE(disks.empty());
  EXPECT_TRUE(std::any_of(disks.begin(), disks.end(), [](const auto& d) { return d.mount == "C:\\"; }))
      << "the system drive is listed as C:\\";
  for (const auto& d : disks) EXPECT_LE(d.free, d.total) << d.mount;

  // This process is the one entry sure to be running, so it serves as the probe for the list.
  const auto own = t_->processes().current_pid();
  const auto procs = reader->refresh_processes();
  EXPECT_TRUE(std::any_of(procs.begin(), procs.end(), [&](const auto& p) { return p.pid == own && p.memory > 0; }))
      << "this program is listed with its working set";
}

TEST_F(Contract, TheDefaultSoundOutputIsOneOfTheActiveOnesWithItsVolume) {
  auto e = t_->audio().create_enumerator();
  ASSERT_TRUE(e) << platform::com_text(e.error());
  auto all = (*e)->enum_active_render_endpoints();
  ASSERT_TRUE(all) << platform::com_text(all.error());
  auto count = (*all)->get_count();
  ASSERT_TRUE(count);
  std::vector<std::u16string> ids;
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto d = (*all)->item(i);
    // Two things are checked: that the call succeeded, and that the pointer it gave is not null.
    ASSERT_TRUE(d && *d);
    auto id = (**d).get_id();
    ASSERT_TRUE(id);
    EXPECT_TRUE((**d).friendly_name());
    ids.push_back(*id);
  }
  auto def = (*e)->get_default_audio_endpoint(platform::AudioRole::kMultimedia);
  ASSERT_TRUE(def) << platform::com_text(def.error());
  // A machine without active outputs is a valid case: the call must succeed with a null device,
  // and there is no volume left to test.
  if (ids.empty()) {
    EXPECT_EQ(*def, nullptr) << "no output, no default";
    return;
  }
  ASSERT_NE(*def, nullptr);
  auto id = (**def).get_id();
  ASSERT_TRUE(id);
  // The default is matched by its id, since the two calls need not return the same object for one
  // device.
  EXPECT_NE(std::find(ids.begin(), ids.end(), *id), ids.end());
  auto volume = (**def).activate_endpoint_volume();
  ASSERT_TRUE(volume) << platform::com_text(volume.error());
  auto level = (*volume)->get_master_volume_level_scalar();
  ASSERT_TRUE(level) << platform::com_text(level.error());
  EXPECT_TRUE(*level >= 0.0f && *level <= 1.0f) << *level;
}

TEST_F(Contract, ALibraryThatIsNotThereDoesNotLoad) {
  EXPECT_FALSE(t_->libraries().load_library("quillbeam-no-such-library.dll"));
}

}  // namespace
}  // namespace contract
