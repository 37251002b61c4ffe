/*
 * Implements File over one POSIX descriptor held in handle_, where -1 means none. open makes the
 * descriptor, a move hands it on and leaves -1 behind, and close gives it up once, so an explicit
 * close, an assignment and the destructor may follow one another. Reads and writes start again
 * when a signal interrupts them, and other failed calls come back as the text of errno.
 * sync_folder and file_identity work on paths and need no File.
 */
#include "base/os/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace base::os {
namespace {

// Reads errno, so it must run before another call can change it.
std::string last_error() { return std::strerror(errno); }

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

int flags_of(File::Mode mode) {
  switch (mode) {
    // O_EXCL makes the check and the creation one step: of two processes creating the same name,
    // one fails.
    case File::Mode::kCreateNew: return O_WRONLY | O_CREAT | O_EXCL;
    case File::Mode::kTruncate: return O_WRONLY | O_CREAT | O_TRUNC;
    case File::Mode::kAppend: return O_WRONLY | O_CREAT | O_APPEND;
    case File::Mode::kRead: return O_RDONLY;
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; it does not change reads of
    // regular files.
    case File::Mode::kReadNoFollow: return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
  }
  return O_RDONLY;
}

}  // namespace

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a move onto itself would close the file and keep nothing.
  if (this != &other) {
    (void)close();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

// An error of the close is lost here; a caller who needs it calls close() first.
File::~File() { (void)close(); }

Result<File> File::open(const std::filesystem::path& path, Mode mode) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec. 0644 applies only to a file
  // created here, less the process's umask.
  const int fd = ::open(path.c_str(), flags_of(mode) | O_CLOEXEC, 0644);
  if (fd < 0) return err(last_error());
  return File(fd);
}

bool File::is_open() const { return handle_ >= 0; }

Status File::write_all(const void* data, std::size_t size) {
  auto p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_of(handle_), p, size);
    if (n < 0) {
      // An interrupted call has written nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return err(last_error());
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Status File::write_all(std::span<const std::string_view> pieces) {
  std::vector<iovec> iov;
  std::size_t next = 0, done = 0;  // the first piece not yet written whole, and how much of it was
  while (next < pieces.size()) {
    iov.clear();
    // Takes at most IOV_MAX pieces, the system's limit for one call; the outer loop comes back for
    // the rest. Empty pieces take no entry.
    for (std::size_t i = next; i < pieces.size() && iov.size() < IOV_MAX; ++i) {
      const std::string_view p = pieces[i].substr(i == next ? done : 0);
      if (!p.empty()) iov.push_back({const_cast<char*>(p.data()), p.size()});
    }
    // Only empty pieces were left.
    if (iov.empty()) break;
    const ssize_t n = ::writev(fd_of(handle_), iov.data(), static_cast<int>(iov.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return err(last_error());
    }
    auto left = static_cast<std::size_t>(n);
    // Steps over the pieces written whole. With sizes 3, 0 and 5 and 6 bytes written, left goes 6,
    // 3, 3 and done ends at 3, so the next call starts at the fourth byte of the last piece.
    for (; next < pieces.size() && left >= pieces[next].size() - done; ++next) {
      left -= pieces[next].size() - done;
      done = 0;
    }
    done += left;
  }
  return {};
}

Result<std::size_t> File::read(void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_of(handle_), buffer, size);
    // A count below `size` is passed on as it is; to fill the buffer, the caller reads again until
    // 0.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return err(last_error());
  }
}

Result<std::size_t> File::read_at(void* buffer, std::size_t size, std::uint64_t offset) {
  for (;;) {
    // The offset goes with the call, so threads reading one File this way do not disturb each
    // other.
    const ssize_t n = ::pread(fd_of(handle_), buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return err(last_error());
  }
}

Result<std::uint64_t> File::regular_file_size() {
  struct stat st {};
  if (::fstat(fd_of(handle_), &st) != 0) return err(last_error());
  if (!S_ISREG(st.st_mode)) return err(std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
  return static_cast<std::uint64_t>(st.st_size);
}

Result<std::filesystem::path> File::real_path() {
  // The kernel's own record of the open file; it follows renames and never a link's new target.
  const std::string link = "/proc/self/fd/" + std::to_string(fd_of(handle_));
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  if (n < 0) return err(last_error());
  // readlink cuts a long path without an error and adds no terminator, so a full buffer is taken
  // as a cut path.
  if (static_cast<std::size_t>(n) == sizeof buf) return err(std::strerror(ENAMETOOLONG));
  return std::filesystem::path(std::string(buf, static_cast<std::size_t>(n)));
}

void File::start_writeback(std::uint64_t offset, std::uint64_t size) {
#if defined(__linux__)
  (void)::sync_file_range(fd_of(handle_), static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#else
  (void)offset;
  (void)size;
#endif
}

Status File::sync() {
  if (::fsync(fd_of(handle_)) != 0) return err(last_error());
  return {};
}

Status File::close() {
  if (handle_ < 0) return {};
  // handle_ is cleared even if the close fails: Linux has released the number by then, and a
  // second close could hit a file another thread has just opened.
  const int fd = fd_of(std::exchange(handle_, -1));
  if (::close(fd) != 0) return err(last_error());
  return {};
}

Status sync_folder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return err(last_error());
  // EINVAL: a file system that keeps no folder entries to flush.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  // The text is taken before the close below can change errno.
  const std::string e = ok ? "" : last_error();
  ::close(fd);
  if (!ok) return err(e);
  return {};
}

Result<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat st {};
  // stat follows links, so a link and its target have the same identity, as do two hard links to
  // one file.
  if (::stat(path.c_str(), &st) != 0) return err(last_error());
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace base::os
