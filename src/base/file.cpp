/*
 * Replaces files through a temporary sibling that is flushed and renamed over the target, and
 * reads files whole or up to a bound. A FileReplacement goes from begin through append to
 * commit_together; a non-empty temp_ means there is a temporary file still to remove, and failed_
 * carries the first write error to the commit. read_own_file combines the bounded read with
 * keep_aside, so that an oversized file is moved out of the way of later saves.
 */
#include "base/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>

#include "base/hex.h"
#include "base/os/file_io.h"
#include "base/path_text.h"

namespace base {
namespace fs = std::filesystem;

namespace {

// Each thread has its own generator, so no lock is needed. Six of the eight random bytes go into
// the name.
std::string temp_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  const std::uint64_t v = rng();
  return ".tmp-" + to_hex(std::string_view(reinterpret_cast<const char*>(&v), 6));
}

std::string sys_error(const std::string& what, const fs::path& p, const std::string& why) {
  return what + " " + path_text(p) + ": " + why;
}

// Bytes written between two hand-overs of the content to the disk.
constexpr std::size_t kWritebackStep = 1u << 20;

// The folder that holds `path`'s entry.
fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

}  // namespace

FileReplacement::FileReplacement(fs::path path, fs::path temp, os::File file)
    : path_(std::move(path)), temp_(std::move(temp)), file_(std::move(file)) {}

// A moved-from path need not be empty, so temp_ is exchanged for an empty one; otherwise the
// source's destructor could remove the file that now belongs here.
FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::exchange(other.temp_, {})),
      file_(std::move(other.file_)),
      failed_(std::move(other.failed_)),
      written_(other.written_),
      handed_to_disk_(other.handed_to_disk_) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    // An unfinished replacement held here is dropped first, while temp_ still names its file.
    discard();
    path_ = std::move(other.path_);
    temp_ = std::exchange(other.temp_, {});
    file_ = std::move(other.file_);
    failed_ = std::move(other.failed_);
    written_ = other.written_;
    handed_to_disk_ = other.handed_to_disk_;
  }
  return *this;
}

FileReplacement::~FileReplacement() { discard(); }

// The file is closed before removal, since Windows can refuse to delete an open one. After a
// successful commit temp_ is empty and nothing is removed. Errors are ignored, as the destructor
// has nobody to report them to.
void FileReplacement::discard() {
  (void)file_.close();
  if (temp_.empty()) return;
  std::error_code ec;
  fs::remove(std::exchange(temp_, {}), ec);
}

Result<FileReplacement> FileReplacement::begin(const fs::path& path) {
  // The temporary file sits in the target's own folder because a rename cannot replace a file
  // across volumes in one step. For "a/x.json" its name starts with "a/.x.json.tmp-".
  fs::path temp = folder_of(path) / to_path("." + path_text(path.filename()) + temp_suffix());
  auto file = os::File::open(temp, os::File::Mode::kCreateNew);
  if (!file) return err(sys_error("cannot create", temp, file.error()));
  return FileReplacement(path, std::move(temp), std::move(*file));
}

Status FileReplacement::append(std::string_view data) {
  // In steps, each handed to the disk as soon as it is written.
  while (!failed_ && !data.empty()) {
    // 2.5 MiB goes out as 1, 1 and 0.5 MiB. The other overload records a failure in failed_, which
    // ends this loop, so its result can be dropped.
    const std::string_view step[] = {data.substr(0, kWritebackStep)};
    data.remove_prefix(step[0].size());
    (void)append(step);
  }
  if (failed_) return err(*failed_);
  return {};
}

Status FileReplacement::append(std::span<const std::string_view> pieces) {
  if (failed_) return err(*failed_);
  if (auto st = file_.write_all(pieces); !st) {
    // Kept because part of the data may already be written: later appends must not go on after a
    // gap, and the commit must refuse the file.
    failed_ = sys_error("cannot write", temp_, st.error());
    return err(*failed_);
  }
  for (const auto& piece : pieces) written_ += piece.size();
  // Small appends add up until 1 MiB is pending; the range then starts where the last one ended.
  if (written_ - handed_to_disk_ >= kWritebackStep) {
    file_.start_writeback(handed_to_disk_, written_ - handed_to_disk_);
    handed_to_disk_ = written_;
  }
  return {};
}

// Runs in stages over all files, and each status starts as success. One that turns into an error
// takes its file out of the later stages, while the rest go on. The pointers must not be null.
std::vector<Status> commit_together(std::span<FileReplacement* const> files) {
  std::vector<Status> out(files.size());
  auto fail = [&](std::size_t i, std::string why) {
    out[i] = err(std::move(why));
    files[i]->discard();
  };
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i]->failed_) fail(i, *files[i]->failed_);
  // What is left of each file goes to the disk before the first wait, so the waits overlap.
  for (std::size_t i = 0; i < files.size(); ++i)
    if (out[i]) files[i]->file_.start_writeback(files[i]->handed_to_disk_, 0);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!out[i]) continue;
    auto& f = *files[i];
    auto synced = f.file_.sync();
    // Closed even when the flush failed, and before the rename, which Windows can refuse for an
    // open file. If both fail, the flush error is reported.
    auto closed = f.file_.close();
    if (!synced || !closed) fail(i, sys_error("cannot flush", f.temp_, (synced ? closed : synced).error()));
  }
  std::vector<fs::path> folders;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!out[i]) continue;
    auto& f = *files[i];
    std::error_code ec;
    fs::rename(f.temp_, f.path_, ec);
    if (ec) {
      fail(i, sys_error("cannot replace", f.path_, ec.message()));
      continue;
    }
    // The temporary name is gone after the rename; emptying temp_ leaves the later discard nothing
    // to remove.
    f.temp_.clear();
    const fs::path dir = folder_of(f.path_);
    // Three files in two folders need only two folder flushes.
    if (std::find(folders.begin(), folders.end(), dir) == folders.end()) folders.push_back(dir);
  }
  // The renames themselves: until the folder is on the disk a crash can undo them.
  for (const auto& dir : folders) {
    // The renames are already done here, so an error reports files whose new content is in place
    // but may not survive a crash.
    auto st = os::sync_folder(dir);
    if (st) continue;
    for (std::size_t i = 0; i < files.size(); ++i)
      if (out[i] && folder_of(files[i]->path_) == dir) out[i] = err(sys_error("cannot flush", dir, st.error()));
  }
  return out;
}

Status write_file_atomic(const fs::path& path, std::string_view data) {
  QB_TRY(file, FileReplacement::begin(path));
  (void)file->append(data);  // a failure is the commit's
  FileReplacement* files[] = {&*file};
  return std::move(commit_together(files)[0]);
}

Result<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return err(sys_error("cannot open", path, std::strerror(errno)));
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file makes the insertion set failbit on ss, not badbit on in, so it is returned as an
  // empty string.
  if (in.bad()) return err(sys_error("cannot read", path, std::strerror(errno)));
  return ss.str();
}

Result<std::optional<std::string>> read_file_at_most(const fs::path& path, std::uintmax_t max_bytes) {
  auto file = os::File::open(path, os::File::Mode::kRead);
  if (!file) return err(sys_error("cannot open", path, file.error()));
  auto size = file->regular_file_size();
  if (!size) return err(sys_error("cannot read", path, size.error()));
  // The bound is inclusive: with a bound of 10, a file of 10 bytes is read and one of 11 gives
  // none.
  if (*size > max_bytes) return std::optional<std::string>();
  std::string out;
  out.reserve(static_cast<std::size_t>(*size));
  // In steps, so that a file grown since its size was taken is still not read past the bound.
  char chunk[64 * 1024];
  for (;;) {
    auto n = file->read(chunk, sizeof chunk);
    if (!n) return err(sys_error("cannot read", path, n.error()));
    if (*n == 0) break;
    // Tested before appending, so out never holds more than max_bytes.
    if (out.size() + *n > max_bytes) return std::optional<std::string>();
    out.append(chunk, *n);
  }
  return std::optional<std::string>(std::move(out));
}

Result<fs::path> keep_aside(const fs::path& path) {
  auto aside = [&path](int i) {
    fs::path p = path;
    p += i == 0 ? std::string(".bad") : ".bad." + std::to_string(i);
    return p;
  };
  std::error_code ec;
  // With kKeptAside at 5 the names run from .bad to .bad.4. The last is removed, then .bad.3
  // becomes .bad.4 and so on down to .bad, oldest first, so that no move overwrites a copy not yet
  // moved.
  fs::remove(aside(kKeptAside - 1), ec);
  // Each older copy moves one name on; a copy that is not there is no error.
  for (int i = kKeptAside - 2; i >= 0; --i) fs::rename(aside(i), aside(i + 1), ec);
  ec.clear();
  fs::rename(path, aside(0), ec);
  if (ec) return err("cannot keep " + path_text(path) + " aside: " + ec.message());
  return aside(0);
}

// A unit is used only when it divides evenly: 65536 gives "64 KiB", but 1536 stays "1536 bytes".
std::string bytes_text(std::uintmax_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

OwnFile read_own_file(const fs::path& path, std::uintmax_t max_bytes) {
  using Found = OwnFile::Found;
  const std::string name = path_text(path.filename());
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone does not count as missing
  // and goes on to the read.
  if (fs::symlink_status(path, ec).type() == fs::file_type::not_found)
    return {Found::kMissing, {}, name + " is not there"};
  auto read = read_file_at_most(path, max_bytes);
  if (!read) return {Found::kUnreadable, {}, read.error()};
  // The outer result carries a read error; an empty optional inside it means the file is over the
  // bound.
  if (*read) return {Found::kText, std::move(**read), {}};
  // If the move fails, the file stays where it is, kept_as is empty and the message ends with the
  // reason.
  auto kept = keep_aside(path);
  return {Found::kTooLarge, {},
          name + " is larger than " + bytes_text(max_bytes) + " and was not read; " +
              (kept ? "kept as " + path_text(kept->filename()) : kept.error()),
          kept ? *kept : fs::path()};
}

}  // namespace base
