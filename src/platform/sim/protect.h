// Data protection for one user, like CryptProtectData: secretbox under a 32-byte key kept in
// <root>/.sim/users/<user>/dpapi.key (owner-only), made on first use.
//
// Blob: "QBDP" 0x01, the user name's length (1 byte) and bytes, a 24-byte nonce, then the
// sealed text (16-byte tag first).
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"

namespace sim {

class Protector {
 public:
  Protector(std::filesystem::path users_dir, std::string user);

  base::Result<std::string> protect(const std::string& plain);
  base::Result<std::string> unprotect(const std::string& blob);
  std::filesystem::path key_path() const;

 private:
  base::Result<std::string> key(bool create);

  std::filesystem::path users_dir_;
  std::string user_;
};

}  // namespace sim
