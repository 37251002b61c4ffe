/*
 * Finds out whether a named mutex already has a holder by trying an exclusive flock through one
 * descriptor, then keeps a shared flock on a second one for the life of the handle. An exclusive
 * lock on a guard file surrounds both steps. On failure the result is returned without a handle
 * being set.
 */
#include "platform/sim/named_mutex.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <thread>

#include "base/hex.h"

namespace sim {
namespace fs = std::filesystem;

namespace {

class FlockHandle final : public platform::MutexHandle {
 public:
  explicit FlockHandle(int fd) : fd_(fd) {}
  ~FlockHandle() override { ::close(fd_); }

 private:
  int fd_;
};

// O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the lock
// after the handle is gone.
int open_lock(const fs::path& p) { return ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }

bool flock_retry(int fd, int op) {
  while (::flock(fd, op) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace

std::string mutex_file_name(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The name "a/b" becomes "a%2Fb"; '%' itself is escaped, so an escape cannot be confused
      // with plain text.
      base::append_hex(out, c, base::HexCase::kUpper);
    }
  }
  if (out.size() > 150 && sodium_init() >= 0) {
    unsigned char digest[16];
    // The hash covers the whole original name, so names that share their first 100 encoded
    // characters still differ. The result has 100 + 1 + 32 characters before the suffix.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(name.data()), name.size(), nullptr, 0);
    out = out.substr(0, 100) + "~" + base::to_hex(digest, base::HexCase::kUpper);
  }
  return out + ".lock";
}

platform::MutexResult create_named_mutex(const fs::path& dir, const std::string& name) {
  platform::MutexResult result;
  if (name.empty()) return result;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string file = mutex_file_name(name);
  const int guard = open_lock(dir / (file + ".guard"));
  if (guard < 0) return result;
  // The guard is held only for the test below; give up after a second rather than hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (::flock(guard, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
      ::close(guard);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const fs::path path = dir / file;
  const int probe = open_lock(path);
  // A flock belongs to one open of the file, so the separate probe also notices handles held by
  // this same process.
  const int held = open_lock(path);
  if (probe >= 0 && held >= 0) {
    // Succeeds only when nobody holds the shared lock. The probe is closed before the shared lock
    // is requested, which would otherwise block on it.
    const bool alone = ::flock(probe, LOCK_EX | LOCK_NB) == 0;
    ::close(probe);
    if (flock_retry(held, LOCK_SH)) {
      result.handle = std::make_unique<FlockHandle>(held);
      result.already_exists = !alone;
    } else {
      ::close(held);
    }
  } else {
    if (probe >= 0) ::close(probe);
    if (held >= 0) ::close(held);
  }
  ::close(guard);
  return result;
}

}  // namespace sim
