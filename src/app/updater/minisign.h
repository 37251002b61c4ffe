// Minisign signatures: the public key file and the signature file, in the legacy form (Ed25519
// over the data) and the prehashed form (Ed25519 over the data's BLAKE2b-512 hash).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace app::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> id{};
  std::array<std::uint8_t, 32> key{};
};

// A key file ("untrusted comment: ..." and the key line), or the base64 text of one as the
// program's configuration holds it.
base::Result<PublicKey> parse_public_key(std::string_view text);

// Checks `signature` (a signature file, or the base64 text of one) over exactly `data`: the key
// id, the signature and the signed trusted comment must all match `key`.
base::Status verify(const PublicKey& key, std::string_view data, std::string_view signature);

}  // namespace app::minisign
