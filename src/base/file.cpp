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

Result<fs::path> keep_aside(const fs::path& path) {
  fs::path bad = path;
  bad += ".bad";
  std::error_code ec;
  fs::rename(path, bad, ec);
  if (ec) return err("cannot keep " + path.string() + " aside: " + ec.message());
  return bad;
}

}  // namespace base
