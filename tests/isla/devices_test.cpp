/*
 * Follows Bluetooth device names from the PowerShell script's output to the announcement on the
 * island. The first tests cover the pure parts: sorting a name into a kind, parsing the output,
 * and deciding which names are new. The feed tests then run the real polling thread on a fake
 * clock, with the simulator answering for PowerShell, including slow, failing and hanging runs.
 * Waiting for a run uses real time limits, while the pause between polls follows the fake clock.
 */
#include <atomic>

#include "feeds_fixture.h"
#include "isla/devices.h"
#include "platform/sim/sim_bluetooth.h"

namespace {
using namespace isla_test;

TEST(DeviceKinds, ByWordsInTheLowerCasedNameFirstRowWins) {
  // "Keyboard Headphones" contains words from two rows and gets the kind of the earlier one. A
  // name without a known word, such as WH-1000XM5, falls back to "device". Lower-casing has to
  // cope with accented capitals such as those in RATÓN.
  const std::pair<const char*, const char*> cases[] = {
      {"WH-1000XM5", "device"},    {"Headset", "headphones"}, {"Magic Keyboard", "keyboard"},
      {"Casque JBL", "headphones"}, {"Enceinte Bose", "speaker"}, {"Souris MX", "mouse"},
      {"RATÓN Logi", "mouse"},      {"Keyboard Headphones", "headphones"}, {"Galaxy Buds2", "headphones"},
      {"Altavoz", "speaker"},      {"TECLADO", "keyboard"}};
  for (const auto& [name, kind] : cases) EXPECT_EQ(isla::device_kind(name), kind) << name;
}

TEST(DeviceKinds, NamesFromTheScriptOutput) {
  // One name arrives as a bare JSON string and several as an array. Array entries that are not
  // strings are skipped and duplicates are kept, since DeviceWatch deals with those. Text that is
  // not JSON, or is an object or a number, gives no names and no error.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"\"WH-1000XM5\"\r\n", {"WH-1000XM5"}},
      {R"(["Magic Keyboard",3,null,"Headset","Headset"])", {"Magic Keyboard", "Headset", "Headset"}},
      {R"("\u003cb\u003e Tom\u0027s \u0026 Co")", {"<b> Tom's & Co"}},
      {"", {}}, {"{\"a\":1}", {}}, {"Get-PnpDevice : not recognized", {}}, {"42", {}}};
  for (const auto& [out, names] : cases) EXPECT_EQ(isla::device_names(out), names) << out;
}

// Polls in order, each a list of names, and what each announced.
TEST(DeviceWatch, AnnouncesNewNamesOncePer600Seconds) {
  using namespace std::chrono;
  using Names = std::vector<std::string>;
  struct Step {
    int at_s;
    Names present;
    Names announced;
  };
  // In the second story Pods is announced at 30 s. Its return at 90 s is only 60 s later and stays
  // silent; its return at 690 s is 660 s later and is announced again. In the third, the empty
  // poll at 700 s is ignored, so Pods still counts as present at 730 s and is not new, although
  // 700 s have passed.
  const std::vector<std::pair<const char*, std::vector<Step>>> stories = {
      {"the first poll only records",
       {{0, {"Keys", "Pods"}, {}}, {30, {"Keys", "Pods", "Mouse"}, {"Mouse"}}}},
      {"back within 600 s while another stays: announced the first time only",
       {{0, {"Keys"}, {}}, {30, {"Keys", "Pods"}, {"Pods"}}, {60, {"Keys"}, {}}, {90, {"Keys", "Pods"}, {}},
        {660, {"Keys"}, {}}, {690, {"Keys", "Pods"}, {"Pods"}}}},
      {"the only device gone and back: the empty poll is ignored",
       {{0, {}, {}}, {30, {"Pods"}, {"Pods"}}, {700, {}, {}}, {730, {"Pods"}, {}}}},
      {"a name listed twice is announced once",
       {{0, {}, {}}, {30, {"Pods", "Pods"}, {"Pods"}}}},
  };
  for (const auto& [story, steps] : stories) {
    // A fresh watch for each story, because it remembers both the last names and when they were
    // announced.
    isla::DeviceWatch watch;
    for (const auto& s : steps) {
      Names got;
      for (const auto& d : watch.poll(s.present, seconds(s.at_s))) got.push_back(d.name);
      EXPECT_EQ(got, s.announced) << story << ", at " << s.at_s << " s";
    }
  }
}

class DeviceFeed : public FeedTest {
 protected:
  void SetUp() override {
    FeedTest::SetUp();
    start_feeds([](state::Config&) {});
  }
  // Returns the id that later connect and remove controls need. It uses EXPECT because gtest's
  // ASSERT macros can only stand in functions returning void.
  std::string pair(const std::string& name) {
    auto r = sim::apply_control(*sim_, "bluetooth_pair", Json{{"name", name}});
    EXPECT_TRUE(r.ok()) << r.error();
    return r ? (*r)["id"].get<std::string>() : "";
  }
  void answers(const Json& a) { ASSERT_TRUE(sim::apply_control(*sim_, "bluetooth_answers", a).ok()); }
  // How many PowerShell runs the simulator is holding without an answer. Tests use it to see that
  // a run has really begun to hang, or has ended.
  int answering() { return sim_->bluetooth().snapshot()["answers"]["waiting"].get<int>(); }
};

TEST_F(DeviceFeed, ANewlyPairedDeviceIsAnnouncedAndHoldsTheIslandOpen) {
  // Paired before the feed starts, so the first poll records it without announcing it.
  pair("Magic Keyboard");
  run(&isla::device_feed);
  pass(30s);
  EXPECT_TRUE(payloads("isla:device").empty()) << "present at the first poll";
  // The name must reach the event unchanged, markup and quotes included. The word Buds in it is
  // what gives the kind "headphones".
  const std::string hostile = "<img src=x onerror=\"alert(1)\"> Tom's & \"Buds\"";
  const std::string id = pair(hostile);
  pass(30s);
  const auto sent = payloads("isla:device");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Json{{"name", hostile}, {"kind", "headphones"}, {"battery", nullptr}, {"detail", ""}}));
  const auto held = shared();
  ASSERT_TRUE(held.hold_until.has_value());
  EXPECT_EQ(*held.hold_until, clock_.monotonic() + 5s);
  EXPECT_FALSE(held.hold_important);

  const auto runs = started("powershell");
  // One run for each of the two 30 s passes so far.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (std::vector<std::string>{"powershell", "-NoProfile", "-NonInteractive", "-Command",
                                               std::string(isla::kBluetoothScript)}));
  // Off and on again within 600 s, while the keyboard stays: not announced again.
  ASSERT_TRUE(sim::apply_control(*sim_, "bluetooth_connect", Json{{"id", id}, {"connected", false}}).ok());
  pass(30s);
  ASSERT_TRUE(sim::apply_control(*sim_, "bluetooth_connect", Json{{"id", id}}).ok());
  pass(30s);
  EXPECT_EQ(payloads("isla:device").size(), 1u);

  // The two passes after the reconnection bring the runs to four. With the island off, the new
  // mouse causes neither a fifth run nor an announcement.
  change_config([](state::Config& c) { c.isla = false; });
  pair("Souris MX");
  pass(30s);
  EXPECT_EQ(started("powershell").size(), 4u) << "no poll while the island is off";
}

TEST_F(DeviceFeed, TheScriptRunsWithoutAConsoleAndWithATimeLimit) {
  platform::RunRequest seen;
  ASSERT_TRUE(sim_->set_responder("powershell", [&](const platform::RunRequest& req) {
    seen = req;
    return platform::RunOutput{0, "[\"Headset\"]", "", false};
  }).ok());
  EXPECT_EQ(isla::poll_device_names(sim_->processes(), isla::kDeviceScriptLimit), std::vector<std::string>{"Headset"});
  EXPECT_TRUE(seen.no_window);
  EXPECT_EQ(seen.timeout_ms, 20000u);
  // A script that cannot be started gives an empty list, which DeviceWatch ignores, so one failure
  // does not make the known devices look new at the next poll.
  ASSERT_TRUE(sim_->fail_next("run").ok());
  EXPECT_TRUE(isla::poll_device_names(sim_->processes(), isla::kDeviceScriptLimit).empty());
}

TEST_F(DeviceFeed, FailingOrHungPowerShellGivesNoNames) {
  pair("Headset");
  answers({{"fault", "fail"}});
  EXPECT_TRUE(isla::poll_device_names(sim_->processes(), 5s).empty());
  answers({{"fault", "garbage"}});
  EXPECT_TRUE(isla::poll_device_names(sim_->processes(), 5s).empty());
  answers({{"fault", "none"}, {"delayMs", 50}});
  EXPECT_EQ(isla::poll_device_names(sim_->processes(), 5s), std::vector<std::string>{"Headset"}) << "slow, in time";
  // A run that hangs is ended at its limit.
  answers({{"hang", true}});
  EXPECT_TRUE(isla::poll_device_names(sim_->processes(), 200ms).empty());
  // The run that timed out must be really over, not left waiting in the simulator.
  EXPECT_EQ(answering(), 0);
}

// PowerShell hangs in the device thread: the weather thread goes on with its own work.
TEST_F(DeviceFeed, AHungPowerShellStallsNoOtherIslandThread) {
  change_config([](state::Config& c) {
    c.notch_right = "weather";
    c.weather_city = "Lyon";
  });
  http_->answer("/v1/search?name=Lyon&count=1&language=es", 200, R"({"results":[{"name":"Lyon","latitude":45.75,"longitude":4.85}]})");
  http_->answer("/v1/forecast?latitude=45.75&longitude=4.85&current=temperature_2m,weather_code,is_day", 200,
               R"({"current":{"temperature_2m":9,"weather_code":61}})");
  answers({{"hang", true}});
  run(&isla::device_feed);
  clock_.advance(30s);
  // Waits until the device thread is stuck inside its run before the weather feed starts.
  // Otherwise the weather could arrive first and the test would prove nothing.
  ASSERT_TRUE(sh_->run_until([&] { return answering() == 1; }));
  run(&isla::weather_feed);
  clock_.advance(3s);
  // Both conditions are tested together: weather that arrived only after PowerShell was released
  // would not count.
  ASSERT_TRUE(sh_->run_until([&] { return answering() == 1 && !payloads("isla:weather").empty(); }, 30s))
      << "the weather arrives while PowerShell hangs";
  EXPECT_EQ(payloads("isla:weather")[0]["kind"], "rain");
  answers({{"hang", false}});
  // Two sleepers mean that both feed threads have finished their work and are back to waiting on
  // the clock.
  ASSERT_TRUE(sh_->run_until([&] { return answering() == 0 && clock_.sleepers() == 2; }, 30s));
}

TEST_F(DeviceFeed, TheSimListsConnectedDevicesAsThePnpQueryWouldAndRefusesBadControls) {
  auto listed = [&] { return isla::poll_device_names(sim_->processes(), 5s); };
  EXPECT_TRUE(listed().empty()) << "the radio's own entries are filtered out";
  auto le = sim::apply_control(*sim_, "bluetooth_pair", Json{{"name", "MX Master"}, {"le", true}});
  ASSERT_TRUE(le.ok()) << le.error();
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ((*le)["id"].get<std::string>().rfind("BTHLE\\DEV_", 0), 0u);
  pair("Keys");
  EXPECT_EQ(listed(), (std::vector<std::string>{"MX Master", "Keys"}));
  ASSERT_TRUE(sim::apply_control(*sim_, "bluetooth_remove", Json{{"id", (*le)["id"]}}).ok());
  EXPECT_EQ(listed(), std::vector<std::string>{"Keys"});

  const std::pair<const char*, Json> bad[] = {
      {"bluetooth_pair", {{"name", ""}}},          {"bluetooth_pair", {{"name", std::string(249, 'a')}}},
      {"bluetooth_connect", {{"id", "BTHENUM\\DEV_0"}}}, {"bluetooth_remove", Json::object()},
      {"bluetooth_answers", {{"fault", "boom"}}},  {"bluetooth_answers", {{"delayMs", -1}}},
      {"bluetooth_answers", {{"hang", "yes"}}}};
  for (const auto& [op, args] : bad) EXPECT_FALSE(sim::apply_control(*sim_, op, args).ok()) << op << " " << args.dump();
  // The refused controls must leave the answer settings at their defaults, with no part of a bad
  // request applied.
  EXPECT_EQ(sim_->snapshot()["bluetooth"]["answers"], (Json{{"delayMs", 0}, {"hang", false}, {"fault", "none"}, {"waiting", 0}}));
}

TEST_F(DeviceFeed, TestDevicesComeInTurnAndTheTwelfthIsTheFirstAgain) {
  for (int i = 0; i < 12; ++i) ASSERT_EQ(call("main", "notch_test_device").value(), Json(nullptr));
  const auto sent = payloads("isla:device");
  // The list has eleven entries, so index 10 is the last and index 11 wraps round to the first.
  ASSERT_EQ(sent.size(), 12u);
  EXPECT_EQ(sent[0].dump(), R"({"name":"AirPods Pro","kind":"headphones","battery":82,"detail":"L 82 % · R 85 % · Case 100 %"})");
  EXPECT_EQ(sent[10]["name"], "Magic Mouse");
  EXPECT_EQ(sent[11], sent[0]);
  EXPECT_TRUE(shared().hold_until.has_value());
}

}  // namespace
