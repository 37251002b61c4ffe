#include "base/file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "base/hex.h"
#include "base/os/file_io.h"

namespace base {
namespace fs = std::filesystem;

namespace {

std::string temp_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  const std::uint64_t v = rng();
  return ".tmp-" + to_hex(std::string_view(reinterpret_cast<const char*>(&v), 6));
}

std::string sys_error(const std::string& what, const fs::path& p, const std::string& why) {
  return what + " " + p.string() + ": " + why;
}

// Writes, flushes and closes the new temporary file; removes it when any of that fails.
Status write_temp(const fs::path& tmp, std::string_view data) {
  auto file = os::File::open(tmp, os::File::Mode::kCreateNew);
  if (!file) return err(sys_error("cannot create", tmp, file.error()));
  Status st = file->write_all(data);
  if (!st) {
    st = err(sys_error("cannot write", tmp, st.error()));
  } else {
    auto synced = file->sync();
    auto closed = file->close();
    if (!synced || !closed) st = err(sys_error("cannot flush", tmp, (synced ? closed : synced).error()));
  }
  if (!st) {
    (void)file->close();
    std::error_code ec;
    fs::remove(tmp, ec);
  }
  return st;
}

}  // namespace

Status write_file_atomic(const fs::path& path, std::string_view data) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const fs::path tmp = dir / ("." + path.filename().string() + temp_suffix());
  QB_TRY_OK(write_temp(tmp, data));
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    const std::string why = ec.message();
    fs::remove(tmp, ec);
    return err(sys_error("cannot replace", path, why));
  }
  (void)os::sync_folder(dir);
  return {};
}

Result<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return err(sys_error("cannot open", path, std::strerror(errno)));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return err(sys_error("cannot read", path, std::strerror(errno)));
  return ss.str();
}

Result<std::optional<std::string>> read_file_at_most(const fs::path& path, std::uintmax_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return err(sys_error("cannot open", path, std::strerror(errno)));
  std::string out;
  char chunk[64 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    const auto n = static_cast<std::size_t>(in.gcount());
    if (out.size() + n > max_bytes) return std::optional<std::string>();
    out.append(chunk, n);
  }
  if (in.bad()) return err(sys_error("cannot read", path, std::strerror(errno)));
  return std::optional<std::string>(std::move(out));
}

Result<fs::path> keep_aside(const fs::path& path) {
  auto aside = [&path](int i) {
    fs::path p = path;
    p += i == 0 ? std::string(".bad") : ".bad." + std::to_string(i);
    return p;
  };
  std::error_code ec;
  fs::remove(aside(kKeptAside - 1), ec);
  // Each older copy moves one name on; a copy that is not there is no error.
  for (int i = kKeptAside - 2; i >= 0; --i) fs::rename(aside(i), aside(i + 1), ec);
  ec.clear();
  fs::rename(path, aside(0), ec);
  if (ec) return err("cannot keep " + path.string() + " aside: " + ec.message());
  return aside(0);
}

}  // namespace base
