/*
 * Fetches the networks Windows knows of and reduces them to one JSON object per SSID.
 * control_wifi_list opens a session, asks for a scan if wanted, reads the entries, then merges,
 * sorts and converts them. The helpers that decode an entry's fixed-size fields also serve the
 * joining code, which finds an entry again by the same text that was listed here.
 */
#include "control/wifi_list.h"

#include <algorithm>
#include <thread>

#include "base/unicode.h"
#include "base/utf16.h"
#include "control/wifi_session.h"

namespace control {

std::string raw_ssid(const platform::WlanAvailableNetwork& entry) {
  // The stated length is capped by the array's size, so the read cannot run past it. Zero bytes
  // within the length are kept.
  const std::size_t n = std::min<std::size_t>(entry.ssid_length, entry.ssid.size());
  return std::string(reinterpret_cast<const char*>(entry.ssid.data()), n);
}

std::string ssid_text(const platform::WlanAvailableNetwork& entry) { return base::utf8_lossy(raw_ssid(entry)); }

std::string profile_name_of(const platform::WlanAvailableNetwork& entry) {
  const auto& f = entry.profile_name;
  const auto nul = std::find(f.begin(), f.end(), u'\0');
  if (nul == f.end()) return {};
  return base::utf16_to_utf8(std::u16string_view(f.data(), static_cast<std::size_t>(nul - f.begin())));
}

std::vector<WifiNetwork> merge_networks(const std::vector<platform::WlanAvailableNetwork>& entries) {
  std::vector<WifiNetwork> out;
  for (const auto& e : entries) {
    std::string ssid = ssid_text(e);
    if (ssid.empty()) continue;
    const bool connected = (e.flags & platform::kWlanNetworkConnected) != 0;
    auto it = std::find_if(out.begin(), out.end(), [&](const WifiNetwork& n) { return n.ssid == ssid; });
    if (it != out.end()) {
      // A repeated SSID takes the strongest signal and is connected if one of its entries is; the
      // other fields stay those of the first entry. Signals of 40 and 70 give 70.
      it->signal = std::max(it->signal, e.signal_quality);
      it->connected = it->connected || connected;
      continue;
    }
    // The values are matched by position to the fields of WifiNetwork, so reordering that struct
    // means reordering this list.
    out.push_back({e.default_auth, connected, (e.flags & platform::kWlanNetworkHasProfile) != 0, profile_name_of(e),
                   e.security_enabled, e.signal_quality, std::move(ssid)});
  }
  // A connected network at 30 comes before a known one at 90, which comes before an unknown one at
  // 95. The stable sort is what keeps ties in the API's order.
  std::stable_sort(out.begin(), out.end(), [](const WifiNetwork& a, const WifiNetwork& b) {
    if (a.connected != b.connected) return a.connected;
    if (a.known != b.known) return a.known;
    return a.signal > b.signal;
  });
  return out;
}

base::Json wifi_networks_json(const std::vector<WifiNetwork>& networks) {
  base::Json out = base::Json::array();
  for (const auto& n : networks)
    out.push_back({{"auth", n.auth}, {"connected", n.connected}, {"known", n.known}, {"profile", n.profile},
                   {"secure", n.secure}, {"signal", n.signal}, {"ssid", n.ssid}});
  return out;
}

base::Result<base::Json> control_wifi_list(platform::WlanApi& api, bool scan, std::chrono::milliseconds settle) {
  QB_TRY(session, WlanSession::open(api));
  if (scan) {
    // The scan's outcome is not waited for: the list is what Windows knows after the pause.
    (void)api.scan(session->handle(), session->iface());
    // Blocks the calling thread for the whole of `settle`.
    std::this_thread::sleep_for(settle);
  }
  std::optional<std::vector<platform::WlanAvailableNetwork>> list;
  const auto code = api.available_networks(session->handle(), session->iface(), 0, list);
  if (code != 0 || !list) return wlan_error(code);
  return wifi_networks_json(merge_networks(*list));
}

}  // namespace control
