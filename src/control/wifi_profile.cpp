#include "control/wifi_profile.h"

#include "base/hex.h"
#include "base/unicode.h"

namespace control {

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<ProfileSecurity> profile_security(bool secure, std::int32_t auth) {
  if (!secure) return ProfileSecurity{"open", "none", false};
  switch (auth) {
    case 4: return ProfileSecurity{"WPAPSK", "AES", true};    // WPA-PSK
    case 7: return ProfileSecurity{"WPA2PSK", "AES", true};   // RSNA-PSK, WPA2-Personal
    case 9: return ProfileSecurity{"WPA3SAE", "AES", true};   // WPA3-Personal
    default: return std::nullopt;
  }
}

std::string profile_name_for(std::string_view ssid) {
  std::string out;
  const std::string text = base::utf8_lossy(ssid);
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto [c, len] = base::utf8_decode(rest);
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
      base::utf8_append(out, 0xFFFD);
    else
      out.append(rest.substr(0, len));
    rest.remove_prefix(len);
  }
  return out;
}

std::string wlan_profile_xml(std::string_view name, std::string_view raw_ssid, const ProfileSecurity& security,
                             std::string_view password) {
  const std::string escaped = xml_escape(name);
  std::string xml = "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">";
  xml += "<name>" + escaped + "</name>";
  xml += "<SSIDConfig><SSID><hex>" + base::to_hex(raw_ssid, base::HexCase::kUpper) + "</hex><name>" + escaped +
         "</name></SSID></SSIDConfig>";
  xml += "<connectionType>ESS</connectionType><connectionMode>auto</connectionMode>";
  xml += "<MSM><security><authEncryption><authentication>" + std::string(security.authentication) + "</authentication><encryption>" +
         std::string(security.encryption) + "</encryption><useOneX>false</useOneX></authEncryption>";
  if (security.shared_key)
    xml += "<sharedKey><keyType>passPhrase</keyType><protected>false</protected><keyMaterial>" + xml_escape(password) +
           "</keyMaterial></sharedKey>";
  xml += "</security></MSM></WLANProfile>";
  return xml;
}

}  // namespace control
