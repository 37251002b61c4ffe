/*
 * Prepares and writes the XML profile for a network that has none yet. The security flag and
 * number become the profile's authentication and encryption names, the password is checked, and
 * the SSID text is made fit for XML before wlan_profile_xml joins the pieces. That last step
 * checks nothing itself, so the caller must have refused unsupported security and bad passwords
 * beforehand.
 */
#include "control/wifi_profile.h"

#include <algorithm>

#include "base/hex.h"
#include "base/unicode.h"
#include "state/lang.h"

namespace control {
namespace {

constexpr state::TextTriple kNotAscii{
    "The password can only hold plain letters, digits and symbols (no accents, emoji or tabs)",
    "La contraseña solo puede llevar letras, cifras y símbolos sencillos (sin acentos, emojis ni tabuladores)",
    "Le mot de passe ne peut contenir que des lettres, chiffres et symboles simples (sans accents, emojis ni tabulations)"};
constexpr state::TextTriple kBadLength{
    "The password must be 8 to 63 characters long, or 64 hexadecimal digits",
    "La contraseña debe tener de 8 a 63 caracteres, o 64 dígitos hexadecimales",
    "Le mot de passe doit compter de 8 à 63 caractères, ou 64 chiffres hexadécimaux"};

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each input byte is looked at once and the output is not scanned again, so the ampersand that
  // begins an entity is not escaped a second time. Bytes of multi-byte UTF-8 characters match no
  // case and pass unchanged.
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
  // `auth` is ignored for an open network.
  if (!secure) return ProfileSecurity{"open", "none", false};
  switch (auth) {
    case 4: return ProfileSecurity{"WPAPSK", "AES", true};    // WPA-PSK
    case 7: return ProfileSecurity{"WPA2PSK", "AES", true};   // RSNA-PSK, WPA2-Personal
    case 9: return ProfileSecurity{"WPA3SAE", "AES", true};   // WPA3-Personal
    default: return std::nullopt;
  }
}

bool is_hex_key(std::string_view password) {
  return password.size() == 64 && std::all_of(password.begin(), password.end(), is_hex_digit);
}

base::Status check_passphrase(std::string_view password) {
  // Bytes of non-ASCII characters lie above 0x7E and are refused here. The length test has to come
  // after this, since only then does one byte equal one character.
  for (unsigned char c : password)
    if (c < 0x20 || c > 0x7E) return state::text_error(kNotAscii);
  // An empty password fails here, 63 characters pass, and 64 pass only if each is a hexadecimal
  // digit.
  if ((password.size() < 8 || password.size() > 63) && !is_hex_key(password)) return state::text_error(kBadLength);
  return {};
}

std::string profile_name_for(std::string_view ssid) {
  std::string out;
  // Invalid sequences are replaced first, so the loop below decodes valid UTF-8.
  const std::string text = base::utf8_lossy(ssid);
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto [c, len] = base::utf8_decode(rest);
    // Tabs and line breaks are below 0x20 and are replaced as well.
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
      base::utf8_append(out, 0xFFFD);
    else
      out.append(rest.substr(0, len));
    // Advances by the length read, not the length written: a tab takes one byte of input but adds
    // the three bytes of U+FFFD.
    rest.remove_prefix(len);
  }
  return out;
}

std::string wlan_profile_xml(std::string_view name, std::string_view raw_ssid, const ProfileSecurity& security,
                             std::string_view password) {
  const std::string escaped = xml_escape(name);
  std::string xml = "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">";
  xml += "<name>" + escaped + "</name>";
  // The hexadecimal form carries the exact bytes, which the name may have lost: "Cafe" becomes
  // 43616665.
  xml += "<SSIDConfig><SSID><hex>" + base::to_hex(raw_ssid, base::HexCase::kUpper) + "</hex><name>" + escaped +
         "</name></SSID></SSIDConfig>";
  xml += "<connectionType>ESS</connectionType><connectionMode>auto</connectionMode>";
  xml += "<MSM><security><authEncryption><authentication>" + std::string(security.authentication) + "</authentication><encryption>" +
         std::string(security.encryption) + "</encryption><useOneX>false</useOneX></authEncryption>";
  // A password of 64 hexadecimal digits is written as networkKey, a shorter one as passPhrase. It
  // is escaped because printable ASCII includes the ampersand and angle brackets. The key material
  // is stored unencrypted, as `protected` false states, so the returned string contains the
  // password.
  if (security.shared_key)
    xml += std::string("<sharedKey><keyType>") + (is_hex_key(password) ? "networkKey" : "passPhrase") +
           "</keyType><protected>false</protected><keyMaterial>" + xml_escape(password) + "</keyMaterial></sharedKey>";
  xml += "</security></MSM></WLANProfile>";
  return xml;
}

}  // namespace control
