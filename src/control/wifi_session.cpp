/*
 * Opens a WLAN client handle, picks the first interface and closes the handle when the owning
 * WlanSession is destroyed. A non-null api_ marks the owner.
 */
#include "control/wifi_session.h"

#include <string>

#include "state/lang.h"

namespace control {

namespace {
constexpr state::TextTriple kNoAdapter{"No Wi-Fi adapter", "Este equipo no tiene Wi-Fi", "Pas de Wi-Fi sur cet ordinateur"};
}  // namespace

base::Result<WlanSession> WlanSession::open(platform::WlanApi& api) {
  platform::WlanHandle handle = 0;
  if (api.open_handle(platform::kWlanClientVersion, handle) != 0) return state::text_error(kNoAdapter);
  std::optional<std::vector<platform::WlanInterface>> list;
  // No session owns the handle yet, so this failure path has to close it itself.
  if (api.enum_interfaces(handle, list) != 0 || !list || list->empty()) {
    (void)api.close_handle(handle);
    return state::text_error(kNoAdapter);
  }
  return WlanSession(api, handle, list->front().guid);
}

WlanSession::WlanSession(WlanSession&& other) noexcept : api_(other.api_), handle_(other.handle_), iface_(other.iface_) {
  // Without this, the moved-from session's destructor would close the handle the new one is using.
  other.api_ = nullptr;
}

WlanSession::~WlanSession() {
  if (api_) (void)api_->close_handle(handle_);
}

base::Error wlan_error(std::uint32_t code) { return base::err("wlan " + std::to_string(code)); }

}  // namespace control
