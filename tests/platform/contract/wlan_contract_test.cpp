// What the core relies on from the WLAN API whatever adapters the machine has: handles open and
// close, the interfaces enumerate, and calls on a handle that is not open or on an interface
// that is not there are refused.
#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <vector>

#include "platform/contract/contract.h"

namespace contract {
namespace {

// The codes are written out as numbers, so the test compares plain integers and needs no Windows
// header.
constexpr std::uint32_t kInvalidHandle = 6;     // ERROR_INVALID_HANDLE
constexpr std::uint32_t kNotImplemented = 120;  // ERROR_CALL_NOT_IMPLEMENTED

// Adds nothing to the common fixture; it only gives these cases a test suite name of their own.
class WlanContract : public Contract {};

TEST_F(WlanContract, HandlesOpenEnumerateAndAreRefusedOnceClosed) {
  auto& w = t_->wlan();
  platform::WlanHandle h = 0;
  ASSERT_EQ(w.open_handle(platform::kWlanClientVersion, h), 0u);
  platform::WlanHandle other = 0;
  ASSERT_EQ(w.open_handle(platform::kWlanClientVersion, other), 0u);
  EXPECT_NE(h, other) << "each client has a handle of its own";

  // The optional keeps two answers apart: no list at all after a refused call, and an empty list
  // on a machine without an adapter.
  std::optional<std::vector<platform::WlanInterface>> list;
  ASSERT_EQ(w.enum_interfaces(h, list), 0u);
  ASSERT_TRUE(list) << "a successful enumeration hands out a list, empty when there is no adapter";
  for (const auto& i : *list) EXPECT_FALSE(i.description.empty());

  ASSERT_EQ(w.close_handle(h), 0u);
  EXPECT_EQ(w.close_handle(h), kInvalidHandle) << "closed twice";
  // Clears the list of the successful call, so that the check below speaks about the refused call
  // and not about what was left from before.
  list.reset();
  EXPECT_EQ(w.enum_interfaces(h, list), kInvalidHandle);
  EXPECT_FALSE(list);
  // The other client's handle is untouched by the first one's close.
  list.reset();
  EXPECT_EQ(w.enum_interfaces(other, list), 0u);
  EXPECT_TRUE(list);
  EXPECT_EQ(w.close_handle(other), 0u);

  const platform::WlanHandle bogus = 0x7A3C5;  // never handed out
  EXPECT_EQ(w.close_handle(bogus), kInvalidHandle);
  EXPECT_EQ(w.enum_interfaces(bogus, list), kInvalidHandle);
}

TEST_F(WlanContract, NotificationsRegisterOnAnOpenHandleOnly) {
  CONTRACT_SKIP_IF_GAP("wlan_notifications");
  auto& w = t_->wlan();
  platform::WlanHandle h = 0;
  ASSERT_EQ(w.open_handle(platform::kWlanClientVersion, h), 0u);
  // The callbacks do nothing because no event is awaited; only the answers count. Registering a
  // second time on an open handle must succeed as well.
  EXPECT_EQ(w.register_notification(h, [](const platform::WlanNotification&) {}), 0u);
  EXPECT_EQ(w.register_notification(h, [](const platform::WlanNotification&) {}), 0u) << "registered again";
  ASSERT_EQ(w.close_handle(h), 0u);
  EXPECT_EQ(w.register_notification(h, [](const platform::WlanNotification&) {}), kInvalidHandle);
}

TEST_F(WlanContract, CallsOnAnInterfaceThatIsNotThereAreRefused) {
  auto& w = t_->wlan();
  platform::WlanHandle h = 0;
  ASSERT_EQ(w.open_handle(platform::kWlanClientVersion, h), 0u);
  platform::Guid nowhere;
  // An identifier made of one repeated byte that was not taken from any enumeration, so the calls
  // meet an open handle and an unknown interface.
  nowhere.fill(0xA7);
  std::optional<std::vector<platform::WlanAvailableNetwork>> networks;
  std::uint32_t reason = 0;
  struct Case {
    const char* call;
    std::function<std::uint32_t()> run;
  };
  // Each name doubles as the gap's name once "wlan_" is put before it: "scan" asks for
  // "wlan_scan". The lambdas hold references to the locals above, so they may run only within this
  // test.
  const Case cases[] = {
      {"scan", [&] { return w.scan(h, nowhere); }},
      {"available_networks", [&] { return w.available_networks(h, nowhere, 0, networks); }},
      {"set_profile", [&] { return w.set_profile(h, nowhere, 0, u"<WLANProfile/>", true, reason); }},
      {"delete_profile", [&] { return w.delete_profile(h, nowhere, u"Nowhere"); }},
      {"connect", [&] { return w.connect(h, nowhere, u"Nowhere"); }},
      {"disconnect", [&] { return w.disconnect(h, nowhere); }},
  };
  std::string not_run;
  for (const auto& c : cases) {
    // The gap is asked before the call runs, because on some systems the call itself would end the
    // program and take the remaining cases with it.
    if (auto why = t_->gap(std::string("wlan_") + c.call)) {
      not_run += std::string(c.call) + ": " + *why + "; ";
      continue;
    }
    const std::uint32_t e = c.run();
    EXPECT_NE(e, 0u) << c.call << " on an interface that is not there";
    // A stub that answers 120 also returns something other than zero, so without this check it
    // would pass for a proper refusal. The exact code is otherwise left open.
    EXPECT_NE(e, kNotImplemented) << c.call;
  }
  EXPECT_FALSE(networks) << "a refused call hands out no list";
  EXPECT_EQ(w.close_handle(h), 0u);
  // The skip comes last so that the cases which can run are checked first; at the top, one gap
  // would hide them all.
  if (!not_run.empty()) GTEST_SKIP() << "not run: " << not_run;
}

}  // namespace
}  // namespace contract
