/*
 * Turns the XML of a WLAN profile into a WlanProfileDoc, or an error naming the first rule it
 * breaks. Reader parses a small, strict part of XML in one forward pass and builds a tree of Nodes
 * that own their strings. read_wlan_profile then picks values out of the tree by path and checks
 * that SSID, authentication, encryption, 802.1X and key fit together. Set_profile stores only what
 * passes here.
 */
#include "platform/sim/sim_wlan_profile.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "base/hex.h"
#include "base/unicode.h"
#include "base/utf16.h"

namespace sim {

namespace {

constexpr std::string_view kNamespace = "http://www.microsoft.com/networking/WLAN/profile/v1";

// `text` joins all character data directly inside the element, so <a>x<b/>y</a> gives "xy". White
// space is kept, which matters for leaf values such as a name.
struct Node {
  std::string name;
  std::string xmlns;
  std::string text;
  std::vector<std::unique_ptr<Node>> children;

  // Gives the first child of that name; later duplicates are ignored. Namespace prefixes are part
  // of the name.
  const Node* child(std::string_view n) const {
    for (const auto& c : children)
      if (c->name == n) return c.get();
    return nullptr;
  }
  // Null as soon as one step is missing, so callers need a single check for the whole path.
  const Node* path(std::initializer_list<std::string_view> names) const {
    const Node* n = this;
    for (auto name : names)
      if (!(n = n->child(name))) return nullptr;
    return n;
  }
};

// The characters XML 1.0 allows. Surrogates, 0xFFFE, 0xFFFF and control characters other than tab,
// line feed and carriage return are out.
bool xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// at_ is the position of the next unread byte and only moves forward. The Reader views the
// caller's text, which must live until document() returns.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  base::Result<std::unique_ptr<Node>> document() {
    // Matched byte for byte, so a declaration with an encoding, or white space before it, is
    // refused.
    constexpr std::string_view kDecl = "<?xml version=\"1.0\"?>";
    if (!s_.starts_with(kDecl)) return base::err("the document does not start with the XML declaration");
    at_ = kDecl.size();
    skip_space();
    auto root = element();
    if (!root) return root;
    skip_space();
    if (at_ != s_.size()) return base::err("text after the root element");
    return root;
  }

 private:
  void skip_space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r' || s_[at_] == '\n')) ++at_;
  }
  // Empty when no name character is next; callers treat that as an error. This is also how
  // comments and CDATA sections get refused, since `!` cannot start a name.
  std::string name() {
    const std::size_t start = at_;
    while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '_' || s_[at_] == ':' ||
                               s_[at_] == '-' || s_[at_] == '.'))
      ++at_;
    return std::string(s_.substr(start, at_ - start));
  }
  // Character data up to `stop`, with its references replaced.
  base::Result<std::string> chars(char stop) {
    std::string out;
    while (at_ < s_.size() && s_[at_] != stop) {
      // Reached only inside attribute values; in element text `<` is itself the stop character.
      if (s_[at_] == '<') return base::err("a raw `<` in text");
      if (s_[at_] == '&') {
        const auto end = s_.find(';', at_);
        if (end == std::string_view::npos) return base::err("an unfinished reference");
        const std::string_view ref = s_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        if (ref == "amp") out += '&';
        else if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
          const bool hex = ref[1] == 'x';
          char32_t c = 0;
          const auto digits = ref.substr(hex ? 2 : 1);
          // Eight digits at most keep the sum below within 32 bits: even FFFFFFFF fits.
          if (digits.empty() || digits.size() > 8) return base::err("a bad character reference");
          for (char d : digits) {
            const int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                          : hex && std::isxdigit(static_cast<unsigned char>(d)) ? (std::tolower(d) - 'a' + 10)
                                                                                : -1;
            if (v < 0) return base::err("a bad character reference");
            // For &#x41; this goes 0, 4, then 4 * 16 + 1 = 65, which is "A".
            c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
          }
          // Checked after decoding, so a reference cannot bring in what is refused as a plain
          // character, such as &#0;.
          if (!xml_char(c)) return base::err("a reference to a character XML does not allow");
          base::utf8_append(out, c);
        } else {
          return base::err("an unknown entity `&" + std::string(ref) + ";`");
        }
        continue;
      }
      const auto [c, len] = base::utf8_decode(s_.substr(at_));
      if (len == 0 || !xml_char(c)) return base::err("a character XML does not allow");
      out.append(s_.substr(at_, len));
      at_ += len;
    }
    return out;
  }
  // Expects at_ on `<` and leaves it just past the element's end. The first loop reads attributes,
  // the second text and children, calling itself for each child.
  base::Result<std::unique_ptr<Node>> element() {
    if (at_ >= s_.size() || s_[at_] != '<') return base::err("an element was expected");
    ++at_;
    auto node = std::make_unique<Node>();
    node->name = name();
    if (node->name.empty()) return base::err("an element without a name");
    for (;;) {
      skip_space();
      if (at_ >= s_.size()) return base::err("the document ends inside a tag");
      if (s_.substr(at_).starts_with("/>")) {
        at_ += 2;
        return node;
      }
      if (s_[at_] == '>') break;
      const std::string attr = name();
      // Only double quotes directly after the `=` are taken.
      if (attr.empty() || !s_.substr(at_).starts_with("=\"")) return base::err("a bad attribute in <" + node->name + ">");
      at_ += 2;
      auto value = chars('"');
      if (!value) return base::err(value.error());
      // chars() also stops at the end of the input, so the closing quote has to be confirmed
      // before it is skipped.
      if (at_ >= s_.size()) return base::err("an unfinished attribute");
      ++at_;
      // Other attributes are checked for form and dropped. The namespace is not passed down to
      // children; only the root's is tested.
      if (attr == "xmlns") node->xmlns = *value;
    }
    ++at_;
    for (;;) {
      auto text = chars('<');
      if (!text) return base::err(text.error());
      node->text += *text;
      if (at_ >= s_.size()) return base::err("<" + node->name + "> is not closed");
      if (s_.substr(at_).starts_with("</")) {
        at_ += 2;
        // The closing name must equal the opening one, with `>` right behind it.
        if (name() != node->name || at_ >= s_.size() || s_[at_] != '>') return base::err("<" + node->name + "> is closed wrongly");
        ++at_;
        return node;
      }
      auto child = element();
      if (!child) return child;
      node->children.push_back(std::move(*child));
    }
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

// A missing element reads as empty text, so the checks below treat absent and empty alike.
std::string text_of(const Node* n) { return n ? n->text : std::string(); }

bool is_one_of(std::string_view v, std::initializer_list<std::string_view> set) {
  for (auto s : set)
    if (v == s) return true;
  return false;
}

}  // namespace

base::Result<WlanProfileDoc> read_wlan_profile(std::u16string_view xml) {
  const std::string utf8 = base::utf16_to_utf8(xml);
  auto root = Reader(utf8).document();
  if (!root) return base::err(root.error());
  const Node& r = **root;
  if (r.name != "WLANProfile" || r.xmlns != kNamespace) return base::err("not a WLANProfile of the profile namespace");
  WlanProfileDoc doc;
  doc.name = text_of(r.child("name"));
  if (doc.name.empty()) return base::err("the profile has no name");
  const Node* ssid = r.path({"SSIDConfig", "SSID"});
  if (!ssid) return base::err("the profile has no SSID");
  // The hex form wins over the name, as it can carry bytes that are not text.
  if (const Node* hex = ssid->child("hex")) {
    auto bytes = base::from_hex(hex->text);
    if (!bytes || bytes->empty()) return base::err("the SSID's hex form is not hexadecimal");
    doc.ssid = *bytes;
  } else {
    doc.ssid = text_of(ssid->child("name"));
  }
  if (doc.ssid.empty() || doc.ssid.size() > 32) return base::err("the SSID must be 1 to 32 bytes");
  if (text_of(r.child("connectionType")) != "ESS") return base::err("only ESS networks are modelled");
  const Node* ae = r.path({"MSM", "security", "authEncryption"});
  if (!ae) return base::err("the profile has no authEncryption");
  doc.authentication = text_of(ae->child("authentication"));
  doc.encryption = text_of(ae->child("encryption"));
  const std::string one_x = text_of(ae->child("useOneX"));
  if (!is_one_of(doc.authentication, {"open", "shared", "WPA", "WPAPSK", "WPA2", "WPA2PSK", "WPA3SAE", "WPA3ENT", "WPA3ENT192", "OWE"}))
    return base::err("an unknown authentication");
  if (!is_one_of(doc.encryption, {"none", "WEP", "TKIP", "AES", "GCMP256"})) return base::err("an unknown encryption");
  const bool enterprise = is_one_of(doc.authentication, {"WPA", "WPA2", "WPA3ENT", "WPA3ENT192"});
  // Must hold in both directions: WPA2 without useOneX fails, and so does WPA2PSK with it. Only
  // the exact text "true" counts; a missing element means false.
  if (enterprise != (one_x == "true")) return base::err("802.1X is needed by enterprise authentication only");
  const Node* shared = r.path({"MSM", "security", "sharedKey"});
  const bool psk = is_one_of(doc.authentication, {"WPAPSK", "WPA2PSK", "WPA3SAE"});
  if (doc.authentication == "open" && doc.encryption != "none") return base::err("open networks are not modelled with WEP");
  // Also two-way: WPA2PSK without a sharedKey is refused, and so is "open", "shared" or OWE with
  // one.
  if (psk != (shared != nullptr)) return base::err("a shared key belongs to the pre-shared-key authentications only");
  if (shared) {
    const std::string type = text_of(shared->child("keyType"));
    const std::string key = text_of(shared->child("keyMaterial"));
    if (type == "networkKey") {
      // A pre-shared key is 64 hexadecimal digits.
      if (key.size() != 64 || !std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return base::err("a network key must be 64 hexadecimal digits");
    } else if (type == "passPhrase") {
      // A passphrase is 8 to 63 printable ASCII characters.
      bool printable = key.size() >= 8 && key.size() <= 63;
      // The length result is carried through the loop, so one bad byte or a bad length is enough
      // to fail. 64 hexadecimal digits given as a passPhrase are too long and fail.
      for (unsigned char c : key) printable = printable && c >= 0x20 && c <= 0x7E;
      if (!printable) return base::err("the passphrase must be 8 to 63 printable ASCII characters");
    } else {
      return base::err("only passphrases and network keys are modelled");
    }
    // Kept as written, whichever type it is. attempt_locked compares it directly with the
    // network's password, so a network key matches only a password of the same 64 digits.
    doc.key = key;
  }
  return doc;
}

}  // namespace sim
