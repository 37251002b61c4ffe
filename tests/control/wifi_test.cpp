// Wi-Fi: the name of the connection that carries the internet, the networks in range, joining
// one (the profile written for it, and kept only when the network took it, and why it did not)
// and leaving.
#include "control/wifi_connect.h"
#include "control/wifi_failure.h"
#include "control/wifi_list.h"
#include "control/wifi_name.h"
#include "control/wifi_profile.h"
#include "net_fixture.h"
#include "test_support/capture_cerr.h"

namespace {
using base::Json;
using namespace control_test;

// The fixture's sim answers the control steps, so each case below can set up a connection and then
// ask for its name without a real adapter.
class WifiNameTest : public NetTest {};

TEST_F(WifiNameTest, IsTheWlanProfileOfTheInternetConnection) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Json>> steps;
    // Empty means there is no Wi-Fi name to show. No connection, a cable and a failed read all
    // give the same answer, so a caller cannot tell them apart by it.
    std::optional<std::string> expected;
  };
  const Json leave = Json::object();
  // The joined network has the SSID "Cafe Corner" but a profile called "Café Ñu", and the second
  // is expected. That pins the result to the profile's name, which can differ from the SSID.
  const Case cases[] = {
      {"the network the sim starts on", {}, "Home 5G"},
      {"no connection", {{"wifi_leave", leave}}, std::nullopt},
      {"another network joined",
       {{"wifi_profile", {{"ssid", "Cafe Corner"}, {"name", "Café Ñu"}, {"authentication", "open"}}},
        {"wifi_join", {{"name", "Café Ñu"}}}},
       "Café Ñu"},
      {"a cable carries the internet", {{"wifi_ethernet", {{"on", true}}}}, std::nullopt},
      {"the Wi-Fi radio is off", {{"radio_switch", {{"kind", "wifi"}, {"on", false}}}}, std::nullopt},
      {"the profile cannot be had", {{"wifi_fault", {{"call", "internet_profile"}, {"kind", "fail"}}}}, std::nullopt},
      {"its kind cannot be read", {{"wifi_fault", {{"call", "is_wlan"}, {"kind", "fail"}}}}, std::nullopt},
      {"its name cannot be read", {{"wifi_fault", {{"call", "profile_name"}, {"kind", "fail"}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Called again by hand for each row, on top of gtest's own call before the test, so that a
    // radio switched off or a fault set by one row does not decide the next one's result.
    SetUp();
    for (const auto& [op, args] : c.steps) control(op, args);
    EXPECT_EQ(control::wifi_name_thread(sim_->network_information()), c.expected) << c.name;
  }
}

// A connection profile with a fixed name, as Windows could hand one out.
class NamedProfile final : public platform::ConnectionProfile, public platform::NetworkInformation {
 public:
  // One object plays both parts, the network information and the connection it reports, so a test
  // needs just a name to drive wifi_name_thread.
  explicit NamedProfile(std::u16string name) : name_(std::move(name)) {}
  base::Result<bool> is_wlan() override { return true; }
  base::Result<std::u16string> profile_name() override { return name_; }
  // The unique_ptr hands ownership to the caller, so it gets a new object with the same name.
  // Returning this object instead would have a stack variable deleted.
  base::Result<std::unique_ptr<platform::ConnectionProfile>> internet_connection_profile() override {
    return std::unique_ptr<platform::ConnectionProfile>(std::make_unique<NamedProfile>(name_));
  }

 private:
  std::u16string name_;
};

// An empty profile name counts as no name, so callers get nullopt and never a blank string to
// show.
TEST(WifiName, AnEmptyNameIsNoneAndBrokenUtf16IsReplaced) {
  NamedProfile empty(u"");
  EXPECT_EQ(control::wifi_name_thread(empty), std::nullopt);
  NamedProfile broken(std::u16string(u"Caf") + char16_t(0xD800) + u"é");
  EXPECT_EQ(control::wifi_name_thread(broken), "Caf\xEF\xBF\xBD\xC3\xA9");
}

// The order matters because the other four replacements bring in ampersands of their own. With the
// ampersand done last, "<" would become "&lt;" and then "&amp;lt;".
TEST(XmlEscape, ReplacesTheFiveCharactersAmpersandFirst) {
  EXPECT_EQ(control::xml_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
  // Text that already looks like an entity is escaped again, so that an XML parser gives back the
  // same four characters and not a "<".
  EXPECT_EQ(control::xml_escape("&lt;"), "&amp;lt;");
  EXPECT_EQ(control::xml_escape("plain"), "plain");
}

// For an open network the auth number is not looked at: 1, 7 and 11 all give "open". For a secured
// one 4, 7 and 9 are accepted and the other values in the table are refused, among them 0 and a
// large negative number.
TEST(ProfileSecurity, PassphraseNetworksOnlyAndOpenOnes) {
  struct Case {
    bool secure;
    std::int32_t auth;
    const char* authentication;  // nullptr: refused
  };
  const Case cases[] = {
      {false, 1, "open"},     {false, 7, "open"},       {false, 11, "open"},     {true, 4, "WPAPSK"},
      {true, 7, "WPA2PSK"},   {true, 9, "WPA3SAE"},     {true, 1, nullptr},      {true, 2, nullptr},
      {true, 3, nullptr},     {true, 6, nullptr},       {true, 8, nullptr},      {true, 10, nullptr},
      {true, 11, nullptr},    {true, 0, nullptr},       {true, -2147483647, nullptr},
  };
  for (const auto& c : cases) {
    const auto s = control::profile_security(c.secure, c.auth);
    // A refusal is an empty result, so the row ends here; the checks further down read through it.
    if (!c.authentication) {
      EXPECT_FALSE(s) << c.auth;
      continue;
    }
    // Has to be an ASSERT: going on with an empty result would dereference nothing in the next
    // lines.
    ASSERT_TRUE(s) << c.auth;
    EXPECT_EQ(s->authentication, c.authentication) << c.auth;
    // Encryption and shared key follow from whether the network is secured, not from which auth it
    // has: all three accepted kinds use AES with a key, and open ones have neither.
    EXPECT_EQ(s->encryption, c.secure ? "AES" : "none") << c.auth;
    EXPECT_EQ(s->shared_key, c.secure) << c.auth;
  }
}

// The whole document is compared as text, so a changed element order or an added space fails here.
TEST(WlanProfileXml, IsOneLineWithTheSsidInHexAndTheTextsEscaped) {
  const auto wpa2 = *control::profile_security(true, 7);
  // The hex is made of the SSID's raw bytes, before escaping: A is 41, & is 26, B is 42, the space
  // 20, < is 3C, x is 78 and > is 3E. The names and the password are escaped, as they stand in the
  // XML as text.
  EXPECT_EQ(control::wlan_profile_xml("A&B <x>", "A&B <x>", wpa2, "p&<'\"w"),
            "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
            "<name>A&amp;B &lt;x&gt;</name><SSIDConfig><SSID><hex>412642203C783E</hex><name>A&amp;B &lt;x&gt;</name>"
            "</SSID></SSIDConfig><connectionType>ESS</connectionType><connectionMode>auto</connectionMode><MSM><security>"
            "<authEncryption><authentication>WPA2PSK</authentication><encryption>AES</encryption><useOneX>false</useOneX>"
            "</authEncryption><sharedKey><keyType>passPhrase</keyType><protected>false</protected>"
            "<keyMaterial>p&amp;&lt;&apos;&quot;w</keyMaterial></sharedKey></security></MSM></WLANProfile>");
  // An open network gets no sharedKey element at all, and a password passed along with it must not
  // turn up anywhere in the profile.
  const std::string open = control::wlan_profile_xml("Cafe", "Cafe", *control::profile_security(false, 1), "ignored");
  EXPECT_NE(open.find("<authentication>open</authentication><encryption>none</encryption>"), std::string::npos);
  EXPECT_EQ(open.find("sharedKey"), std::string::npos);
  EXPECT_EQ(open.find("ignored"), std::string::npos);
  // The length decides the key type: 64 hexadecimal digits are written as networkKey, where the 7
  // characters used above went in as passPhrase.
  const std::string hex = control::wlan_profile_xml("H", "H", wpa2, std::string(64, 'F'));
  EXPECT_NE(hex.find("<keyType>networkKey</keyType>"), std::string::npos) << "64 hex digits are a key, not a passphrase";
}

TEST(ProfileNameFor, ReplacesWhatXmlCannotCarry) {
  EXPECT_EQ(control::profile_name_for("Home 5G"), "Home 5G");
  // The literal is split after \x01 because the b would otherwise be read as one more hex digit.
  // Five characters go in, and the control character and the tab each become U+FFFD. The tab is
  // replaced too, although XML 1.0 itself allows it.
  EXPECT_EQ(control::profile_name_for(std::string("a\x01" "b\tc", 5)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
  // EF BF BE is U+FFFE, which is valid UTF-8 but not a character XML 1.0 accepts, so checking the
  // encoding alone would let it through.
  EXPECT_EQ(control::profile_name_for("x\xEF\xBF\xBEy"), "x\xEF\xBF\xBDy");
  // A name that already holds U+FFFD, as a decoded SSID may, passes unchanged.
  EXPECT_EQ(control::profile_name_for("Caf\xEF\xBF\xBD"), "Caf\xEF\xBF\xBD");
}

// Builds one entry as the WLAN list would hold it. At most 32 bytes of the SSID are copied while
// ssid_length keeps the full size. The profile name is copied without a limit, so it has to be
// shorter than its field for a NUL to remain after it.
platform::WlanAvailableNetwork entry(std::string_view ssid, std::uint32_t signal, std::uint32_t flags = 0, std::u16string profile = u"",
                                     bool secure = true, std::int32_t auth = 7) {
  platform::WlanAvailableNetwork e;
  e.ssid_length = static_cast<std::uint32_t>(ssid.size());
  std::copy_n(ssid.begin(), std::min<std::size_t>(ssid.size(), 32), e.ssid.begin());
  std::copy(profile.begin(), profile.end(), e.profile_name.begin());
  e.signal_quality = signal;
  e.flags = flags;
  e.security_enabled = secure;
  e.default_auth = auth;
  return e;
}

TEST(MergeNetworks, OneNetworkPerSsidInTheListOrder) {
  constexpr auto kConn = platform::kWlanNetworkConnected;
  constexpr auto kKnown = platform::kWlanNetworkHasProfile;
  // The text is exactly 32 bytes, the room the field has, but the length claims 40. Merging must
  // cut the length to 32, or it would read beyond the array.
  auto long_ssid = entry("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 10);
  long_ssid.ssid_length = 40;
  // The whole name field is filled, so no NUL marks its end. The expected result is an empty
  // profile name, while "known" stays true because it comes from the flag and not from the name.
  auto no_nul = entry("Full", 12, kKnown);
  no_nul.profile_name.fill(u'x');
  struct Case {
    const char* name;
    std::vector<platform::WlanAvailableNetwork> entries;
    const char* json;
  };
  // In the first row the merged network is connected and has signal 80 from the second entry, but
  // auth 4 and "secure" from the first. In the invalid UTF-8 row, E9 and FF both decode to U+FFFD,
  // so two different SSIDs end up as one network with the higher signal, 30. In the last row c
  // leads with a signal of only 5 because it is connected, then k with 10 because it is known; b
  // stays ahead of a at 50 each, so the sort must be stable.
  const Case cases[] = {
      {"the same SSID with and without a profile",
       {entry("Home", 40, 0, u"", true, 4), entry("Home", 80, kConn | kKnown, u"Home", false, 7)},
       R"([{"auth":4,"connected":true,"known":false,"profile":"","secure":true,"signal":80,"ssid":"Home"}])"},
      {"hidden networks are left out, long SSIDs cut to 32 bytes",
       {entry("", 90), long_ssid},
       R"([{"auth":7,"connected":false,"known":false,"profile":"","secure":true,"signal":10,"ssid":"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}])"},
      {"invalid UTF-8 becomes U+FFFD and what decodes alike is one network",
       {entry("Caf\xE9", 20), entry("Caf\xFF", 30)},
       R"([{"auth":7,"connected":false,"known":false,"profile":"","secure":true,"signal":30,"ssid":"Caf)" "\xEF\xBF\xBD" R"("}])"},
      {"a profile field without NUL gives no name", {no_nul},
       R"([{"auth":7,"connected":false,"known":true,"profile":"","secure":true,"signal":12,"ssid":"Full"}])"},
      {"connected, then known, then by signal, ties in the API's order",
       {entry("b", 50), entry("a", 50), entry("k", 10, kKnown, u"k"), entry("s", 90), entry("c", 5, kConn | kKnown, u"c")},
       R"([{"auth":7,"connected":true,"known":true,"profile":"c","secure":true,"signal":5,"ssid":"c"},)"
       R"({"auth":7,"connected":false,"known":true,"profile":"k","secure":true,"signal":10,"ssid":"k"},)"
       R"({"auth":7,"connected":false,"known":false,"profile":"","secure":true,"signal":90,"ssid":"s"},)"
       R"({"auth":7,"connected":false,"known":false,"profile":"","secure":true,"signal":50,"ssid":"b"},)"
       R"({"auth":7,"connected":false,"known":false,"profile":"","secure":true,"signal":50,"ssid":"a"}])"},
  };
  // The JSON is compared as text, so the keys have to come out in the same alphabetical order as
  // well.
  for (const auto& c : cases) EXPECT_EQ(base::to_json(control::wifi_networks_json(control::merge_networks(c.entries))), c.json) << c.name;
}

class WifiCommandTest : public NetTest {
 protected:
  platform::WlanApi& api() { return sim_->wlan_api(); }
  // Success becomes an empty string, so one column of a table can hold both the expected errors
  // and the rows that should succeed.
  std::string error_of(const base::Status& s) { return s.ok() ? "" : s.error(); }
  template <class T>
  std::string error_of(const base::Result<T>& r) { return r.ok() ? "" : r.error(); }
  // Gives the saved profiles' names in the order the sim keeps them. The tests compare the whole
  // vector, so a profile in the wrong place fails like a missing one.
  std::vector<std::string> profiles() {
    std::vector<std::string> out;
    const Json wifi = snapshot("wifi");
    for (const auto& p : wifi["profiles"]) out.push_back(p["name"].get<std::string>());
    return out;
  }
};

TEST_F(WifiCommandTest, ListsTheNetworksAndClosesItsHandle) {
  // Asks for a scan with a waiting time of zero, so the test does not sit through a real scan
  // delay.
  auto list = control::control_wifi_list(api(), true, std::chrono::milliseconds(0));
  ASSERT_TRUE(list.ok()) << list.error();
  // The entries are read by index below, so a shorter list has to stop the test here.
  ASSERT_EQ(list->size(), 5u);
  EXPECT_EQ(base::to_json((*list)[0]), R"({"auth":7,"connected":true,"known":true,"profile":"Home 5G","secure":true,"signal":86,"ssid":"Home 5G"})");
  EXPECT_EQ((*list)[1]["ssid"], "Cafe Corner");
  EXPECT_EQ(snapshot("wifi")["scans"], 1);
  ASSERT_TRUE(control::control_wifi_list(api(), false).ok());
  EXPECT_EQ(snapshot("wifi")["scans"], 1) << "no scan asked for";
  // Checked after two calls, so a handle left open by either of them would show.
  EXPECT_EQ(snapshot("wifi")["openHandles"], 0);

  // With the radio off the list is empty but the call still succeeds; only a missing adapter,
  // service or handle counts as having no Wi-Fi.
  control("radio_switch", {{"kind", "wifi"}, {"on", false}});
  EXPECT_EQ(base::to_json(*control::control_wifi_list(api(), false)), "[]");
}

TEST_F(WifiCommandTest, FailuresOfTheWlanCallsAreReported) {
  struct Case {
    const char* name;
    const char* op;
    Json args;
    state::UiLang lang;
    // An empty string in this column or the next means that the call must succeed under the same
    // fault. A handle or interface failure hits both calls; a failure in reading networks leaves
    // disconnecting untouched, and the other way round.
    const char* list;
    const char* disconnect;
  };
  // The missing adapter is reported in the interface language, while a failing call gives "wlan"
  // and its code in any language. When the call succeeds but brings no network list, that is still
  // an error, with code 0.
  const Case cases[] = {
      {"no adapter", "wifi_adapter", {{"present", false}}, state::UiLang::kEnglish, "No Wi-Fi adapter", "No Wi-Fi adapter"},
      {"service stopped", "wifi_adapter", {{"service", false}}, state::UiLang::kSpanish, "Este equipo no tiene Wi-Fi",
       "Este equipo no tiene Wi-Fi"},
      {"no handle", "wifi_fault", {{"call", "open_handle"}, {"kind", "fail"}}, state::UiLang::kFrench,
       "Pas de Wi-Fi sur cet ordinateur", "Pas de Wi-Fi sur cet ordinateur"},
      {"no interface list", "wifi_fault", {{"call", "interfaces_no_list"}, {"kind", "fail"}}, state::UiLang::kEnglish,
       "No Wi-Fi adapter", "No Wi-Fi adapter"},
      {"the list fails", "wifi_fault", {{"call", "available_networks"}, {"kind", "fail"}}, state::UiLang::kEnglish, "wlan 31", ""},
      {"no network list", "wifi_fault", {{"call", "networks_no_list"}, {"kind", "fail"}}, state::UiLang::kEnglish, "wlan 0", ""},
      {"disconnecting fails", "wifi_fault", {{"call", "disconnect"}, {"kind", "fail"}}, state::UiLang::kSpanish, "", "wlan 31"},
  };
  for (const auto& c : cases) {
    SetUp();
    control(c.op, c.args);
    state::set_ui_lang(c.lang);
    EXPECT_EQ(error_of(control::control_wifi_list(api(), false)), c.list) << c.name;
    EXPECT_EQ(error_of(control::control_wifi_disconnect(api())), c.disconnect) << c.name;
    // The failing paths have to close their handle as well, including those that fail after it was
    // opened.
    EXPECT_EQ(snapshot("wifi")["openHandles"], 0) << c.name;
  }
  // Starts over, because the last row left a fault on the disconnect call.
  SetUp();
  ASSERT_TRUE(control::control_wifi_disconnect(api()).ok());
  EXPECT_TRUE(snapshot("wifi")["connected"].is_null());
}

TEST_F(WifiCommandTest, ConnectingKeepsOnlyTheProfilesOfNetworksThatJoined) {
  // Holds four of the characters XML escapes, so joining with it works only if the password
  // survives the way into the profile and back. It also serves as the text to look for in the
  // error output.
  const std::string secret = "pa&<ss\"wo'rd";
  struct Case {
    const char* name;
    Json networks;  // null: the sim's own
    Json fault;     // null: none
    // Filled in as SSID, saved profile, password, auth number and whether it is secured. An empty
    // second field means there is no saved profile, so one has to be written before connecting.
    control::WifiJoin join;
    std::string error;
    Json connected;                     // the profile connected under afterwards
    std::vector<std::string> profiles;  // the saved profiles afterwards
  };
  // The hex spells C, a, the byte FE, f and two control characters. FE can never occur in UTF-8,
  // so this SSID cannot be shown as it is.
  const Json odd = Json::array({{{"ssidHex", "4361FE660107"}, {"password", "caf-caf-caf"}}, {{"ssid", "A&B <\"x'>"}, {"password", secret}}});
  // As the list shows the first SSID, and the profile name made of it.
  const std::string odd_ssid = "Ca\xEF\xBF\xBD" "f\x01\x07";
  // The control characters stay in the SSID as listed, but each becomes U+FFFD in the profile
  // name. The row therefore joins with one string and is connected under another.
  const std::string odd_name = "Ca\xEF\xBF\xBD" "f\xEF\xBF\xBD\xEF\xBF\xBD";
  // Where a new network fails, the list goes back to "Home 5G" alone, whether Windows refused the
  // profile, the connect call failed, the password was wrong or no answer came. The last row fails
  // on a profile that was there before, and that one must stay: only a profile written for this
  // attempt may be removed.
  const Case cases[] = {
      {"a saved profile, the password unused", nullptr, nullptr, {"Home 5G", "Home 5G", "wrong-wrong", 7, true}, "", "Home 5G", {"Home 5G"}},
      {"a new network with its password", nullptr, nullptr, {"Neighbours", "", "next-door-2024", 7, true}, "", "Neighbours",
       {"Home 5G", "Neighbours"}},
      {"a WPA3 network", nullptr, nullptr, {"Office WPA3", "", "quiet-office-3", 9, true}, "", "Office WPA3", {"Home 5G", "Office WPA3"}},
      {"an open network", nullptr, nullptr, {"Cafe Corner", "", "", 1, false}, "", "Cafe Corner", {"Home 5G", "Cafe Corner"}},
      {"a wrong password leaves no profile", nullptr, nullptr, {"Neighbours", "", "not-the-one", 7, true},
       "Wrong password (294932)", nullptr, {"Home 5G"}},
      {"a network gone out of range", nullptr, nullptr, {"Faraway", "", "far-far-away", 7, true},
       "The network isn't in range (163851)", nullptr, {"Home 5G"}},
      {"no password for a secured network", nullptr, nullptr, {"Neighbours", "", "", 7, true},
       "The password must be 8 to 63 characters long, or 64 hexadecimal digits", nullptr, {"Home 5G"}},
      {"a key of 64 hexadecimal digits", Json::array({{{"ssid", "Hex"}, {"password", std::string(32, 'a') + std::string(32, '9')}}}),
       nullptr, {"Hex", "", std::string(32, 'a') + std::string(32, '9'), 7, true}, "", "Hex", {"Home 5G", "Hex"}},
      {"an enterprise network is refused", nullptr, nullptr, {"Campus", "", "whatever1", 6, true},
       "This network's security isn't supported here; join it from Windows' Wi-Fi settings", nullptr, {"Home 5G"}},
      {"WPA3-Enterprise is refused", nullptr, nullptr, {"Campus", "", "whatever1", 11, true},
       "This network's security isn't supported here; join it from Windows' Wi-Fi settings", nullptr, {"Home 5G"}},
      {"an SSID of invalid UTF-8 and control characters", odd, nullptr, {odd_ssid, "", "caf-caf-caf", 7, true}, "", odd_name,
       {"Home 5G", odd_name}},
      {"an SSID and a password with markup characters", odd, nullptr, {"A&B <\"x'>", "", secret, 7, true}, "", "A&B <\"x'>",
       {"Home 5G", "A&B <\"x'>"}},
      {"Windows never says how it went", nullptr, {{"call", "connect_result"}, {"kind", "hang"}},
       {"Neighbours", "", "next-door-2024", 7, true}, "The network didn't answer in time (1460)", nullptr, {"Home 5G"}},
      {"the connect call fails", nullptr, {{"call", "connect"}, {"kind", "fail"}}, {"Neighbours", "", "next-door-2024", 7, true},
       "Couldn't connect (31)", nullptr, {"Home 5G"}},
      {"the profile is not taken", nullptr, {{"call", "set_profile"}, {"kind", "fail"}}, {"Neighbours", "", "next-door-2024", 7, true},
       "Windows didn't accept the network (31)", nullptr, {"Home 5G"}},
      {"a saved profile's connect fails", nullptr, {{"call", "connect"}, {"kind", "fail"}}, {"Home 5G", "Home 5G", "", 7, true},
       "Couldn't connect (31)", nullptr, {"Home 5G"}},
  };
  for (const auto& c : cases) {
    SetUp();
    // The sim starts connected to Home 5G. Leaving first makes a null "connected" mean that the
    // join failed, and keeps the first row from passing without having joined anything.
    control("wifi_leave");
    if (!c.networks.is_null()) control("wifi_networks", {{"networks", c.networks}});
    if (!c.fault.is_null()) control("wifi_fault", c.fault);
    test_support::CaptureCerr cerr;
    // The short limit matters to the row whose result never arrives, since that one waits until
    // the time runs out.
    const auto s = control::control_wifi_connect(api(), c.join, kShort);
    EXPECT_EQ(error_of(s), c.error) << c.name;
    // Searching for an empty string finds it at position 0, so without this condition each row
    // with no password would fail.
    if (!c.join.password.empty()) {
      EXPECT_EQ(error_of(s).find(c.join.password), std::string::npos) << c.name;
    }
    // The password must not reach the error output either. The search is for the one password with
    // markup characters, so the row that uses it is the one really tested here.
    EXPECT_EQ(cerr.text().find(secret), std::string::npos) << c.name;
    const Json wifi = snapshot("wifi");
    EXPECT_EQ(wifi["connected"], c.connected) << c.name;
    EXPECT_EQ(profiles(), c.profiles) << c.name;
    // Profiles are saved for the current user and not for everyone on the computer.
    for (const auto& p : wifi["profiles"]) EXPECT_FALSE(p["allUsers"].get<bool>()) << c.name << ": " << p["name"];
    EXPECT_EQ(wifi["openHandles"], 0) << c.name;
  }
}

// The password is checked before any handle is opened. The message depends on what is wrong: a
// character outside plain ASCII text or a tab gives one error, a wrong length the other.
TEST_F(WifiCommandTest, APasswordWindowsWouldRefuseIsRefusedBeforeWindowsIsAsked) {
  struct Case {
    std::string password;
    state::UiLang lang;
    const char* error;  // nullptr: the check lets it through
  };
  // 22 characters and 42 sevens make 64, with digits in both upper and lower case, since either
  // must count as hexadecimal.
  const std::string hex64 = std::string("0123456789abcdefABCDEF").append(42, '7');
  // Length is tried on both sides of the limits: 7 characters fail and 8 pass. At 64 the content
  // decides, so 64 times z is refused while hex64 passes, and 65 is too long even when each
  // character is a hexadecimal digit.
  const Case cases[] = {
      {"caf\xC3\xA9-au-lait", state::UiLang::kSpanish,
       "La contraseña solo puede llevar letras, cifras y símbolos sencillos (sin acentos, emojis ni tabuladores)"},
      {"pass\tword-tab", state::UiLang::kFrench,
       "Le mot de passe ne peut contenir que des lettres, chiffres et symboles simples (sans accents, emojis ni tabulations)"},
      {"\xF0\x9F\x94\x91 key-emoji", state::UiLang::kEnglish,
       "The password can only hold plain letters, digits and symbols (no accents, emoji or tabs)"},
      {"seven77", state::UiLang::kSpanish, "La contraseña debe tener de 8 a 63 caracteres, o 64 dígitos hexadecimales"},
      {std::string(64, 'z'), state::UiLang::kFrench,
       "Le mot de passe doit compter de 8 à 63 caractères, ou 64 chiffres hexadécimaux"},
      {std::string(65, 'a'), state::UiLang::kEnglish, "The password must be 8 to 63 characters long, or 64 hexadecimal digits"},
      {"eight ch", state::UiLang::kEnglish, nullptr},
      {std::string("~!@#$%^&*()_+ {}|:\"<>? ").append(39, 'x'), state::UiLang::kEnglish, nullptr},  // 63
      {hex64, state::UiLang::kEnglish, nullptr},
  };
  for (const auto& c : cases) {
    SetUp();
    // With no adapter, a password that passes meets the adapter's failure instead.
    control("wifi_fault", {{"call", "open_handle"}, {"kind", "fail"}});
    // Set before the call, because the message is put into words while the call runs.
    state::set_ui_lang(c.lang);
    const auto s = control::control_wifi_connect(api(), {"Neighbours", "", c.password, 7, true}, kShort);
    EXPECT_EQ(error_of(s), c.error ? c.error : "No Wi-Fi adapter") << c.password;
    // The message explains the rule without quoting what was typed.
    EXPECT_EQ(error_of(s).find(c.password), std::string::npos);
  }
  // The language is shared by the whole program, so it is put back for the tests that expect
  // English.
  state::set_ui_lang(state::UiLang::kEnglish);
  // An open network and a saved profile take no password.
  for (const control::WifiJoin& join : {control::WifiJoin{"Cafe Corner", "", "\xC3\xA9", 1, false},
                                       control::WifiJoin{"Home 5G", "Home 5G", "\xC3\xA9", 7, true}}) {
    // The password é is two bytes long and not ASCII, so it would break both rules. The joins
    // still succeed, which shows that the check applies only where a password is going to be used.
    SetUp();
    control("wifi_leave");
    EXPECT_EQ(error_of(control::control_wifi_connect(api(), join, kShort)), "") << join.ssid;
  }
}

TEST(WifiFailure, TheReasonInWordsWithTheCodeAfterIt) {
  struct Case {
    std::uint32_t code;
    state::UiLang lang;
    const char* text;
  };
  // Different codes can share one text: 0x2800D and 0x48014 both mean a wrong password. The code
  // is shown in decimal, so 0x48014 reads as 294932, the same number a failed join reports above.
  const Case cases[] = {
      {0x2800D, state::UiLang::kSpanish, "Contraseña incorrecta (163853)"},
      {0x48014, state::UiLang::kFrench, "Mot de passe incorrect (294932)"},
      {0x28002, state::UiLang::kSpanish, "La red no está al alcance (163842)"},
      {0x48004, state::UiLang::kFrench, "Le réseau n'a pas répondu à temps (294916)"},
      {0x38003, state::UiLang::kEnglish, "The network didn't answer in time (229379)"},
      // Any other code keeps the general text.
      {0x3000F, state::UiLang::kSpanish, "No se pudo conectar (196623)"},
      {31, state::UiLang::kFrench, "Connexion impossible (31)"},
  };
  for (const auto& c : cases) {
    state::set_ui_lang(c.lang);
    EXPECT_EQ(control::connect_failure(c.code).text, c.text) << c.code;
  }
  // Puts the shared language back after the last row left it at French.
  state::set_ui_lang(state::UiLang::kEnglish);
}

TEST_F(WifiCommandTest, ANewProfileCarriesTheSsidsOwnBytes) {
  control("wifi_networks", {{"networks", Json::array({{{"ssidHex", "4361FE660107"}, {"password", "caf-caf-caf"}}})}});
  // The join names the network as the list displays it, with U+FFFD where the byte FE was. The
  // displayed text alone no longer tells which byte that was.
  ASSERT_TRUE(control::control_wifi_connect(api(), {"Ca\xEF\xBF\xBD" "f\x01\x07", "", "caf-caf-caf", 7, true}, kShort).ok());
  const Json profiles = snapshot("wifi")["profiles"];
  // Home 5G was saved already and comes first, so the new profile is at index 1; the size is
  // checked before it is read.
  ASSERT_EQ(profiles.size(), 2u);
  // The saved SSID must have FE and not EF BF BD. Encoding the displayed text again would describe
  // a network with a different name.
  EXPECT_EQ(profiles[1]["ssidHex"], "4361fe660107");
  EXPECT_EQ(control::wifi_name_thread(sim_->network_information()), "Ca\xEF\xBF\xBD" "f\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
