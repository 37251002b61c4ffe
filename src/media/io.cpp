#include "media/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace media {

std::string system_error_text(int errno_value) { return std::generic_category().message(errno_value); }

FileSink::~FileSink() {
  if (fd_ >= 0) ::close(fd_);
}

base::Status FileSink::open(const std::filesystem::path& file) {
  fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return base::err(system_error_text(errno));
  return {};
}

void FileSink::fail_with_errno() {
  if (error_.empty()) error_ = system_error_text(errno);
}

bool FileSink::flush() {
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_with_errno();
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
  return true;
}

bool FileSink::put(const void* data, std::size_t size) {
  if (fd_ < 0 && error_.empty()) error_ = "the file is not open";
  if (!error_.empty()) return false;
  auto p = static_cast<const std::uint8_t*>(data);
  if (used_ == 0 && size >= kBufferSize) {  // a whole buffer's worth goes straight to the file
    while (size > 0) {
      const ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail_with_errno();
        return false;
      }
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  while (size > 0) {
    const std::size_t n = std::min(size, kBufferSize - used_);
    std::memcpy(buffer_ + used_, p, n);
    used_ += n;
    p += n;
    size -= n;
    if (used_ == kBufferSize && !flush()) return false;
  }
  return true;
}

base::Status FileSink::close() {
  if (fd_ >= 0) {
    if (error_.empty()) flush();
    if (::close(fd_) != 0) fail_with_errno();
    fd_ = -1;
  }
  if (!error_.empty()) return base::err(error_);
  return {};
}

bool VectorSink::put(const void* data, std::size_t size) {
  auto p = static_cast<const std::uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + size);
  return true;
}

base::Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return base::err(system_error_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return base::err(system_error_text(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return base::err(system_error_text(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  for (;;) {
    if (got == out.size()) out.resize(out.size() + 64 * 1024);  // the file grew meanwhile
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return base::err(system_error_text(e));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return out;
}

}  // namespace media
