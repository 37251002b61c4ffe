/*
 * Reads minisign public keys and checks signatures with libsodium. Both entry points accept a
 * file's text or its base64 form, split it into lines and take fields from fixed offsets in the
 * decoded key or signature line. Verification goes through the layout, the algorithm and the key
 * id, then the signature over the data, and last the one over the trusted comment. The first
 * failed step returns its own error, and success needs both signatures to match.
 */
#include "app/updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "base/base64.h"

namespace app::minisign {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// Removes one carriage return per line and the empty lines at the end, but keeps those in between,
// so they still count: "a\r\nb\n\n" gives "a" and "b". The views point into `text`, which must
// outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// The file itself, or the base64 text of it.
base::Result<std::string> file_text(std::string_view text, const char* what) {
  // substr shortens its count at the end of the text, so input shorter than the prefix simply does
  // not match.
  if (text.substr(0, kUntrusted.size()) == kUntrusted) return std::string(text);
  auto decoded = base::decode_base64(text);
  if (!decoded) return base::err(std::string("the ") + what + " is neither a minisign file nor its base64 text");
  if (std::string_view(*decoded).substr(0, kUntrusted.size()) != kUntrusted)
    return base::err(std::string("the ") + what + " is not a minisign file");
  return decoded;
}

bool ready() {
  // A static local is initialised once even when threads arrive together. sodium_init returns 1
  // when the library was already set up, hence the test for 0 or more.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

}  // namespace

base::Result<PublicKey> parse_public_key(std::string_view text) {
  QB_TRY(file, file_text(text, "public key"));
  const auto lines = lines_of(*file);
  if (lines.size() != 2) return base::err("the public key file must have two lines");
  auto raw = base::decode_base64(lines[1]);
  // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, which gives the
  // offsets 2 and 10 below.
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0) return base::err("the public key line is malformed");
  PublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

base::Status verify(const PublicKey& key, std::string_view data, std::string_view signature) {
  if (!ready()) return base::err("the signature library could not start");
  QB_TRY(file, file_text(signature, "signature"));
  const auto lines = lines_of(*file);
  if (lines.size() != 4 || lines[2].substr(0, kTrusted.size()) != kTrusted)
    return base::err("the signature file is malformed");
  auto sig = base::decode_base64(lines[1]);
  // The 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature, which
  // therefore starts at offset 10.
  if (!sig || sig->size() != 74) return base::err("the signature line is malformed");
  const std::string_view alg = std::string_view(*sig).substr(0, 2);
  if (alg != "Ed" && alg != "ED") return base::err("unsupported signature algorithm");
  // The bytes of the text are compared as bytes: an id byte of 0x80 or more must match too.
  const auto* id_bytes = reinterpret_cast<const std::uint8_t*>(sig->data() + 2);
  // A matching id proves nothing by itself; it gives a clearer error for the wrong key before the
  // signature check decides.
  if (!std::equal(key.id.begin(), key.id.end(), id_bytes)) return base::err("the package was signed with another key");
  const auto* signature_bytes = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  int bad = 0;
  if (alg == "ED") {
    // The maximum is 64 bytes, the BLAKE2b-512 size that the prehashed form signs. Another length
    // would give a different hash and fail every such signature.
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    bad = crypto_sign_verify_detached(signature_bytes, hash, sizeof hash, key.key.data());
  } else {
    bad = crypto_sign_verify_detached(signature_bytes, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                      key.key.data());
  }
  if (bad) return base::err("the package signature does not match");

  // The trusted comment is signed together with the signature.
  auto global = base::decode_base64(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return base::err("the signature's comment signature is malformed");
  // The signed message is the 64 signature bytes followed by the comment without its prefix. This
  // ties the comment to this one signature, so a comment taken from another file signed with the
  // same key fails.
  std::string signed_comment(sig->data() + 10, 64);
  signed_comment.append(lines[2].substr(kTrusted.size()));
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  key.key.data()) != 0)
    return base::err("the signature's trusted comment does not match");
  return {};
}

}  // namespace app::minisign
