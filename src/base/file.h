// Files written whole or not at all, and kept aside when they cannot be read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/os/file_io.h"
#include "base/result.h"

namespace base {

// A file replaced whole by content given in pieces. They go to a temporary file in the same
// folder, which commit_together flushes to the disk and renames over the file, so a reader sees
// either the old or the new content, never a mix. Dropped before that, the temporary file is
// removed and the file stays as it was.
class FileReplacement {
 public:
  static Result<FileReplacement> begin(const std::filesystem::path& path);
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // Adds `data` to the new content. What is written goes on to the disk meanwhile, so that the
  // flush at the end has less to wait for. After a failure every later call gives the same error.
  Status append(std::string_view data);
  // Adds the pieces in order, in one call to the system for as many of them as it takes at once.
  Status append(std::span<const std::string_view> pieces);

  const std::filesystem::path& path() const { return path_; }

 private:
  friend std::vector<Status> commit_together(std::span<FileReplacement* const> files);
  FileReplacement(std::filesystem::path path, std::filesystem::path temp, os::File file);
  // Closes and removes the temporary file.
  void discard();

  std::filesystem::path path_, temp_;
  os::File file_;
  std::optional<std::string> failed_;
  std::uint64_t written_ = 0;
  std::uint64_t handed_to_disk_ = 0;  // bytes whose writing start_writeback began
};

// Finishes replacements together: every temporary file is flushed, then each is renamed over its
// file in the order given, then each folder is flushed once, so the disk is waited for once for
// all of them rather than once for each, and each rename is on the disk before this returns.
// A replacement that fails leaves its file as it was and the others go on; the statuses follow
// the order given.
std::vector<Status> commit_together(std::span<FileReplacement* const> files);

// Writes `data` to a temporary file in the same folder, flushes it to disk and renames it over
// `path`, so a reader sees either the old or the new content, never a mix.
Status write_file_atomic(const std::filesystem::path& path, std::string_view data);

// Reads a whole file.
Result<std::string> read_file(const std::filesystem::path& path);
// Reads a whole file of at most `max_bytes`; none for a larger one, which is not read past that
// (one whose size says so is not read at all). An error for anything but a regular file.
Result<std::optional<std::string>> read_file_at_most(const std::filesystem::path& path, std::uintmax_t max_bytes);

// How many copies of one file keep_aside keeps.
inline constexpr int kKeptAside = 5;

// Moves an unreadable file to "<name>.bad" so the next save cannot destroy it. The copies kept
// before move on to "<name>.bad.1" and so on, up to kKeptAside copies; the oldest beyond that is
// dropped. Returns the path it was moved to.
Result<std::filesystem::path> keep_aside(const std::filesystem::path& path);

// What read_own_file found.
struct OwnFile {
  enum class Found { kText, kMissing, kTooLarge, kUnreadable };
  Found found = Found::kMissing;
  std::string text;  // kText: the whole content
  // Otherwise what became of the file, for the error stream: missing; larger than the bound, and
  // where it was kept aside; or why it cannot be read.
  std::string why;
  std::filesystem::path kept_as;  // kTooLarge: where it was kept aside; empty when it could not be
  bool ok() const { return found == Found::kText; }
};

// The one reader of the files the program keeps for itself in its application-data folder (its
// settings, backups and keys): the whole file, while it holds at most `max_bytes`, a bound that
// nothing the program writes there reaches. A larger file is never read: it is kept aside
// (keep_aside), so nothing written later destroys it. A file that cannot be read is left as it is.
OwnFile read_own_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

// "16 MiB", "64 KiB" or "900 bytes": a bound as the error stream gives it.
std::string bytes_text(std::uintmax_t bytes);

}  // namespace base
