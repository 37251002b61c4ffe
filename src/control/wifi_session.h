// One WLAN client handle on the first interface Windows lists, closed when the session ends,
// and the error texts of the Wi-Fi commands.
#pragma once

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "platform/wlan.h"

namespace control {

class WlanSession {
 public:
  // first_wlan_interface: a handle of client version 2 and the GUID of the first interface
  // listed, whatever its state; fails with the no-adapter text when there is none.
  static base::Result<WlanSession> open(platform::WlanApi& api);
  WlanSession(WlanSession&& other) noexcept;
  WlanSession& operator=(WlanSession&&) = delete;
  ~WlanSession();

  platform::WlanHandle handle() const { return handle_; }
  const platform::Guid& iface() const { return iface_; }

 private:
  WlanSession(platform::WlanApi& api, platform::WlanHandle handle, const platform::Guid& iface)
      : api_(&api), handle_(handle), iface_(iface) {}
  platform::WlanApi* api_;
  platform::WlanHandle handle_;
  platform::Guid iface_;
};

// "wlan " and the code, in every language.
base::Error wlan_error(std::uint32_t code);

}  // namespace control
