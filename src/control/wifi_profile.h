// The WLAN profile document written for a network Windows does not know yet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace control {

// Ampersands first, then < > " and ' as their entities.
std::string xml_escape(std::string_view text);

// The profile's authentication and encryption for a network's security; nullopt when a
// passphrase profile cannot express it (WEP, 802.1X enterprise networks, OWE, unknown numbers).
struct ProfileSecurity {
  std::string_view authentication;
  std::string_view encryption;
  bool shared_key = false;
};
std::optional<ProfileSecurity> profile_security(bool secure, std::int32_t auth);

// A password Windows takes for a passphrase network: 8 to 63 printable ASCII characters, or a key
// of 64 hexadecimal digits. Otherwise what is wrong with it, in the UI language; the password
// itself is never part of the text.
base::Status check_passphrase(std::string_view password);
// True for a key of 64 hexadecimal digits, which the profile carries as a network key.
bool is_hex_key(std::string_view password);

// The name a new profile gets for an SSID's text: the text itself, with the characters XML
// cannot carry (control characters, U+FFFE, U+FFFF) replaced by U+FFFD.
std::string profile_name_for(std::string_view ssid);

// The document on one line: the profile `name`, the SSID by its raw bytes in hexadecimal (and
// by name), connecting automatically, and for a secured network the passphrase (or hex key).
std::string wlan_profile_xml(std::string_view name, std::string_view raw_ssid, const ProfileSecurity& security,
                             std::string_view password);

}  // namespace control
