// The wifi_* control operations of sim_wlan.h.
#include "base/hex.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_wlan.h"

namespace sim {
using base::Json;

namespace {

// `ssid` as text or `ssidHex` as raw bytes, 1 to 32 bytes.
base::Result<std::string> ssid_arg(const Json& args) {
  std::string ssid;
  // When both are given, `ssidHex` wins and `ssid` is not looked at.
  if (args.contains("ssidHex")) {
    QB_TRY(hex, get_string(args, "ssidHex"));
    auto bytes = base::from_hex(*hex);
    if (!bytes) return base::err("`ssidHex` must be hexadecimal");
    ssid = *bytes;
  } else {
    QB_TRY(text, get_string(args, "ssid"));
    ssid = *text;
  }
  // The limit counts bytes, not characters: 11 characters of 3 bytes each make 33 and are refused.
  if (ssid.empty() || ssid.size() > 32) return base::err("the SSID must be 1 to 32 bytes");
  return ssid;
}

base::Result<SimWifiNetwork> network_arg(const Json& n) {
  if (!n.is_object()) return base::err("each network must be an object");
  SimWifiNetwork out;
  QB_TRY(ssid, ssid_arg(n));
  out.ssid = *ssid;
  // Not compared with the real size, and allowed past 32, so that a network can state a length its
  // bytes do not have.
  if (n.contains("length")) {
    QB_TRY(length, get_int(n, "length"));
    if (*length < 0 || *length > 255) return base::err("`length` must be from 0 to 255");
    out.length = static_cast<std::uint32_t>(*length);
  }
  if (n.contains("signal")) {
    QB_TRY(signal, get_int(n, "signal"));
    if (*signal < 0 || *signal > 100) return base::err("`signal` must be from 0 to 100");
    out.signal = static_cast<std::uint32_t>(*signal);
  }
  QB_TRY(secure, get_bool_or(n, "secure", true));
  out.secure = *secure;
  // The default follows `secure`. An explicit `auth` below replaces it, but on an unsecured
  // network that number is only reported, as authentication_of answers "open" first.
  out.auth = out.secure ? platform::kAuthRsnaPsk : platform::kAuthOpen;
  if (n.contains("auth")) {
    QB_TRY(auth, get_int(n, "auth"));
    if (*auth < 0 || *auth > 0x7FFFFFFF) return base::err("`auth` must be a DOT11_AUTH_ALGORITHM number");
    out.auth = static_cast<std::int32_t>(*auth);
  }
  if (n.contains("password")) {
    QB_TRY(password, get_string(n, "password"));
    out.password = *password;
  }
  return out;
}

}  // namespace

std::optional<base::Result<Json>> apply_wlan_control(SimPlatform& sim, std::string_view op, const Json& args) {
  // Throws std::bad_cast if the platform's WLAN API is not the simulated one.
  auto& api = dynamic_cast<SimWlanApi&>(sim.wlan_api());
  if (op == "wifi_networks") {
    if (!args.contains("networks") || !args["networks"].is_array()) return base::err("`networks` must be an array");
    // Filled completely before it is handed over, so one bad entry leaves the current networks
    // untouched.
    std::vector<SimWifiNetwork> list;
    for (const auto& n : args["networks"]) {
      QB_TRY(network, network_arg(n));
      list.push_back(std::move(*network));
    }
    api.set_networks(std::move(list));
    return Json::object();
  }
  if (op == "wifi_profile") {
    QB_TRY(ssid, ssid_arg(args));
    QB_TRY(name, get_opt_string(args, "name"));
    QB_TRY(authentication, get_opt_string(args, "authentication"));
    QB_TRY(password, get_opt_string(args, "password"));
    // The name falls back to the SSID and the authentication to WPA2PSK, so a profile for an open
    // network has to say "open". Without a password the profile has no key.
    api.save_profile({name->value_or(*ssid), *ssid, authentication->value_or("WPA2PSK"), *password, false});
    return Json::object();
  }
  if (op == "wifi_forget" || op == "wifi_join") {
    QB_TRY(name, get_string(args, "name"));
    return empty_or_error(op == "wifi_forget" ? api.forget(*name) : api.join(*name));
  }
  if (op == "wifi_leave") {
    api.leave();
    return Json::object();
  }
  if (op == "wifi_ethernet") {
    QB_TRY(on, get_bool_or(args, "on", true));
    api.set_ethernet(*on);
    return Json::object();
  }
  if (op == "wifi_adapter") {
    // A field left out keeps its current value: {present: false} takes the adapter out and leaves
    // the service as it is.
    const Json now = api.snapshot();
    QB_TRY(present, get_bool_or(args, "present", now["present"].get<bool>()));
    QB_TRY(service, get_bool_or(args, "service", now["service"].get<bool>()));
    api.set_adapter(*present, *service);
    return Json::object();
  }
  if (op == "wifi_fault") return empty_or_error(api.set_fault(args));
  // Tells the caller that the operation is not one of these, which differs from an operation that
  // failed.
  return std::nullopt;
}

}  // namespace sim
