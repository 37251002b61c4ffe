/*
 * Answers the WLAN API from state in memory: networks in range, saved profiles, open handles and
 * the name of the profile connected under. Calls on an open handle, apart from closing it, go
 * through check_locked and then read or change that state under mu_. Whatever notifies does so
 * through changed() after mu_ is released, because a listener may come back for a snapshot and the
 * mutex is not recursive. The WLAN call connect and the user's join share attempt_locked, so both
 * judge a profile the same way. The radio's state is asked from SimRadioApi each time and never
 * stored here.
 */
#include "platform/sim/sim_wlan.h"

#include <algorithm>

#include "base/hex.h"
#include "base/unicode.h"
#include "base/utf16.h"
#include "platform/sim/core.h"
#include "platform/sim/sim_radios.h"
#include "platform/sim/sim_wlan_profile.h"

namespace sim {
using base::Json;
using platform::Guid;
using platform::WlanHandle;
using Guard = std::lock_guard<std::mutex>;

namespace {

// The profile's authentication for a network's security, as Windows matches them.
std::string authentication_of(const SimWifiNetwork& n) {
  // `secure` decides before `auth`: an unsecured network is "open" whatever number it carries. A
  // secured one with a number not listed below falls through to "shared". attempt_locked compares
  // the result with the profile's text exactly, so these spellings must stay those
  // read_wlan_profile accepts.
  if (!n.secure) return "open";
  switch (n.auth) {
    case platform::kAuthWpaPsk: return "WPAPSK";
    case platform::kAuthRsnaPsk: return "WPA2PSK";
    case platform::kAuthWpa3Sae: return "WPA3SAE";
    case 3: return "WPA";
    case 6: return "WPA2";
    case 8: return "WPA3ENT192";
    case platform::kAuthWpa3Enterprise: return "WPA3ENT";
    case 10: return "OWE";
    default: return "shared";
  }
}

std::int32_t cipher_of(const SimWifiNetwork& n) {
  if (!n.secure) return 0;                    // DOT11_CIPHER_ALGO_NONE
  return n.auth == platform::kAuthWpaPsk ? 2 : 4;  // TKIP, CCMP
}

// A profile as it was when Windows handed it out.
class SimConnectionProfile final : public platform::ConnectionProfile {
 public:
  // The kind and name are fixed here, but `api` is kept by reference, so the SimWlanApi must
  // outlive each profile it hands out.
  SimConnectionProfile(SimWlanApi& api, bool wlan, std::u16string name) : api_(api), wlan_(wlan), name_(std::move(name)) {}
  base::Result<bool> is_wlan() override {
    // Faults are looked up when the getter is called, not when the profile was made, so one set in
    // between still hits. fail_now takes mu_, so the getters must not be called with it held.
    QB_TRY_OK(api_.fail_now("is_wlan"));
    return wlan_;
  }
  base::Result<std::u16string> profile_name() override {
    QB_TRY_OK(api_.fail_now("profile_name"));
    return name_;
  }

 private:
  SimWlanApi& api_;
  bool wlan_;
  std::u16string name_;
};

}  // namespace

SimWlanApi::SimWlanApi(Notifier& notifier, SimRadioApi& radios) : notifier_(notifier), radios_(radios) {
  // The security numbers drive authentication_of: "Office WPA3" takes only a WPA3SAE profile,
  // "Campus" with 6 only a WPA2 one.
  networks_ = {
      {"Home 5G", std::nullopt, 86, true, platform::kAuthRsnaPsk, "lemon-tree-42"},
      {"Cafe Corner", std::nullopt, 64, false, platform::kAuthOpen, ""},
      {"Office WPA3", std::nullopt, 57, true, platform::kAuthWpa3Sae, "quiet-office-3"},
      {"Neighbours", std::nullopt, 41, true, platform::kAuthRsnaPsk, "next-door-2024"},
      {"Campus", std::nullopt, 33, true, 6, ""},
  };
  // This agrees with the first network in SSID, authentication and key, so the starting connection
  // is one attempt_locked would also grant. connected_ holds the profile's name, which here
  // happens to equal the SSID.
  profiles_.push_back({"Home 5G", "Home 5G", "WPA2PSK", "lemon-tree-42", false});
  connected_ = "Home 5G";
}

void SimWlanApi::changed() { notifier_.notify(); }

// A radio whose state cannot be read counts as off.
bool SimWlanApi::wifi_on() const { return radios_.radio_on(platform::kRadioKindWifi).value_or(false); }

// The fault comes last, so a call refused for its handle or interface does not take one. A null
// `iface` skips the interface check, for calls that name none. With the adapter out, even
// kInterface is an invalid parameter.
std::uint32_t SimWlanApi::check_locked(std::string_view call, WlanHandle handle, const Guid* iface) {
  if (!handles_.count(handle)) return kErrorInvalidHandle;
  if (iface && (!present_ || *iface != kInterface)) return kErrorInvalidParameter;
  if (faults_.take(call)) return kErrorGenFailure;
  return 0;
}

std::uint32_t SimWlanApi::open_handle(std::uint32_t client_version, WlanHandle& handle) {
  Guard l(mu_);
  // There is no handle yet for check_locked to look up, so the fault is taken here, and before the
  // service and version are checked.
  if (faults_.take("open_handle")) return kErrorGenFailure;
  if (!service_) return kErrorServiceNotActive;
  if (client_version != 1 && client_version != 2) return kErrorInvalidParameter;
  // Numbers only go up, 0x10, then 0x11, so a closed handle stays invalid and is not mistaken for
  // a later one.
  handle = next_handle_++;
  // An empty callback marks a handle that is open but not registered; connect skips it.
  handles_[handle] = nullptr;
  return 0;
}

std::uint32_t SimWlanApi::close_handle(WlanHandle handle) {
  Guard l(mu_);
  // The callback lives in the same map entry, so closing a handle also ends its notifications.
  return handles_.erase(handle) ? 0 : kErrorInvalidHandle;
}

std::uint32_t SimWlanApi::enum_interfaces(WlanHandle handle, std::optional<std::vector<platform::WlanInterface>>& list) {
  Guard l(mu_);
  // Cleared before the checks so that a failure never leaves an old list behind. The caller must
  // tell apart no list (an error or the fault below) and an empty list (no adapter).
  list.reset();
  if (auto e = check_locked("enum_interfaces", handle, nullptr)) return e;
  if (faults_.take("interfaces_no_list")) return 0;
  list.emplace();
  // State 1 needs both a connection and a radio that is on. connected_ is not cleared here when
  // the radio goes off, so readers have to combine the two.
  if (present_) list->push_back({kInterface, u"Sim Wireless-AC 9560", connected_ && wifi_on() ? 1 : 4});
  return 0;
}

std::uint32_t SimWlanApi::scan(WlanHandle handle, const Guid& iface) {
  {
    Guard l(mu_);
    if (auto e = check_locked("scan", handle, &iface)) return e;
    if (!wifi_on()) return kErrorRadioOff;
    // A scan finds nothing new: the networks stay as they were set, and only this counter, shown
    // in the snapshot, moves.
    ++scans_;
  }
  changed();
  return 0;
}

// The flags argument is unnamed because it has no effect on the list.
std::uint32_t SimWlanApi::available_networks(WlanHandle handle, const Guid& iface, std::uint32_t,
                                             std::optional<std::vector<platform::WlanAvailableNetwork>>& list) {
  Guard l(mu_);
  list.reset();
  if (auto e = check_locked("available_networks", handle, &iface)) return e;
  if (faults_.take("networks_no_list")) return 0;
  list.emplace();
  // With the radio off the list exists but is empty, unlike the fault above, which gives none.
  if (!wifi_on()) return 0;
  // Points into profiles_ and is compared by address below, so profiles_ must not change during
  // the loop.
  const SimWifiProfile* connected = connected_ ? profile_locked(*connected_) : nullptr;
  for (const auto& n : networks_) {
    platform::WlanAvailableNetwork e;
    // The stated length can disagree with the bytes: a 5-byte SSID with `length` 40 reports 40
    // while 5 bytes are copied. Clients have to cope with that.
    e.ssid_length = n.length.value_or(static_cast<std::uint32_t>(n.ssid.size()));
    std::copy_n(n.ssid.begin(), std::min<std::size_t>(n.ssid.size(), 32), e.ssid.begin());
    e.signal_quality = n.signal;
    e.security_enabled = n.secure;
    e.default_auth = n.auth;
    e.default_cipher = cipher_of(n);
    // A network with saved profiles is listed once under each of them, then once without.
    for (const auto& p : profiles_) {
      if (p.ssid != n.ssid) continue;
      platform::WlanAvailableNetwork with = e;
      const std::u16string name = base::utf8_to_utf16(p.name);
      // At most 256 UTF-16 units are copied and no terminator is added here.
      std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 256), with.profile_name.begin());
      // Only the entry of the connected profile gets the connected flag. At the start "Home 5G"
      // appears twice: once with its profile and both flags, once plain.
      with.flags = platform::kWlanNetworkHasProfile | (connected == &p ? platform::kWlanNetworkConnected : 0);
      list->push_back(with);
    }
    list->push_back(e);
  }
  return 0;
}

// The result points into profiles_: use it only under mu_ and before the vector changes. Both ways
// of storing a profile replace one of the same name, so names are unique and the first match is
// the only one.
const SimWifiProfile* SimWlanApi::profile_locked(const std::string& name) const {
  auto it = std::find_if(profiles_.begin(), profiles_.end(), [&](const SimWifiProfile& p) { return p.name == name; });
  return it == profiles_.end() ? nullptr : &*it;
}

std::uint32_t SimWlanApi::set_profile(WlanHandle handle, const Guid& iface, std::uint32_t flags, std::u16string_view xml,
                                      bool overwrite, std::uint32_t& reason) {
  reason = 0;
  {
    Guard l(mu_);
    if (auto e = check_locked("set_profile", handle, &iface)) return e;
    auto doc = read_wlan_profile(xml);
    // The parser's message is dropped; every rejected document gives this one reason. `reason`
    // stays 0 for the other errors.
    if (!doc) {
      reason = kReasonBadProfile;
      return kErrorBadProfile;
    }
    SimWifiProfile p{doc->name, doc->ssid, doc->authentication, doc->key, (flags & platform::kWlanProfileUser) == 0};
    auto it = std::find_if(profiles_.begin(), profiles_.end(), [&](const SimWifiProfile& q) { return q.name == p.name; });
    if (it != profiles_.end() && !overwrite) return kErrorAlreadyExists;
    // Overwriting in place keeps the profile's position, and with it the order of entries in
    // available_networks.
    if (it != profiles_.end())
      *it = std::move(p);
    else
      profiles_.push_back(std::move(p));
  }
  changed();
  return 0;
}

std::uint32_t SimWlanApi::delete_profile(WlanHandle handle, const Guid& iface, std::u16string_view name) {
  {
    Guard l(mu_);
    if (auto e = check_locked("delete_profile", handle, &iface)) return e;
    const std::string n = base::utf16_to_utf8(name);
    if (!std::erase_if(profiles_, [&](const SimWifiProfile& p) { return p.name == n; })) return kErrorNotFound;
    // Deleting the profile in use also ends the connection, since connected_ must name a stored
    // profile. An empty connected_ never equals `n`.
    if (connected_ == n) connected_.reset();
  }
  changed();
  return 0;
}

// Changes nothing; the caller sets connected_ on 0. The checks run from range to security to key,
// so the first mismatch gives the reason. When an SSID repeats, only its first entry is tried.
std::uint32_t SimWlanApi::attempt_locked(const SimWifiProfile& p) {
  auto it = std::find_if(networks_.begin(), networks_.end(), [&](const SimWifiNetwork& n) { return n.ssid == p.ssid; });
  if (it == networks_.end()) return kReasonNotInRange;
  if (authentication_of(*it) != p.authentication) return kReasonSecurityMismatch;
  // An absent key differs from every string, so a keyless profile never joins a secured network.
  // For an open network the key is ignored.
  if (it->secure && p.key != it->password) return kReasonKeyMismatch;
  return 0;
}

// Returning 0 means that the request was accepted, not that it connected; the outcome travels in
// the notification. A failed attempt leaves an earlier connection in place.
std::uint32_t SimWlanApi::connect(WlanHandle handle, const Guid& iface, std::u16string_view profile) {
  platform::WlanNotification note;
  std::vector<std::function<void(const platform::WlanNotification&)>> told;
  {
    Guard l(mu_);
    if (auto e = check_locked("connect", handle, &iface)) return e;
    if (!wifi_on()) return kErrorRadioOff;
    const std::string name = base::utf16_to_utf8(profile);
    const SimWifiProfile* p = profile_locked(name);
    if (!p) return kErrorNotFound;
    // A second fault point: one on "connect" fails the call itself, one on "connect_result" lets
    // the call succeed and decides the attempt.
    const auto fault = faults_.take("connect_result");
    if (fault && fault->kind != DeviceFault::Kind::kFail) return 0;  // never settled
    note.interface_guid = kInterface;
    note.profile_name = std::u16string(profile);
    note.reason = fault ? kReasonFault : attempt_locked(*p);
    note.code = note.reason == 0 ? platform::kWlanAcmConnectionComplete : platform::kWlanAcmConnectionAttemptFail;
    if (note.reason == 0) connected_ = name;
    // Callbacks are copied out and run after the lock is gone, so a client may call this API from
    // inside its own. All registered handles are told, not only the one that asked.
    for (const auto& [h, cb] : handles_)
      if (cb) told.push_back(cb);
  }
  changed();
  for (const auto& cb : told) cb(note);
  return 0;
}

std::uint32_t SimWlanApi::disconnect(WlanHandle handle, const Guid& iface) {
  {
    Guard l(mu_);
    if (auto e = check_locked("disconnect", handle, &iface)) return e;
    // Succeeds without a connection too, and sends no WLAN notification to the registered clients.
    connected_.reset();
  }
  changed();
  return 0;
}

std::uint32_t SimWlanApi::register_notification(WlanHandle handle, std::function<void(const platform::WlanNotification&)> callback) {
  Guard l(mu_);
  if (auto e = check_locked("register_notification", handle, nullptr)) return e;
  // Replaces the handle's earlier callback; passing an empty function unregisters it.
  handles_[handle] = std::move(callback);
  return 0;
}

base::Result<std::unique_ptr<platform::ConnectionProfile>> SimWlanApi::internet_connection_profile() {
  // Must come before the Guard below, because fail_now locks mu_ itself and would deadlock.
  QB_TRY_OK(fail_now("internet_profile"));
  const bool on = wifi_on();
  Guard l(mu_);
  if (ethernet_) return std::unique_ptr<platform::ConnectionProfile>(std::make_unique<SimConnectionProfile>(*this, false, u"Ethernet"));
  // A null profile without an error means no internet connection; callers must check for it.
  if (!connected_ || !on || !present_ || !service_) return std::unique_ptr<platform::ConnectionProfile>();
  return std::unique_ptr<platform::ConnectionProfile>(std::make_unique<SimConnectionProfile>(*this, true, base::utf8_to_utf16(*connected_)));
}

base::Status SimWlanApi::fail_now(std::string_view call) {
  Guard l(mu_);
  if (faults_.take(call)) return base::err(fault_text(call));
  return {};
}

void SimWlanApi::set_networks(std::vector<SimWifiNetwork> networks) {
  {
    Guard l(mu_);
    networks_ = std::move(networks);
  }
  changed();
}

void SimWlanApi::save_profile(SimWifiProfile profile) {
  {
    Guard l(mu_);
    // Unlike set_profile, this replaces without asking and moves the profile to the end of the
    // list.
    std::erase_if(profiles_, [&](const SimWifiProfile& p) { return p.name == profile.name; });
    profiles_.push_back(std::move(profile));
  }
  changed();
}

base::Status SimWlanApi::forget(const std::string& name) {
  {
    Guard l(mu_);
    if (!std::erase_if(profiles_, [&](const SimWifiProfile& p) { return p.name == name; })) return base::err("no profile " + name);
    if (connected_ == name) connected_.reset();
  }
  changed();
  return {};
}

// Looks at neither the radio nor the faults: a join made with the radio off is stored and shows
// once the radio is on.
base::Status SimWlanApi::join(const std::string& name) {
  {
    Guard l(mu_);
    const SimWifiProfile* p = profile_locked(name);
    if (!p) return base::err("no profile " + name);
    if (const auto why = attempt_locked(*p)) return base::err("the network does not take the profile (reason " + std::to_string(why) + ")");
    connected_ = name;
  }
  changed();
  return {};
}

void SimWlanApi::leave() {
  {
    Guard l(mu_);
    connected_.reset();
  }
  changed();
}

void SimWlanApi::set_ethernet(bool on) {
  {
    Guard l(mu_);
    ethernet_ = on;
  }
  changed();
}

void SimWlanApi::set_adapter(bool present, bool service) {
  {
    Guard l(mu_);
    present_ = present;
    service_ = service;
    // Putting the adapter or service back does not restore the connection, whereas one hidden by
    // the radio returns with it.
    if (!present || !service) connected_.reset();
  }
  changed();
}

base::Status SimWlanApi::set_fault(const Json& args) {
  {
    Guard l(mu_);
    // Arguments that are refused return from here, so no change is announced.
    QB_TRY_OK(faults_.set(args));
  }
  changed();
  return {};
}

Json SimWlanApi::snapshot() {
  const bool on = wifi_on();
  Guard l(mu_);
  Json networks = Json::array();
  // An SSID is raw bytes and need not be UTF-8: "ssid" is for reading, "ssidHex" is exact.
  for (const auto& n : networks_)
    networks.push_back({{"ssid", base::utf8_lossy(n.ssid)}, {"ssidHex", base::to_hex(n.ssid)}, {"signal", n.signal},
                        {"secure", n.secure}, {"auth", n.auth}, {"password", n.password}});
  // The saved keys are the user's: they stay out of the snapshot.
  Json profiles = Json::array();
  for (const auto& p : profiles_)
    profiles.push_back({{"name", p.name}, {"ssidHex", base::to_hex(p.ssid)}, {"authentication", p.authentication},
                        {"allUsers", p.all_users}});
  return {{"present", present_},
          {"service", service_},
          {"radioOn", on},
          {"ethernet", ethernet_},
          {"connected", connected_ && on ? Json(*connected_) : Json()},
          {"networks", std::move(networks)},
          {"profiles", std::move(profiles)},
          {"scans", scans_},
          {"openHandles", handles_.size()},
          {"faults", faults_.json()}};
}

}  // namespace sim
