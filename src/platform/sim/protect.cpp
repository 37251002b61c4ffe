/*
 * Seals text for one user with libsodium's secretbox and opens it again. Both directions get the
 * key from the key file, which is read anew on each call; only sealing may make a missing one. A
 * blob carries its owner's name and nonce in clear, so opening can turn down another user's data
 * before it reads a key. Failures come back as base::Result errors.
 */
#include "platform/sim/protect.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file.h"

namespace sim {
namespace fs = std::filesystem;

namespace {

// Has no terminating zero, so it must be used together with kMagicLen, which is 5.
constexpr char kMagic[] = {'Q', 'B', 'D', 'P', 1};
constexpr std::size_t kMagicLen = sizeof kMagic;

// sodium_init returns 1 when the library is already set up, so just a negative result is a
// failure. The static runs it once and keeps the answer.
bool sodium_ready() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace

Protector::Protector(fs::path users_dir, std::string user) : users_dir_(std::move(users_dir)), user_(std::move(user)) {}

fs::path Protector::key_path() const { return users_dir_ / user_ / "dpapi.key"; }

base::Result<std::string> Protector::key(bool create) {
  const fs::path path = key_path();
  if (auto existing = base::read_file(path); existing) {
    // A key of the wrong length is reported and left in place, since a new one could not open
    // blobs sealed under the old.
    if (existing->size() != crypto_secretbox_KEYBYTES) return base::err("the protection key of " + user_ + " is damaged");
    return *existing;
  }
  if (!create) return base::err("no protection key for user " + user_);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  ::chmod(path.parent_path().c_str(), 0700);
  // Written to a private temporary file and linked into place, so two processes making the
  // key at once end up with the same one and nobody reads half a key.
  std::string k(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(k.data(), k.size());
  const fs::path tmp = path.string() + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return base::err("cannot create the protection key: " + std::string(std::strerror(errno)));
  const bool written = ::write(fd, k.data(), k.size()) == static_cast<ssize_t>(k.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(tmp.c_str());
    return base::err("cannot write the protection key");
  }
  // link fails with EEXIST rather than replace a key, so a process that loses the race leaves the
  // winner's key alone and picks it up in the re-read below.
  const int linked = ::link(tmp.c_str(), path.c_str());
  // Saved at once because unlink may change errno.
  const int link_errno = errno;
  ::unlink(tmp.c_str());
  if (linked != 0 && link_errno != EEXIST)
    return base::err("cannot store the protection key: " + std::string(std::strerror(link_errno)));
  return key(false);
}

base::Result<std::string> Protector::protect(const std::string& plain) {
  if (!sodium_ready()) return base::err("protection is not available");
  QB_TRY(k, key(true));
  std::string blob(kMagic, kMagicLen);
  blob += static_cast<char>(user_.size());
  blob += user_;
  std::string nonce(crypto_secretbox_NONCEBYTES, '\0');
  randombytes_buf(nonce.data(), nonce.size());
  blob += nonce;
  std::string sealed(plain.size() + crypto_secretbox_MACBYTES, '\0');
  crypto_secretbox_easy(reinterpret_cast<unsigned char*>(sealed.data()), reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), reinterpret_cast<const unsigned char*>(nonce.data()),
                        reinterpret_cast<const unsigned char*>(k->data()));
  return blob + sealed;
}

base::Result<std::string> Protector::unprotect(const std::string& blob) {
  if (!sodium_ready()) return base::err("protection is not available");
  if (blob.size() < kMagicLen + 1 || blob.compare(0, kMagicLen, kMagic, kMagicLen) != 0)
    return base::err("the data is not protected data");
  // Goes through unsigned char so that lengths from 128 up do not turn negative where char is
  // signed.
  const std::size_t name_len = static_cast<unsigned char>(blob[kMagicLen]);
  const std::size_t head = kMagicLen + 1 + name_len;
  // With user "ann", head is 5 + 1 + 3 = 9 and the least size is 9 + 24 + 16 = 49, which is an
  // empty text. Without this check the lengths computed below could wrap round.
  if (blob.size() < head + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return base::err("the protected data is truncated");
  const std::string owner = blob.substr(kMagicLen + 1, name_len);
  if (owner != user_) return base::err("the data was protected by another user (" + printable(owner) + ")");
  // Does not create: a fresh key could not open an existing blob.
  auto k = key(false);
  if (!k) return base::err("the data cannot be unprotected: " + k.error());
  const auto* nonce = reinterpret_cast<const unsigned char*>(blob.data() + head);
  const auto* sealed = reinterpret_cast<const unsigned char*>(blob.data() + head + crypto_secretbox_NONCEBYTES);
  const std::size_t sealed_len = blob.size() - head - crypto_secretbox_NONCEBYTES;
  std::string plain(sealed_len - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), sealed, sealed_len, nonce,
                                 reinterpret_cast<const unsigned char*>(k->data())) != 0)
    return base::err("the protected data is damaged or was not made for this user");
  return plain;
}

}  // namespace sim
