// Wi-Fi: the name of the connection that carries the internet.
#include "control/wifi_name.h"
#include "net_fixture.h"

namespace {
using base::Json;
using namespace control_test;

class WifiNameTest : public NetTest {};

TEST_F(WifiNameTest, IsTheWlanProfileOfTheInternetConnection) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Json>> steps;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"no connection", {}, std::nullopt},
      {"joined", {{"wifi_join", {{"profile", "Casa Ñu 5G"}}}}, "Casa Ñu 5G"},
      {"left again", {{"wifi_join", {{"profile", "Home"}}}, {"wifi_leave", Json::object()}}, std::nullopt},
      {"a cable carries the internet", {{"wifi_join", {{"profile", "Home"}}}, {"wifi_ethernet", {{"on", true}}}}, std::nullopt},
      {"the Wi-Fi radio is off", {{"wifi_join", {{"profile", "Home"}}}, {"radio_switch", {{"kind", "wifi"}, {"on", false}}}},
       std::nullopt},
      {"the profile cannot be had",
       {{"wifi_join", {{"profile", "Home"}}}, {"wifi_fault", {{"call", "internet_profile"}, {"kind", "fail"}, {"count", 1}}}},
       std::nullopt},
      {"its kind cannot be read",
       {{"wifi_join", {{"profile", "Home"}}}, {"wifi_fault", {{"call", "is_wlan"}, {"kind", "fail"}, {"count", 1}}}},
       std::nullopt},
      {"its name cannot be read",
       {{"wifi_join", {{"profile", "Home"}}}, {"wifi_fault", {{"call", "profile_name"}, {"kind", "fail"}, {"count", 1}}}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SetUp();
    for (const auto& [op, args] : c.steps) control(op, args);
    EXPECT_EQ(control::wifi_name_thread(sim_->network_information()), c.expected) << c.name;
  }
}

// A connection profile with a fixed name, as Windows could hand one out.
class NamedProfile final : public platform::ConnectionProfile, public platform::NetworkInformation {
 public:
  explicit NamedProfile(std::u16string name) : name_(std::move(name)) {}
  base::Result<bool> is_wlan() override { return true; }
  base::Result<std::u16string> profile_name() override { return name_; }
  base::Result<std::unique_ptr<platform::ConnectionProfile>> internet_connection_profile() override {
    return std::unique_ptr<platform::ConnectionProfile>(std::make_unique<NamedProfile>(name_));
  }

 private:
  std::u16string name_;
};

TEST(WifiName, AnEmptyNameIsNoneAndBrokenUtf16IsReplaced) {
  NamedProfile empty(u"");
  EXPECT_EQ(control::wifi_name_thread(empty), std::nullopt);
  NamedProfile broken(std::u16string(u"Caf") + char16_t(0xD800) + u"é");
  EXPECT_EQ(control::wifi_name_thread(broken), "Caf\xEF\xBF\xBD\xC3\xA9");
}

}  // namespace
