// The sim's reading of a WLAN profile document, as strict as Windows' schema check is for the
// parts the sim models: well-formed XML with only XML characters, the profile namespace, a name,
// the SSID (its hex form wins over its name), and the security the sim's networks can have.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace sim {

struct WlanProfileDoc {
  std::string name;            // the profile's name
  std::string ssid;            // raw bytes
  std::string authentication;  // "open", "WPAPSK", "WPA2PSK", "WPA3SAE", ...
  std::string encryption;      // "none", "AES", ...
  std::optional<std::string> key;  // the passphrase of a secured profile
};

// The profile, or why Windows would refuse it.
base::Result<WlanProfileDoc> read_wlan_profile(std::u16string_view xml);

}  // namespace sim
