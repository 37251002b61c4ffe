/*
 * Tests the checking of minisign signatures and the updater that depends on it, from reading the
 * manifest to starting the installer. Signed data comes from two sources: TestKey builds the file
 * format with libsodium, and MinisignProgram runs the real command-line tool, so the format is not
 * judged by the test's own encoder alone. The updater tests put a local HTTPS server behind the
 * update host, publish a manifest with offer() and then run the page commands. A launch hook
 * records the installer's command line instead of running it. Options must be set before the app
 * starts, and a manifest published before the check that should find it.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>

#include "base/base64.h"
#include "app/updater/minisign.h"
#include "app_fixture.h"
#include "dock/taskbar_hide.h"
#include "test_support/fake_https.h"
#include "test_support/temp_dir.h"
#include "state/events.h"

using namespace app_test;
using test_support::FakeHttps;
using namespace std::chrono_literals;

namespace {

std::string b64(std::string_view bytes) {
  // The length from sodium includes the terminating NUL: 3 bytes give 5, of which 4 are text. The
  // resize below cuts the NUL off, which would otherwise end up inside the files built from these
  // strings.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// A minisign key made for the test.
struct TestKey {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  std::string id;

  // The id is one byte repeated eight times, while the key pair is random. Two keys made with the
  // same id_byte therefore share an id but not a key.
  explicit TestKey(char id_byte = 1) : id(8, id_byte) {
    // A repeated sodium_init returns 1, so only a negative result is a failure; each TestKey can
    // call it.
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk, sk);
  }
  std::string public_file() const {
    // The key line holds 2 + 8 + 32 = 42 bytes: the algorithm, the id and the key. That is 56
    // base64 characters, the length MinisignProgram::id() cuts out.
    return "untrusted comment: minisign public key\n" + b64("Ed" + id + std::string(reinterpret_cast<const char*>(pk), 32)) +
           "\n";
  }
  // The signature file of `data`, as the manifest carries it (base64 of the file).
  std::string sign(std::string_view data, bool prehashed = true, std::string comment = "timestamp:1\tfile:setup.exe") const {
    unsigned char sig[crypto_sign_BYTES];
    // The prehashed form signs a 64-byte BLAKE2b hash of the data, the legacy form the data
    // itself. The tag "ED" or "Ed" written below tells the verifier which one to check.
    if (prehashed) {
      unsigned char hash[crypto_generichash_BYTES_MAX];
      crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
      crypto_sign_detached(sig, nullptr, hash, sizeof hash, sk);
    } else {
      crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk);
    }
    const std::string sig_bytes(reinterpret_cast<const char*>(sig), sizeof sig);
    // The second signature covers the first one's 64 bytes followed by the comment text, without
    // its "trusted comment: " label. This ties the comment to this very signature.
    std::string global_msg = sig_bytes + comment;
    unsigned char global[crypto_sign_BYTES];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_msg.data()), global_msg.size(), sk);
    return b64("untrusted comment: signature from the test key\n" + b64((prehashed ? "ED" : "Ed") + id + sig_bytes) +
               "\ntrusted comment: " + comment + "\n" +
               b64(std::string(reinterpret_cast<const char*>(global), sizeof global)) + "\n");
  }
};

std::string package_bytes(std::size_t n) {
  std::string s(n, '\0');
  // Byte i is (i * 131 + 7) mod 256, so the data starts 7, 138, 13. As 131 is odd, all 256 values
  // occur before the pattern repeats, zero bytes included, which shows up code that treats a
  // package as text.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  return s;
}

}  // namespace

TEST(Minisign, VerifiesBothFormsOverTheExactBytesAndRefusesEveryMismatch) {
  // other differs in id and key, same_id_other_key in the key alone. The first is refused by its
  // id, the second gets past the id and fails on the signature, hence the two messages below.
  const TestKey key, other(2), same_id_other_key(1);
  auto pk = app::minisign::parse_public_key(b64(key.public_file()));
  ASSERT_TRUE(pk.ok()) << pk.error();
  EXPECT_TRUE(app::minisign::parse_public_key(key.public_file()).ok()) << "the file itself is read as well";
  const std::string data = package_bytes(5000);
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "prehashed" : "legacy");
    const std::string sig = key.sign(data, prehashed);
    EXPECT_TRUE(app::minisign::verify(*pk, data, sig).ok());
    std::string changed = data;
    changed[4321] ^= 1;
    EXPECT_EQ(app::minisign::verify(*pk, changed, sig).error(), "the package signature does not match");
    EXPECT_FALSE(app::minisign::verify(*pk, data + "x", sig).ok());
  }
  EXPECT_EQ(app::minisign::verify(*pk, data, other.sign(data)).error(), "the package was signed with another key");
  EXPECT_EQ(app::minisign::verify(*pk, data, same_id_other_key.sign(data)).error(), "the package signature does not match");

  // The trusted comment is signed too.
  auto file = *base::decode_base64(key.sign(data));
  // The replacement has the same length and leaves the package signature intact, so the signature
  // over the comment is what must fail. The decoded text is passed on as it is, since verify()
  // takes that form too.
  file.replace(file.find("timestamp:1"), 11, "timestamp:2");
  EXPECT_EQ(app::minisign::verify(*pk, data, file).error(), "the signature's trusted comment does not match");
  for (const char* bad : {"", "not base64 at all", "dW50cnVzdGVkIGNvbW1lbnQ6IHgK"})
    EXPECT_FALSE(app::minisign::verify(*pk, data, bad).ok()) << bad;
  EXPECT_FALSE(app::minisign::parse_public_key("dW50cnVzdGVkIGNvbW1lbnQ6IHgK").ok());
}

namespace {

// A key pair made by the minisign program itself (without a password), and its signatures.
class MinisignProgram {
 public:
  // Needs the minisign program on the PATH. -W makes a key without a password, so that signing
  // later has nothing to ask.
  MinisignProgram() { run("minisign -G -W -f -p " + quoted(pub_) + " -s " + quoted(sec_)); }

  std::string public_file() const { return read(pub_); }
  // The id as the key line carries it: the 8 bytes after "Ed".
  std::string id() const {
    const std::string file = public_file();
    const auto line = file.substr(file.find('\n') + 1, 56);
    return base::decode_base64(line).value_or("").substr(2, 8);
  }
  // The .minisig text of `data`: prehashed unless `legacy` (-l).
  std::string sign(std::string_view data, bool legacy, const std::string& comment = "file:setup.exe") const {
    (void)base::write_file_atomic(dir_.path() / "package", data);
    run("minisign -S" + std::string(legacy ? " -l" : "") + " -s " + quoted(sec_) + " -m " + quoted(dir_.path() / "package") +
        " -x " + quoted(dir_.path() / "package.minisig") + " -t '" + comment + "'");
    return read(dir_.path() / "package.minisig");
  }

 private:
  // Quotes for the shell without escaping, so the path must not hold a single quote itself. The
  // same goes for the comment given to sign().
  static std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
  static std::string read(const std::filesystem::path& p) { return base::read_file(p).value_or(""); }
  static void run(const std::string& command) {
    const std::string line = command + " >/dev/null 2>&1 </dev/null";
    // Marks the test as failed but goes on; a file that was not written then reads as an empty
    // string.
    if (std::system(line.c_str()) != 0) ADD_FAILURE() << "failed: " << command;
  }

  // Declared before the two paths because they are built from it, and members are initialized in
  // the order of declaration.
  test_support::TempDir dir_;
  std::filesystem::path pub_ = dir_.path() / "key.pub", sec_ = dir_.path() / "key.sec";
};

}  // namespace

TEST(Minisign, AcceptsWhatTheMinisignProgramSignsAndRefusesEachChangeForItsOwnReason) {
  // Key ids are random: among three keys, some id byte is 0x80 or more, as in the deployed key's.
  const MinisignProgram keys[3], stranger;
  bool high_id_byte = false;
  for (const auto& k : keys)
    for (unsigned char c : k.id()) high_id_byte |= c >= 0x80;
  // Three ids make 24 bytes, each with an even chance of being 0x80 or more, so this fails by bad
  // luck about once in 16.8 million runs.
  ASSERT_TRUE(high_id_byte);

  const std::string data = package_bytes(70000);
  std::string flipped = data;
  flipped[12345] ^= 0x01;
  for (const auto& k : keys) {
    auto pk = app::minisign::parse_public_key(k.public_file());
    ASSERT_TRUE(pk.ok()) << pk.error();
    for (bool legacy : {false, true}) {
      SCOPED_TRACE(legacy ? "legacy" : "prehashed");
      const std::string sig = k.sign(data, legacy);
      // The first two base64 characters come from the tag: "ED" encodes to "RU" and "Ed" to "RW".
      // The leading line break ties the match to the start of the signature line.
      ASSERT_NE(sig.find(legacy ? "\nRW" : "\nRU"), std::string::npos) << "the program signed in the form asked for";
      EXPECT_TRUE(app::minisign::verify(*pk, data, sig).ok()) << "the .minisig text";
      EXPECT_TRUE(app::minisign::verify(*pk, data, b64(sig)).ok()) << "its base64, as a manifest carries it";

      EXPECT_EQ(app::minisign::verify(*pk, flipped, sig).error(), "the package signature does not match");
      EXPECT_EQ(app::minisign::verify(*pk, data, stranger.sign(data, legacy)).error(),
                "the package was signed with another key");
      std::string edited = sig;
      edited.replace(edited.find("file:setup.exe"), 14, "file:setup.EXE");
      EXPECT_EQ(app::minisign::verify(*pk, data, edited).error(), "the signature's trusted comment does not match");
    }
  }
}

namespace {

constexpr const char* kHost = "updates.corvantix.example";
constexpr const char* kEndpoint = "https://updates.corvantix.example/update/latest.json";

// Runs the app against a fake update server whose certificate is made for kHost. The updater's
// requests are redirected to it, so the tests use the real endpoint URL and still check
// certificates.
class UpdaterTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    auto cert = test_support::make_test_certificates(dir.path(), {kHost});
    ASSERT_TRUE(cert.ok()) << cert.error();
    certificate = *cert;
    auto server = FakeHttps::start(certificate);
    ASSERT_TRUE(server.ok()) << server.error();
    fake = std::move(*server);
    // Comes after the server has started, because hooks() reads both the certificate and the
    // server's address.
    options.updater = config();
    options.net = hooks();
    options.updater.launch = [this](const std::vector<std::string>& argv) -> base::Status {
      launched.push_back(argv);
      // The package path is argv[0] for an .exe and argv[2] for "msiexec.exe /i <path>". The file
      // and the taskbar are looked at here because the tests need their state at the moment of
      // launch, not afterwards.
      if (!argv.empty()) launched_bytes = base::read_file(argv[argv[0] == "msiexec.exe" ? 2 : 0]).value_or("<none>");
      const auto bars = dock::find_taskbar_windows(sim->windows());
      taskbar_shown_at_launch = !bars.empty() && sim->windows().is_window_visible(bars[0]);
      return {};
    };
  }
  void TearDown() override {
    // The server goes last, so a request made while the app shuts down still finds it.
    AppTest::TearDown();
    fake.reset();
  }
  app::UpdaterConfig config() {
    app::UpdaterConfig c;
    c.endpoint = kEndpoint;
    c.public_key = b64(key.public_file());
    return c;
  }
  net::TestHooks hooks(bool trust_fake = true) {
    net::TestHooks h;
    h.connect_to = {fake->connect_to(kHost)};
    // Without the test's own CA the fake's certificate is not trusted, which is how the untrusted
    // case is made.
    if (trust_fake) h.ca_file = certificate.ca;
    return h;
  }
  // A separate updater beside the app's own, so a test can vary the configuration. The default
  // app_dir gives no directory, which is enough for checks; a test that installs passes a real
  // one.
  app::Updater updater(const app::UpdaterConfig& c, const net::TestHooks& h,
                       std::function<std::optional<std::filesystem::path>()> app_dir = [] { return std::nullopt; }) {
    return app::Updater(c, {*sh, *sim, clock, "0.9.0", std::move(app_dir), nullptr, std::make_shared<net::Client>(h)});
  }
  void offer(const std::string& version, const std::string& url = "https://updates.corvantix.example/pkg/setup.exe",
             const std::string& signature = "", Json notes = nullptr) {
    // An empty signature means one made here over the current package. A test that serves other
    // bytes than package thus gets a mismatch without building it by hand.
    Json m{{"version", version}, {"notes", notes}, {"pub_date", "2026-01-01T00:00:00Z"},
           {"platforms", {{"windows-x86_64", {{"url", url}, {"signature", signature.empty() ? key.sign(package) : signature}}}}}};
    fake->route("/update/latest.json", {200, base::to_json(m)});
  }
  void start_english() {
    ASSERT_TRUE(start().ok());
    state::set_ui_lang(state::UiLang::kEnglish);
    sh->take_events();
  }
  std::vector<Json> progress() {
    std::vector<Json> out;
    for (const auto& e : events_named(state::event::kUpdateProgress)) out.push_back(e.payload);
    return out;
  }

  TestKey key;
  test_support::TestCertificates certificate;
  std::unique_ptr<FakeHttps> fake;
  std::string package = package_bytes(300 * 1024);
  std::vector<std::vector<std::string>> launched;
  std::string launched_bytes;
  bool taskbar_shown_at_launch = false;
};

}  // namespace

TEST_F(UpdaterTest, TheRunningVersionIsNoUpdateAndAHigherOneIs) {
  start_english();
  EXPECT_EQ(base::to_json(*sh->invoke("main", "update_last")),
            R"({"current":"0.9.0","available":null,"notes":null,"error":null,"checked":false,"store":false})");
  offer("0.9.0");
  auto r = sh->invoke("main", "update_check", Json::object(), 20s);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(base::to_json(*r), R"({"current":"0.9.0","available":null,"notes":null,"error":null,"checked":true,"store":false})");

  offer("v1.2.0", "https://updates.corvantix.example/pkg/setup.exe", "", "<b>Faster</b> & smaller");
  r = sh->invoke("main", "update_check", Json::object(), 20s);
  ASSERT_TRUE(r.ok()) << r.error();
  // The manifest said "v1.2.0"; the leading v is dropped before the version is reported.
  EXPECT_EQ((*r)["available"], "1.2.0");
  EXPECT_EQ((*r)["notes"], "<b>Faster</b> & smaller") << "notes pass as plain text";
  EXPECT_EQ(*sh->invoke("main", "update_last"), *r);
  const auto sent = events_named(state::event::kUpdate);
  // One event for each of the two checks: asking for update_last sends none.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].label, "") << "to every window";
  EXPECT_EQ(sent[1].payload, *r);
}

TEST_F(UpdaterTest, AnUnreachableUntrustedRedirectingOrOversizedEndpointIsAFailedCheck) {
  start_english();
  offer("2.0.0");
  struct Case {
    const char* what;
    app::UpdaterConfig config;
    net::TestHooks hooks;
    const char* error_has;
  };
  std::vector<Case> cases;
  // Without its first letter the text matches "Connect" as well as "connect".
  cases.push_back({"unreachable", config(), hooks(), "onnect"});
  cases.back().hooks.connect_to = {std::string(kHost) + ":443:127.0.0.1:1"};
  cases.push_back({"untrusted certificate", config(), hooks(false), "certificate"});
  cases.push_back({"oversized manifest", config(), hooks(), "larger than"});
  // The signature alone is longer than 100 bytes, so the manifest is sure to pass this limit.
  cases.back().config.max_manifest_bytes = 100;
  cases.push_back({"no HTTP library", config(), hooks(), "the HTTP client cannot be loaded: libqb-missing-curl.so.4"});
  cases.back().hooks.library = {"libqb-missing-curl.so.4"};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto u = updater(c.config, c.hooks);
    const auto s = u.check_update();
    // A failed check still counts as checked: the error is set and no version is offered.
    EXPECT_TRUE(s.checked);
    EXPECT_FALSE(s.available);
    ASSERT_TRUE(s.error);
    EXPECT_NE(s.error->find(c.error_has), std::string::npos) << *s.error;
  }
  fake->route("/update/latest.json", {302, "", false, "https://updates.corvantix.example/elsewhere.json"});
  auto u = updater(config(), hooks());
  EXPECT_EQ(u.check_update().error, "HTTP 302") << "the manifest is never fetched from another address";
  EXPECT_TRUE(events_named(state::event::kIslaAlert).empty());
}

TEST_F(UpdaterTest, InstallHandsTheVerifiedBytesToThePassiveInstallerThenCleansUpAndEnds) {
  start_english();
  fake->route("/pkg/setup.exe", {200, package});
  offer("1.2.0");
  // Hidden beforehand, so that the launch hook can see whether the taskbar was put back in time.
  ASSERT_TRUE(dock::set_taskbar_hidden(*sim, app_dir(), true));
  auto r = sh->invoke("main", "update_install", Json::object(), 30s);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_TRUE(taskbar_shown_at_launch) << "the taskbar is back before the installer starts";
  EXPECT_FALSE(dock::taskbar_hidden_backup_exists(app_dir()));
  EXPECT_EQ(launched[0].size(), 2u);
  EXPECT_EQ(launched[0][1], "/P");
  EXPECT_EQ(std::filesystem::path(launched[0][0]).parent_path(), app_dir() / "updates");
  EXPECT_TRUE(launched_bytes == package) << "the installer is the exact signed bytes";
  EXPECT_EQ(cleanups, 1) << "Windows is put back before the installer replaces the program";
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(ended_with, 0);

  const auto p = progress();
  ASSERT_GE(p.size(), 2u);
  EXPECT_EQ(p.front(), 0);
  EXPECT_EQ(p.back(), 100);
  // Strictly rising also means that no percentage is announced twice.
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_LT(p[i - 1].get<int>(), p[i].get<int>()) << "rising, at most 100";

  // An MSI package goes to the Windows installer in passive mode.
  fake->route("/pkg/setup.msi?arch=x64", {200, package});
  // The query after ".msi" must not hide the package type. A second install can run in the same
  // test because the end of the process was only counted.
  offer("1.2.1", "https://updates.corvantix.example/pkg/setup.msi?arch=x64");
  ASSERT_TRUE(sh->invoke("main", "update_install", Json::object(), 30s).ok());
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[1][0], "msiexec.exe");
  EXPECT_EQ(launched[1][1], "/i");
  // Index 2 is skipped here: it is the path of the package, whose content is compared below.
  EXPECT_EQ((std::vector<std::string>(launched[1].begin() + 3, launched[1].end())),
            (std::vector<std::string>{"/passive", "/norestart"}));
  EXPECT_TRUE(launched_bytes == package);
}

TEST_F(UpdaterTest, InstallRefusesAnotherKeyATamperedPackageAndANonNewerVersion) {
  start_english();
  fake->route("/pkg/setup.exe", {200, package});
  const TestKey stranger(9);
  offer("1.2.0", "https://updates.corvantix.example/pkg/setup.exe", stranger.sign(package));
  EXPECT_EQ(sh->invoke("main", "update_install", Json::object(), 30s).error(), "the package was signed with another key");

  std::string tampered = package;
  tampered[1000] ^= 0x40;
  fake->route("/pkg/setup.exe", {200, tampered});
  // offer() signs the untouched package while the server now sends the changed one, so a single
  // flipped bit has to be caught.
  offer("1.2.0");
  EXPECT_EQ(sh->invoke("main", "update_install", Json::object(), 30s).error(), "the package signature does not match");
  EXPECT_TRUE(launched.empty());
  EXPECT_FALSE(std::filesystem::exists(app_dir() / "updates")) << "nothing unverified reaches the disk";

  // Sent without a length, so the limit of 1000 bytes has to be applied to what actually arrives.
  fake->route("/pkg/setup.exe", {200, package, /*chunked=*/true});
  offer("1.2.0");
  auto cap = config();
  cap.max_package_bytes = 1000;
  auto small = updater(cap, hooks(), [this] { return std::optional(app_dir()); });
  EXPECT_NE(small.install().error().find("larger than 1000 bytes"), std::string::npos);

  // Drops the progress of the attempts above. The empty list below then shows that a version that
  // is not newer is refused before a download is reported.
  sh->take_events();
  offer("0.9.0");
  EXPECT_EQ(sh->invoke("main", "update_install", Json::object(), 30s).error(), "You already have the latest version");
  EXPECT_TRUE(progress().empty());
  EXPECT_EQ(ends, 0);
}

TEST_F(UpdaterTest, InstallAcceptsAPackageSignedByTheMinisignProgram) {
  const MinisignProgram real;
  // Set before the start, and given as the plain text of the key file rather than its base64,
  // which is accepted as well.
  options.updater.public_key = real.public_file();
  start_english();
  fake->route("/pkg/setup.exe", {200, package});
  offer("1.2.0", "https://updates.corvantix.example/pkg/setup.exe", real.sign(package, false));
  auto r = sh->invoke("main", "update_install", Json::object(), 30s);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_TRUE(launched_bytes == package);
}

TEST_F(UpdaterTest, ADownloadWithoutALengthReportsOnlyTheStart) {
  start_english();
  fake->route("/pkg/setup.exe", {200, package, /*chunked=*/true});
  offer("1.2.0");
  ASSERT_TRUE(sh->invoke("main", "update_install", Json::object(), 30s).ok());
  // Without a total there is no percentage to work out, so not even 100 follows the initial 0.
  EXPECT_EQ(progress(), (std::vector<Json>{0}));
  EXPECT_TRUE(launched_bytes == package);
}

TEST_F(UpdaterTest, ThePeriodicCheckWaits25SecondsThenAnnouncesEachNewVersionOnce) {
  offer("1.2.0");
  start_english();
  auto checks = [&] { return events_named(state::event::kUpdate).size(); };
  auto alerts = [&] { return events_named(state::event::kIslaAlert); };
  // The checking thread must be asleep on the test clock first, so that the 24 s and the 1 s below
  // add up to its full 25 s wait.
  ASSERT_TRUE(parked());
  clock.advance(24s);
  // Real time, to give a check that comes too early the chance to show.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(checks(), 0u);
  clock.advance(1s);
  ASSERT_TRUE(sh->run_until([&] { return checks() == 1; }, 20s));
  ASSERT_TRUE(sh->run_until([&] { return alerts().size() == 1; }));
  EXPECT_EQ(alerts()[0].label, "isla");
  EXPECT_EQ(base::to_json(alerts()[0].payload),
            R"({"icon":"download","title":"Quillbeam 1.2.0 available","text":"Tap to update","ms":8000,"important":false})");

  // The same version again: no second alert. A manual check finds a newer one: the thread's
  // next round announces it.
  ASSERT_TRUE(parked());
  clock.advance(6h);
  ASSERT_TRUE(sh->run_until([&] { return checks() == 2; }, 20s));
  offer("1.3.0");
  ASSERT_TRUE(sh->invoke("main", "update_check", Json::object(), 20s).ok());
  // The manual check finds 1.3.0 but raises no alert itself. The next periodic round compares with
  // the announced 1.2.0 and raises the second one.
  EXPECT_EQ(alerts().size(), 1u);
  ASSERT_TRUE(parked());
  clock.advance(6h);
  ASSERT_TRUE(sh->run_until([&] { return alerts().size() == 2; }, 20s));
  EXPECT_EQ(alerts()[1].payload["title"], "Quillbeam 1.3.0 available");
}
