#include "base/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace base {
namespace fs = std::filesystem;

namespace {

std::string sys_error(const std::string& what, const fs::path& p) {
  return what + " " + p.string() + ": " + std::strerror(errno);
}

std::string temp_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* digits = "0123456789abcdef";
  std::string s = ".tmp-";
  auto v = rng();
  for (int i = 0; i < 12; ++i, v >>= 4) s += digits[v & 15];
  return s;
}

}  // namespace

Status write_file_atomic(const fs::path& path, std::string_view data) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const fs::path tmp = dir / ("." + path.filename().string() + temp_suffix());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return err(sys_error("cannot create", tmp));
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto e = sys_error("cannot write", tmp);
      ::close(fd);
      ::unlink(tmp.c_str());
      return err(e);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    auto e = sys_error("cannot flush", tmp);
    ::unlink(tmp.c_str());
    return err(e);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    auto e = sys_error("cannot replace", path);
    ::unlink(tmp.c_str());
    return err(e);
  }
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

Result<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return err(sys_error("cannot open", path));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return err(sys_error("cannot read", path));
  return ss.str();
}

Result<fs::path> keep_aside(const fs::path& path) {
  fs::path bad = path;
  bad += ".bad";
  std::error_code ec;
  fs::rename(path, bad, ec);
  if (ec) return err("cannot keep " + path.string() + " aside: " + ec.message());
  return bad;
}

}  // namespace base
