// control_state and control_set on the sim: the reply's exact text, the volume, mute and
// brightness changes with their failures, and calls that never answer.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>

#include "control/brightness.h"
#include "control/control_state.h"
#include "control/device_calls.h"
#include "control_fixture.h"
#include "platform/sim/sim_audio.h"
#include "platform/sim/sim_brightness.h"

namespace control_test {
namespace {
using namespace std::chrono_literals;
using control::ControlState;

// Checks the device snapshot and the changes made to it, starting with the pure text and rounding
// functions and going on to the sim. The tests put the sim into a condition through control
// operations or one-shot failures, then act through state() and set() and compare the reply with
// the sim's own record. Those two share the calls object, which runs device work on worker threads
// under time limits. A hung call therefore outlives the request that started it, and has to be
// released before the shell is destroyed.
TEST(ControlStateJson, ExactText) {
  struct Case {
    ControlState state;
    const char* text;
  };
  // The comparison is on text, so key order and number format count as well as values. 0.37f has
  // to print as 0.37 and not as the longer digits it gets when widened to a double, and whole
  // volumes keep their ".0". NaN and infinity have no JSON form and become null, the same as a
  // volume that was not read.
  const Case cases[] = {
      {{}, R"({"volume":null,"muted":false,"wifi":null,"wifiName":null,"bluetooth":null,"brightness":null,"battery":null})"},
      {{0.5f, false, false, std::nullopt, true, 80u, std::pair{true, 87}},
       R"({"volume":0.5,"muted":false,"wifi":false,"wifiName":null,"bluetooth":true,"brightness":80,"battery":[true,87]})"},
      {{0.37f, true, true, "Caf\xC3\xA9 \"5G\"", std::nullopt, std::nullopt, std::pair{false, 5}},
       R"({"volume":0.37,"muted":true,"wifi":true,"wifiName":"Café \"5G\"","bluetooth":null,"brightness":null,"battery":[false,5]})"},
      {{1.0f}, R"({"volume":1.0,"muted":false,"wifi":null,"wifiName":null,"bluetooth":null,"brightness":null,"battery":null})"},
      {{0.0f}, R"({"volume":0.0,"muted":false,"wifi":null,"wifiName":null,"bluetooth":null,"brightness":null,"battery":null})"},
      {{0.3f}, R"({"volume":0.3,"muted":false,"wifi":null,"wifiName":null,"bluetooth":null,"brightness":null,"battery":null})"},
      {{std::numeric_limits<float>::quiet_NaN()},
       R"({"volume":null,"muted":false,"wifi":null,"wifiName":null,"bluetooth":null,"brightness":null,"battery":null})"},
      {{std::numeric_limits<float>::infinity()},
       R"({"volume":null,"muted":false,"wifi":null,"wifiName":null,"bluetooth":null,"brightness":null,"battery":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::to_json(control::control_state_json(c.state)), c.text);
}

TEST(BrightnessText, FirstLineAsAnUnsigned32BitNumber) {
  struct Case {
    const char* output;
    std::optional<std::uint32_t> level;
  };
  // Blanks around the number are dropped, but a blank inside it ("1 2") is an error. What follows
  // the first line is ignored, so "73\r\n80" gives 73, while "\n73" gives nothing because its
  // first line is empty. 4294967295 is the largest 32-bit value; one more is refused and does not
  // wrap to 0.
  const Case cases[] = {
      {" 73 \r\n", 73u}, {"73\r\n80", 73u}, {"+5", 5u}, {"0", 0u}, {"4294967295", 4294967295u},
      {"4294967296", std::nullopt}, {"-5", std::nullopt}, {"12a", std::nullopt}, {"", std::nullopt},
      {"+", std::nullopt}, {"\n73", std::nullopt}, {"1 2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(control::parse_brightness(c.output), c.level) << c.output;
}

TEST(BrightnessLevel, RoundedAndClamped) {
  // Halves round up, so 49.5 gives 50 and 49.49 gives 49. The range has to be limited before the
  // conversion to an integer: 1e300 does not fit in 32 bits, and converting such a double is
  // undefined in C++. NaN compares false with every bound, so it needs its own answer, 0.
  const std::pair<double, std::uint32_t> cases[] = {{49.5, 50}, {49.49, 49}, {150, 100}, {-3, 0}, {-0.5, 0},
                                                    {100.4, 100}, {std::nan(""), 0}, {1e300, 100}};
  for (const auto& [value, level] : cases) EXPECT_EQ(control::brightness_level(value), level) << value;
}

class ControlStateTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The base has to run first, since it makes the shell this is looked up from. It is the same
    // object that state() and set() work through, so limits a test sets here apply to them.
    calls = control::device_calls(*sh);
  }
  // Each test of this class ends here, including those that hung nothing, so releasing a call that
  // was not hung must succeed too.
  void TearDown() override {
    // Hung calls are let go before the shell, which joins their threads, goes away.
    for (const char* call : {"audio_volume", "audio_set_volume", "audio_enumerator"})
      control("device_hang", {{"call", call}, {"hang", false}});
    control("device_hang", {{"call", "brightness"}, {"hang", false}});
    ControlTest::TearDown();
  }

  // Brightness is off by default because reading it starts a PowerShell process.
  ControlState state(bool brightness = false) { return control::read_control_state(*sh, *sim, brightness); }
  base::Status set(std::string_view what, double value) { return control::control_set(*sh, *sim, what, value); }
  // Needs at least one active endpoint, as front() on an empty list is undefined. It returns a
  // copy, so call it again after a change to see the new values.
  sim::SimAudio::Endpoint speakers() { return sim->sound().active_endpoints().front(); }
  // Counts over the whole journal, so the result is a running total for the test and not the runs
  // since the last call.
  std::size_t powershell_runs() {
    std::size_t n = 0;
    for (const auto& r : sim->journal())
      if (r.op == "run" && r.args["argv"][0] == "powershell") ++n;
    return n;
  }

  std::shared_ptr<control::DeviceCalls> calls;
};

TEST_F(ControlStateTest, ReadsTheDefaultOutputTheBatteryAndTheBrightnessOnlyWhenAsked) {
  control("power", {{"battery", true}, {"charger", false}, {"percent", 64}});
  ControlState s = state();
  EXPECT_EQ(s.volume, 0.5f);
  EXPECT_FALSE(s.muted);
  EXPECT_EQ(s.brightness, std::nullopt);
  // The pair holds the charger flag first and the percentage second: charger off at 64 percent
  // gives {false, 64}.
  EXPECT_EQ(s.battery, (std::pair{false, 64}));
  EXPECT_EQ(powershell_runs(), 0u);
  EXPECT_EQ(state(true).brightness, 80u);
  EXPECT_EQ(powershell_runs(), 1u);
  // An unknown charge, and no battery.
  control("power", {{"percent", nullptr}});
  EXPECT_EQ(state().battery, std::nullopt);
  control("power", {{"battery", false}});
  EXPECT_EQ(state().battery, std::nullopt);
}

TEST_F(ControlStateTest, TheRadiosAndTheWifiName) {
  ControlState s = state();  // the sim starts joined to its home network
  EXPECT_EQ(s.wifi, true);
  EXPECT_EQ(s.wifi_name, "Home 5G");
  EXPECT_EQ(s.bluetooth, true);
  // Switches arrive as numbers too: 0.4 turns the radio off and 1 turns it on.
  ASSERT_TRUE(set("wifi", 0.4).ok());
  s = state();
  EXPECT_EQ(s.wifi, false);
  EXPECT_EQ(s.wifi_name, std::nullopt) << "no name while the radio is off";
  ASSERT_TRUE(set("wifi", 1).ok());
  control("wifi_leave", Json::object());
  s = state();
  EXPECT_EQ(s.wifi, true);
  EXPECT_EQ(s.wifi_name, std::nullopt) << "on, but not joined";
  // This replaces the whole radio list, so Bluetooth is now absent. That reads as no value, which
  // differs from false for a radio that is present but off.
  control("radios", {{"radios", Json::array({{{"kind", "wifi"}, {"on", true}}})}});
  s = state();
  EXPECT_EQ(s.bluetooth, std::nullopt);
  EXPECT_EQ(set("bluetooth", 1).error(), "This computer doesn't have that connection");
  control("radios", {{"radios", Json::array()}});
  s = state();
  EXPECT_EQ(s.wifi, std::nullopt);
  EXPECT_EQ(s.wifi_name, std::nullopt);
}

TEST_F(ControlStateTest, WithoutASoundDeviceTheVolumeIsNullAndChangesFail) {
  // With every active endpoint removed there is no default output left. The volume then has no
  // value, while muted, a plain bool, falls back to false.
  for (const auto& ep : sim->sound().active_endpoints()) ASSERT_TRUE(sim->sound().remove_endpoint(ep.id).ok());
  const ControlState s = state();
  EXPECT_EQ(s.volume, std::nullopt);
  EXPECT_FALSE(s.muted);
  EXPECT_EQ(set("volume", 0.5).error(), "No audio output");
  // The message is chosen when the call fails, so a language switch between two calls shows in the
  // second one.
  state::set_ui_lang(state::UiLang::kSpanish);
  EXPECT_EQ(set("mute", 1).error(), "Sin salida de audio");
}

TEST_F(ControlStateTest, VolumeAndMuteChanges) {
  struct Case {
    const char* what;
    double value;
    bool muted_before;
    float volume;
    bool muted;
  };
  // Each case starts at volume 0.5. Out-of-range volumes are limited first: 1.7 becomes 1.0, which
  // then clears the mute, and -0.2 becomes 0. The 0.3 case clears the mute although it is lower
  // than the starting volume. Mute changes leave the volume at 0.5.
  const Case cases[] = {
      {"volume", 0.3, true, 0.3f, false},   // raising unmutes
      {"volume", 0, true, 0.0f, true},      // 0 keeps the mute
      {"volume", 1.7, true, 1.0f, false},
      {"volume", -0.2, false, 0.0f, false},
      {"mute", 0.5, true, 0.5f, false},  // only above 0.5 mutes
      {"mute", 0.51, false, 0.5f, true},
  };
  for (const auto& c : cases) {
    const auto id = speakers().id;
    // Volume and mute are put back before each case, so no case depends on the one before it.
    ASSERT_TRUE(sim->sound().change_endpoint(id, std::nullopt, 0.5f, c.muted_before).ok());
    ASSERT_TRUE(set(c.what, c.value).ok()) << c.what << " " << c.value;
    EXPECT_EQ(speakers().volume, c.volume) << c.what << " " << c.value;
    EXPECT_EQ(speakers().muted, c.muted) << c.what << " " << c.value;
  }
  // Names are matched with their case, so "Volume" is as unknown as the empty name.
  EXPECT_EQ(set("Volume", 1).error(), "unknown");
  state::set_ui_lang(state::UiLang::kFrench);
  EXPECT_EQ(set("", 1).error(), "inconnu");
}

TEST_F(ControlStateTest, AFailedChangeIsReported) {
  struct Case {
    const char* fail;
    const char* what;
    double value;
  };
  const Case cases[] = {
      {"audio_set_volume", "volume", 0.4},
      {"audio_set_mute", "mute", 1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sim->sound().change_endpoint(speakers().id, std::nullopt, std::nullopt, true).ok());
    // Armed after the endpoint has been prepared, so the failure is there for the call that set()
    // makes.
    ASSERT_TRUE(sim->fail_next(c.fail).ok());
    EXPECT_EQ(set(c.what, c.value).error(), "Unspecified error (0x80004005)") << c.fail << " " << c.what;
  }
  ASSERT_TRUE(sim->fail_next("audio_activate").ok());
  // When the device cannot be activated, the user gets the same message as with no device at all,
  // not the system's error text.
  EXPECT_EQ(set("volume", 0.4).error(), "No audio output");
}

TEST_F(ControlStateTest, AVolumeChangeWhoseUnmuteFailsStillSucceeds) {
  ASSERT_TRUE(sim->sound().change_endpoint(speakers().id, std::nullopt, 0.5f, true).ok());
  ASSERT_TRUE(sim->fail_next("audio_set_mute").ok());
  // The volume is written and the unmute is an extra step after it. Once the requested volume has
  // landed, a failed unmute does not turn the reply into an error.
  const auto s = set("volume", 0.4);
  EXPECT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(speakers().volume, 0.4f);
  EXPECT_TRUE(speakers().muted) << "the unmute was tried and failed";
}

TEST_F(ControlStateTest, BrightnessIsSetOnlyWhenTheDisplayTakesIt) {
  ASSERT_TRUE(set("brightness", 49.5).ok());
  EXPECT_EQ(sim->brightness().levels(), (std::vector<int>{50}));
  ASSERT_TRUE(set("brightness", 150).ok());
  EXPECT_EQ(sim->brightness().levels(), (std::vector<int>{100}));
  ASSERT_TRUE(set("brightness", -3).ok());
  EXPECT_EQ(sim->brightness().levels(), (std::vector<int>{0}));

  // One message covers each way a change can fail here: a WMI error, PowerShell not starting, or a
  // display that offers no levels. The caller cannot tell them apart.
  const std::string no_change = "This display doesn't allow changing brightness from Windows";
  ASSERT_TRUE(sim->fail_next("brightness").ok());
  EXPECT_EQ(set("brightness", 60).error(), no_change) << "a WMI failure";
  // Still 0 from the change to -3 above, so the failed attempt to set 60 left the level alone.
  EXPECT_EQ(sim->brightness().levels(), (std::vector<int>{0}));
  ASSERT_TRUE(sim->fail_next("run").ok());
  EXPECT_EQ(set("brightness", 60).error(), no_change) << "PowerShell did not start";
  control("brightness", {{"levels", Json::array()}});
  EXPECT_EQ(set("brightness", 60).error(), no_change) << "an external monitor";
  EXPECT_EQ(state(true).brightness, std::nullopt);
  // With two displays reporting, the first level is the answer, in line with the first-line rule
  // of parse_brightness.
  control("brightness", {{"levels", {73, 40}}});
  EXPECT_EQ(state(true).brightness, 73u);
}

TEST_F(ControlStateTest, AHungDeviceLeavesItsPartAtTheDefault) {
  // Short limits keep the hung calls below from holding up the test run.
  calls->set_limits({100ms, 200ms});
  control("power", {{"battery", true}, {"charger", true}, {"percent", 90}});
  control("device_hang", {{"call", "audio_volume"}, {"hang", true}});
  control("device_hang", {{"call", "brightness"}, {"hang", true}});
  const ControlState s = state(true);
  EXPECT_EQ(s.volume, std::nullopt);
  EXPECT_EQ(s.brightness, std::nullopt);
  // The rest is still read.
  EXPECT_EQ(s.battery, (std::pair{true, 90}));
  EXPECT_EQ(s.wifi, true);
  EXPECT_EQ(s.wifi_name, "Home 5G");
  EXPECT_EQ(s.bluetooth, true);
  // The PowerShell run ends at its limit; the hung sound read's thread is kept, and a later
  // snapshot waits on it rather than start another.
  EXPECT_TRUE(sh->run_until([&] { return calls->under_way() == 1; }));
  // Were a second read started here, the count of calls under way would rise to 2 in the next
  // check.
  EXPECT_EQ(state().volume, std::nullopt);
  EXPECT_TRUE(sh->run_until([&] { return calls->under_way() == 1; }));

  control("device_hang", {{"call", "audio_set_volume"}, {"hang", true}});
  // Running out of time does not cancel the change. It stays pending behind the hang and takes
  // effect once released, which is why the volume ends at 0.7 although the caller was told of a
  // failure.
  EXPECT_EQ(set("volume", 0.7).error(), "The device didn't answer in time");
  EXPECT_EQ(set("brightness", 30).error(), "This display doesn't allow changing brightness from Windows");

  // Let go, the threads end and are joined; the next reading is whole again.
  control("device_hang", {{"call", "audio_volume"}, {"hang", false}});
  control("device_hang", {{"call", "audio_set_volume"}, {"hang", false}});
  control("device_hang", {{"call", "brightness"}, {"hang", false}});
  // The late change is applied on a worker thread, so the test waits for the count to reach 0
  // before it looks at the volume.
  EXPECT_TRUE(sh->run_until([&] { return calls->under_way() == 0; }));
  EXPECT_EQ(speakers().volume, 0.7f) << "the late change still lands";
  EXPECT_EQ(state(true).volume, 0.7f);
}

TEST_F(ControlStateTest, TheRadiosAreReadWhileTheSoundDeviceHangs) {
  // The limits are far longer than the check should take. With short ones the sound read could
  // give up first, and the radios would then be read even if the two ran one after the other.
  calls->set_limits({30s, 30s});
  control("device_hang", {{"call", "audio_volume"}, {"hang", true}});
  // The radio read asks for access first; the fault on that call is used up once it does.
  control("radio_fault", {{"call", "request_access"}, {"kind", "fail"}, {"count", 1}});
  // state() blocks until the sound device answers, so it runs on another thread while this one
  // watches the radios and then lifts the hang.
  auto reading = std::async(std::launch::async, [&] { return state(); });
  EXPECT_TRUE(sh->run_until([&] { return sim->snapshot()["radios"]["faults"].empty(); }))
      << "the radios were not read while the sound device hung";
  // This has to come before reading.get(), which would otherwise wait until the sound read reached
  // its 30 s limit.
  control("device_hang", {{"call", "audio_volume"}, {"hang", false}});
  const ControlState s = reading.get();
  EXPECT_EQ(s.volume, 0.5f);
  EXPECT_EQ(s.wifi, true);
  EXPECT_EQ(s.bluetooth, true);
}

TEST_F(ControlStateTest, StoppingWaitsForTheRunningCallsAndStartsNoMore) {
  control("device_hang", {{"call", "audio_volume"}, {"hang", true}});
  calls->set_limits({50ms, 50ms});
  EXPECT_EQ(state().volume, std::nullopt);
  // False means that the wait ran out with a call still running. The stop itself has taken effect
  // all the same, as the refused call below shows.
  EXPECT_FALSE(calls->stop(50ms)) << "the hung read is still running";
  EXPECT_EQ(calls->under_way(), 1u);
  EXPECT_EQ(control::device_answer(calls->run<base::Status>(control::Device::kSound, [] { return base::Status{}; })).error(),
            "error")
      << "no call starts once stopped";
  control("device_hang", {{"call", "audio_volume"}, {"hang", false}});
  // Stopping again is allowed and now succeeds, because the released read can finish within the
  // wait.
  EXPECT_TRUE(calls->stop(5s));
  EXPECT_EQ(calls->under_way(), 0u);
}

TEST_F(ControlStateTest, AThreadThatThrowsAnswersError) {
  // An exception that left a thread's function would end the whole process, so it has to be caught
  // on the worker and turned into an answer.
  auto r = calls->run<base::Status>(control::Device::kSound, []() -> base::Status { throw std::runtime_error("boom"); });
  EXPECT_EQ(control::device_answer(std::move(r)).error(), "error");
  EXPECT_EQ(calls->run<int>(control::Device::kSound, [] { return 7; }).value, 7) << "the worker goes on";
}

TEST_F(ControlStateTest, EachKindOfDeviceHasOneWorkerForAllItsCalls) {
  using control::Device;
  // How many calls of this body the thread it runs on has served.
  auto served = [&](Device d) { return calls->run<int>(d, [] { thread_local int n = 0; return ++n; }).value; };
  // The counter is thread-local and shared by all calls of this one body. Three answers of 1
  // therefore mean three different threads; if two devices shared a worker, the second would
  // answer 2.
  for (const auto d : {Device::kSound, Device::kRadios, Device::kNetwork}) EXPECT_EQ(served(d), 1) << "a worker of its own";
  // These snapshots give the workers other work, which does not touch the counter.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(state().wifi_name, "Home 5G");
  for (const auto d : {Device::kSound, Device::kRadios, Device::kNetwork})
    EXPECT_EQ(served(d), 2) << "the same worker again, no thread started per call";
}

}  // namespace
}  // namespace control_test
