/*
 * Wraps the WLAN API behind platform types, returning the system's own error codes unchanged.
 * Lists are copied into our vectors and the API's memory is freed before a method returns.
 * Notifications take another path: register_notification keeps the callback on the heap and gives
 * its address to the system, which passes it back to on_notification on a thread of its own. The
 * callback therefore has to live until its handle is closed; callbacks_ holds it until then,
 * guarded by mu_.
 */
#include "platform/win32/win_wlan.h"

#include <windows.h>
#include <wlanapi.h>

#include <cstring>
#include <string>

namespace win32 {
namespace {

HANDLE to_handle(platform::WlanHandle h) { return reinterpret_cast<HANDLE>(h); }

// Copies the bytes as they lie in memory, so platform::Guid holds them in that order and not as
// printed: a Data1 of 0x11223344 begins with 44 33 22 11.
GUID to_guid(const platform::Guid& g) {
  GUID out;
  static_assert(sizeof(out) == sizeof(g));
  std::memcpy(&out, g.data(), sizeof(out));
  return out;
}

platform::Guid from_guid(const GUID& g) {
  platform::Guid out;
  std::memcpy(out.data(), &g, sizeof(g));
  return out;
}

// A NUL-terminated copy of a name or document the API reads.
std::wstring wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

// The API's names sit in fixed arrays; max stops the scan if no NUL turns up within the array.
std::u16string text_of(const WCHAR* s, std::size_t max) {
  std::size_t n = 0;
  while (n < max && s[n]) ++n;
  return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}

void CALLBACK on_notification(PWLAN_NOTIFICATION_DATA data, PVOID context) {
  if (!data || data->NotificationSource != WLAN_NOTIFICATION_SOURCE_ACM) return;
  platform::WlanNotification n;
  n.interface_guid = from_guid(data->InterfaceGuid);
  n.code = data->NotificationCode;
  // These codes come with connection data; for others the name and reason keep their defaults. The
  // struct ends in a one-character array for variable text, so the size check leaves that
  // character out.
  if ((n.code == wlan_notification_acm_connection_complete || n.code == wlan_notification_acm_connection_attempt_fail ||
       n.code == wlan_notification_acm_connection_start || n.code == wlan_notification_acm_disconnected ||
       n.code == wlan_notification_acm_disconnecting) &&
      data->pData && data->dwDataSize >= sizeof(WLAN_CONNECTION_NOTIFICATION_DATA) - sizeof(WCHAR)) {
    const auto* c = static_cast<const WLAN_CONNECTION_NOTIFICATION_DATA*>(data->pData);
    n.profile_name = text_of(c->strProfileName, WLAN_MAX_NAME_LENGTH);
    n.reason = c->wlanReasonCode;
  }
  (*static_cast<std::function<void(const platform::WlanNotification&)>*>(context))(n);
}

}  // namespace

// Takes no lock, so no other thread may still be using the object. Handles that never registered a
// callback are not known here and remain the caller's to close.
WinWlan::~WinWlan() {
  // Handles still open stop calling back before their callbacks go.
  for (auto& [h, cb] : callbacks_) WlanCloseHandle(to_handle(h), nullptr);
}

std::uint32_t WinWlan::open_handle(std::uint32_t client_version, platform::WlanHandle& handle) {
  DWORD negotiated = 0;
  HANDLE h = nullptr;
  const DWORD e = WlanOpenHandle(client_version, nullptr, &negotiated, &h);
  // On failure the caller's handle is left as it was.
  if (e == ERROR_SUCCESS) handle = reinterpret_cast<platform::WlanHandle>(h);
  return e;
}

std::uint32_t WinWlan::close_handle(platform::WlanHandle handle) {
  // Closing waits for a callback in progress, so the erase below cannot destroy one that is
  // running. For the same reason this must not be called from inside a callback of that handle.
  // mu_ is not held during the wait, so a running callback that needs it can finish.
  const DWORD e = WlanCloseHandle(to_handle(handle), nullptr);
  if (e == ERROR_SUCCESS) {
    std::lock_guard l(mu_);
    callbacks_.erase(handle);
  }
  return e;
}

std::uint32_t WinWlan::enum_interfaces(platform::WlanHandle handle, std::optional<std::vector<platform::WlanInterface>>& list) {
  // An empty optional means the call failed; a list with no entries means it worked and found no
  // interface.
  list.reset();
  PWLAN_INTERFACE_INFO_LIST raw = nullptr;
  const DWORD e = WlanEnumInterfaces(to_handle(handle), nullptr, &raw);
  if (e != ERROR_SUCCESS || !raw) return e;
  list.emplace();
  for (DWORD i = 0; i < raw->dwNumberOfItems; ++i) {
    const WLAN_INTERFACE_INFO& info = raw->InterfaceInfo[i];
    list->push_back({from_guid(info.InterfaceGuid), text_of(info.strInterfaceDescription, WLAN_MAX_NAME_LENGTH),
                     static_cast<int>(info.isState)});
  }
  WlanFreeMemory(raw);
  return e;
}

std::uint32_t WinWlan::scan(platform::WlanHandle handle, const platform::Guid& iface) {
  const GUID g = to_guid(iface);
  // Success means the scan was started. Its end is announced through the notifications, after
  // which available_networks has fresh results.
  return WlanScan(to_handle(handle), &g, nullptr, nullptr, nullptr);
}

std::uint32_t WinWlan::available_networks(platform::WlanHandle handle, const platform::Guid& iface, std::uint32_t flags,
                                          std::optional<std::vector<platform::WlanAvailableNetwork>>& list) {
  list.reset();
  const GUID g = to_guid(iface);
  PWLAN_AVAILABLE_NETWORK_LIST raw = nullptr;
  const DWORD e = WlanGetAvailableNetworkList(to_handle(handle), &g, flags, nullptr, &raw);
  if (e != ERROR_SUCCESS || !raw) return e;
  list.emplace();
  for (DWORD i = 0; i < raw->dwNumberOfItems; ++i) {
    const WLAN_AVAILABLE_NETWORK& n = raw->Network[i];
    platform::WlanAvailableNetwork out;
    // Copies the whole fixed array, NUL and what follows it included, so the target must be at
    // least as large.
    std::memcpy(out.profile_name.data(), n.strProfileName, sizeof(n.strProfileName));
    out.ssid_length = n.dot11Ssid.uSSIDLength;  // as stated: the core checks it against the bytes
    std::memcpy(out.ssid.data(), n.dot11Ssid.ucSSID, sizeof(n.dot11Ssid.ucSSID));
    out.signal_quality = n.wlanSignalQuality;
    out.security_enabled = n.bSecurityEnabled != FALSE;
    out.default_auth = static_cast<std::int32_t>(n.dot11DefaultAuthAlgorithm);
    out.default_cipher = static_cast<std::int32_t>(n.dot11DefaultCipherAlgorithm);
    out.flags = n.dwFlags;
    list->push_back(out);
  }
  WlanFreeMemory(raw);
  return e;
}

std::uint32_t WinWlan::set_profile(platform::WlanHandle handle, const platform::Guid& iface, std::uint32_t flags,
                                   std::u16string_view xml, bool overwrite, std::uint32_t& reason) {
  const GUID g = to_guid(iface);
  const std::wstring doc = wide(xml);
  DWORD r = 0;
  const DWORD e = WlanSetProfile(to_handle(handle), &g, flags, doc.c_str(), nullptr, overwrite ? TRUE : FALSE, nullptr, &r);
  // Handed over on failure too, since that is when it explains why the profile was refused; 0 if
  // the API gave none.
  reason = r;
  return e;
}

std::uint32_t WinWlan::delete_profile(platform::WlanHandle handle, const platform::Guid& iface, std::u16string_view name) {
  const GUID g = to_guid(iface);
  const std::wstring n = wide(name);
  return WlanDeleteProfile(to_handle(handle), &g, n.c_str(), nullptr);
}

// Connects through a profile already saved on the interface, which supplies the network name and
// key. Success means the attempt has begun; the outcome arrives as a connection_complete or
// attempt_fail notification.
std::uint32_t WinWlan::connect(platform::WlanHandle handle, const platform::Guid& iface, std::u16string_view profile) {
  const GUID g = to_guid(iface);
  const std::wstring n = wide(profile);
  WLAN_CONNECTION_PARAMETERS p{};
  p.wlanConnectionMode = wlan_connection_mode_profile;
  p.strProfile = n.c_str();
  p.dot11BssType = dot11_BSS_type_any;
  return WlanConnect(to_handle(handle), &g, &p, nullptr);
}

std::uint32_t WinWlan::disconnect(platform::WlanHandle handle, const platform::Guid& iface) {
  const GUID g = to_guid(iface);
  return WlanDisconnect(to_handle(handle), &g, nullptr);
}

std::uint32_t WinWlan::register_notification(platform::WlanHandle handle, Callback callback) {
  // On the heap so that its address stays the same when the pointer is moved into callbacks_ or
  // the vector grows; the system holds that raw address.
  auto cb = std::make_unique<Callback>(std::move(callback));
  std::lock_guard l(mu_);
  DWORD previous = 0;
  const DWORD e = WlanRegisterNotification(to_handle(handle), WLAN_NOTIFICATION_SOURCE_ACM, TRUE, on_notification, cb.get(),
                                           nullptr, &previous);
  // Added to the handle's list instead of replacing an earlier callback, which stays alive until
  // the handle is closed. If registration failed, cb is freed on return.
  if (e == ERROR_SUCCESS) callbacks_[handle].push_back(std::move(cb));
  return e;
}

}  // namespace win32
