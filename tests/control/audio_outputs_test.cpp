// The sound outputs list and the default change on the sim's Core Audio.
#include <gtest/gtest.h>

#include "control/audio_outputs.h"
#include "control/device_calls.h"
#include "control_fixture.h"
#include "platform/sim/sim_audio.h"

namespace control_test {
namespace {
using namespace std::chrono_literals;

// Gives each test a sim whose only active output is "{a}", named "Altavoces", so the expected
// lists can be written out in full.
class AudioOutputsTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    // Start from one output of our own.
    for (const auto& ep : audio().active_endpoints()) ASSERT_TRUE(audio().remove_endpoint(ep.id).ok());
    ASSERT_TRUE(audio().add_endpoint("Altavoces", std::string("{a}")).ok());
  }
  void TearDown() override {
    // Lifted here as well as in the test, so a test that stops early does not leave the call
    // hanging while the base class tears down.
    control("device_hang", {{"call", "audio_endpoints"}, {"hang", false}});
    ControlTest::TearDown();
  }
  sim::SimAudio& audio() { return sim->sound(); }
  base::Result<Json> list() { return control::control_audio_list(*sh, *sim); }
  base::Status make_default(const std::string& id) { return control::control_audio_default(*sh, *sim, id); }
  // One id per role, with console first and multimedia second.
  std::vector<Json> defaults() { return audio().snapshot()["defaults"].get<std::vector<Json>>(); }
};

TEST_F(AudioOutputsTest, ListsTheActiveOutputsInOrderWithTheDefaultMarked) {
  ASSERT_TRUE(audio().add_endpoint("Auriculares", std::string("{b}")).ok());
  ASSERT_TRUE(audio().add_endpoint("Altavoces", std::string("{c}")).ok());
  ASSERT_TRUE(audio().add_endpoint("HDMI", std::string("{d}")).ok());
  // Makes "{d}" inactive, which is why the expected list lacks it. The two outputs that share a
  // name both stay, because their ids differ.
  ASSERT_TRUE(audio().change_endpoint("{d}", false, std::nullopt, std::nullopt).ok());
  // Only role 0 is given "{b}" here, and the mark in the list follows that role.
  ASSERT_TRUE(audio().set_default("{b}", 0).ok());
  auto r = list();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(base::to_json(*r),
            R"([{"default":false,"id":"{a}","name":"Altavoces"},{"default":true,"id":"{b}","name":"Auriculares"},)"
            R"({"default":false,"id":"{c}","name":"Altavoces"}])");
}

TEST_F(AudioOutputsTest, ShapesOfTheListWhenPartsFail) {
  struct Case {
    const char* fail;
    const char* list;
  };
  // A failure around the default only loses the mark, a failed item drops that entry, and a failed
  // name leaves an empty string. The default's id is read before the ids of the items, so the one
  // "audio_id" failure hits it.
  const Case cases[] = {
      {"audio_default_endpoint", R"([{"default":false,"id":"{a}","name":"Altavoces"}])"},
      {"audio_id", R"([{"default":false,"id":"{a}","name":"Altavoces"}])"},  // the default's id
      {"audio_item", "[]"},
      {"audio_name", R"([{"default":true,"id":"{a}","name":""}])"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sim->fail_next(c.fail).ok());
    auto r = list();
    ASSERT_TRUE(r.ok()) << c.fail << ": " << r.error();
    EXPECT_EQ(base::to_json(*r), c.list) << c.fail;
  }
  // Without the enumerator or the collection there is nothing to list, so these two fail the whole
  // call. Having no outputs at all is no error and gives an empty list.
  for (const char* fail : {"audio_enumerator", "audio_endpoints"}) {
    ASSERT_TRUE(sim->fail_next(fail).ok());
    EXPECT_EQ(list().error(), "Unspecified error") << fail;
  }
  ASSERT_TRUE(audio().remove_endpoint("{a}").ok());
  EXPECT_EQ(base::to_json(*list()), "[]");
}

TEST_F(AudioOutputsTest, TheDefaultChangesForAllThreeRoles) {
  ASSERT_TRUE(audio().add_endpoint("Auriculares", std::string("{b}")).ok());
  ASSERT_TRUE(make_default("{b}").ok());
  EXPECT_EQ(defaults(), (std::vector<Json>{"{b}", "{b}", "{b}"}));
  ASSERT_TRUE(make_default("{b}").ok()) << "the current default again";
  // An unknown id is refused before any role changes, as the next check shows.
  EXPECT_EQ(make_default("{nothing}").error(), "Element not found.");
  EXPECT_EQ(defaults(), (std::vector<Json>{"{b}", "{b}", "{b}"}));
  // A failure on the multimedia role leaves the console role changed only.
  ASSERT_TRUE(sim->fail_next("audio_set_default_role").ok());
  EXPECT_EQ(make_default("{a}").error(), "Unspecified error");
  // The roles are set one after another with no rollback, so a caller that gets an error may find
  // the default partly moved.
  EXPECT_EQ(defaults(), (std::vector<Json>{"{a}", "{b}", "{b}"}));
  ASSERT_TRUE(sim->fail_next("audio_policy_config").ok());
  EXPECT_EQ(make_default("{b}").error(), "Unspecified error");
}

TEST_F(AudioOutputsTest, AHungListAnswersInTime) {
  // Short limits keep the wait for the hung call brief.
  control::device_calls(*sh)->set_limits({100ms, 100ms});
  control("device_hang", {{"call", "audio_endpoints"}, {"hang", true}});
  EXPECT_EQ(list().error(), "The device didn't answer in time");
  control("device_hang", {{"call", "audio_endpoints"}, {"hang", false}});
  // The timed-out call is still under way after list() has answered. Waiting for the count to
  // reach 0 lets the last list() start with no stuck call behind it.
  EXPECT_TRUE(sh->run_until([&] { return control::device_calls(*sh)->under_way() == 0; }));
  EXPECT_TRUE(list().ok());
}

}  // namespace
}  // namespace control_test
