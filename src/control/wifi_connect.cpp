/*
 * Joins a Wi-Fi network by one of two routes, and leaves the current one. With a saved profile the
 * request is simply handed to Windows. Without one, the security and password are checked first,
 * then join_new registers a listener, writes a profile, connects and blocks the calling thread
 * until the shared Outcome is settled or the time runs out. The WlanSession opened on either route
 * closes its handle when the command returns.
 */
#include "control/wifi_connect.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "base/utf16.h"
#include "control/wifi_failure.h"
#include "control/wifi_list.h"
#include "control/wifi_profile.h"
#include "control/wifi_session.h"
#include "state/lang.h"

namespace control {

namespace {

constexpr state::TextTriple kRejected{"Windows didn't accept the network", "Windows no aceptó esa red",
                                      "Windows n'a pas accepté ce réseau"};
constexpr state::TextTriple kUnsupported{
    "This network's security isn't supported here; join it from Windows' Wi-Fi settings",
    "La seguridad de esta red no se admite aquí; conéctate desde la configuración de Wi-Fi de Windows",
    "La sécurité de ce réseau n'est pas prise en charge ici ; connectez-vous depuis les paramètres Wi-Fi de Windows"};
// Win32 ERROR_TIMEOUT. It has to equal the 1460 row in the table of wifi_failure.cpp, which gives
// a silent attempt its wording.
constexpr std::uint32_t kErrorTimeout = 1460;

base::Error with_code(const state::TextTriple& t, std::uint32_t code) {
  return base::err(std::string(state::pick_text(t)) + " (" + std::to_string(code) + ")");
}

// How Windows settles one connection attempt: 0 connected, else its reason code.
class Outcome {
 public:
  void tell(std::uint32_t reason) {
    std::lock_guard l(mu_);
    // The first reason told wins: after a 0, a later failure leaves the result at 0.
    if (!reason_) reason_ = reason;
    cv_.notify_all();
  }
  std::optional<std::uint32_t> wait(std::chrono::milliseconds limit) {
    std::unique_lock l(mu_);
    // The predicate lets an answer told before the wait began return at once and ignores spurious
    // wakeups. When the limit passes, reason_ is still empty and the caller gets nullopt.
    cv_.wait_for(l, limit, [&] { return reason_.has_value(); });
    return reason_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<std::uint32_t> reason_;
};

// The raw bytes of the SSID the list shows as `ssid`: those of the first entry with that text,
// or the text's own bytes when Windows no longer lists it.
std::string raw_bytes_of(platform::WlanApi& api, const WlanSession& s, const std::string& ssid) {
  // The shown text can differ from the real SSID. A lone byte E9 is shown as U+FFFD, whose own
  // bytes are EF BF BD, and a profile made from those would name another network. Hence the lookup
  // in the list.
  std::optional<std::vector<platform::WlanAvailableNetwork>> list;
  if (api.available_networks(s.handle(), s.iface(), 0, list) == 0 && list)
    for (const auto& e : *list)
      if (ssid_text(e) == ssid) return raw_ssid(e);
  return ssid;
}

base::Status join_new(platform::WlanApi& api, const WlanSession& s, const WifiJoin& join, const ProfileSecurity& security,
                      std::chrono::milliseconds wait) {
  // The same name goes into the document, the notification filter, the connect call and the
  // deletion; if one differed, the answer would be missed or the profile left behind.
  const std::string name = profile_name_for(join.ssid);
  const std::u16string name16 = base::utf8_to_utf16(name);
  // Told before connecting, so the answer cannot come before anyone listens.
  auto outcome = std::make_shared<Outcome>();
  const platform::Guid iface = s.iface();
  // The callback holds copies and a share of the Outcome, so it refers to no local variable of
  // this function.
  const auto registered = api.register_notification(s.handle(), [outcome, iface, name16](const platform::WlanNotification& n) {
    if (n.interface_guid != iface || n.profile_name != name16) return;
    // Only completion with reason 0 counts as connected. A completion with another reason passes
    // that reason on, and a failed attempt with reason 0 passes the notification code instead, so
    // that it is not taken for success.
    if (n.code == platform::kWlanAcmConnectionComplete || n.code == platform::kWlanAcmConnectionAttemptFail)
      outcome->tell(n.code == platform::kWlanAcmConnectionComplete && n.reason == 0 ? 0 : (n.reason ? n.reason : n.code));
  });
  if (registered != 0) return connect_failure(registered);

  const std::u16string xml = base::utf8_to_utf16(wlan_profile_xml(name, raw_bytes_of(api, s, join.ssid), security, join.password));
  std::uint32_t reason = 0;
  if (const auto code = api.set_profile(s.handle(), s.iface(), platform::kWlanProfileUser, xml, true, reason))
    return with_code(kRejected, code);
  // A 0 from connect means only that the request was accepted; the real result comes from the
  // wait, where no answer becomes kErrorTimeout.
  std::uint32_t failure = api.connect(s.handle(), s.iface(), name16);
  if (failure == 0) failure = outcome->wait(wait).value_or(kErrorTimeout);
  if (failure == 0) return {};
  // A profile the network did not take is not kept as a saved network.
  (void)api.delete_profile(s.handle(), s.iface(), name16);
  return connect_failure(failure);
}

}  // namespace

base::Status control_wifi_connect(platform::WlanApi& api, const WifiJoin& join, std::chrono::milliseconds wait) {
  if (join.profile.empty()) {
    // What Windows would refuse is refused before Windows is asked anything.
    const auto security = profile_security(join.secure, join.auth);
    if (!security) return state::text_error(kUnsupported);
    // Only an open network has shared_key false; its password is neither checked here nor written
    // to the profile.
    if (security->shared_key) QB_TRY_OK(check_passphrase(join.password));
    QB_TRY(session, WlanSession::open(api));
    return join_new(api, *session, join, *security, wait);
  }
  QB_TRY(session, WlanSession::open(api));
  if (const auto code = api.connect(session->handle(), session->iface(), base::utf8_to_utf16(join.profile)))
    return connect_failure(code);
  return {};
}

base::Status control_wifi_disconnect(platform::WlanApi& api) {
  QB_TRY(session, WlanSession::open(api));
  if (const auto code = api.disconnect(session->handle(), session->iface())) return wlan_error(code);
  return {};
}

}  // namespace control
