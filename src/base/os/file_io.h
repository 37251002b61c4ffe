// An open file of the operating system. Each system has its own implementation file beside this
// one; error texts are the system's description of the failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "base/result.h"

namespace base::os {

class File {
 public:
  enum class Mode {
    kCreateNew,  // write only; fails when the file exists
    kTruncate,   // write only; created when missing, emptied when present
    kAppend,     // write only, every write at the end; created when missing
    kRead,
    // read only; fails when the last component is a link, and never waits to open a pipe or a
    // device
    kReadNoFollow,
  };

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  static Result<File> open(const std::filesystem::path& path, Mode mode);

  bool is_open() const;
  // Writes all of `data`, retrying interrupted and partial writes.
  Status write_all(const void* data, std::size_t size);
  Status write_all(std::string_view data) { return write_all(data.data(), data.size()); }
  // Writes all of `pieces` in order, gathered into as few calls as the system allows.
  Status write_all(std::span<const std::string_view> pieces);
  // Up to `size` bytes; 0 at the end of the file.
  Result<std::size_t> read(void* buffer, std::size_t size);
  // Up to `size` bytes from `offset`, leaving the file position alone; 0 at the end of the file.
  Result<std::size_t> read_at(void* buffer, std::size_t size, std::uint64_t offset);
  // The size of a regular file; an error for a folder or a device.
  Result<std::uint64_t> regular_file_size();
  // Where the open file really is, every link resolved, whatever its name has become since.
  Result<std::filesystem::path> real_path();
  // Sets the disk to writing `size` bytes from `offset` (to the end for 0) without waiting, so a
  // later sync() has less left to wait for. Only a hint: where the system cannot, nothing.
  void start_writeback(std::uint64_t offset, std::uint64_t size);
  // Flushes the file's content to the disk.
  Status sync();
  // Closes the file; the error of the close itself, if any.
  Status close();

 private:
  explicit File(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = -1;
};

// Flushes a folder's entries (a rename into it) to the disk, where the system needs that.
Status sync_folder(const std::filesystem::path& dir);

// What tells one file from another put in its place under the same name: its volume and its
// number on that volume.
struct FileIdentity {
  std::uint64_t volume = 0, index = 0;
  bool operator==(const FileIdentity&) const = default;
};
Result<FileIdentity> file_identity(const std::filesystem::path& path);

}  // namespace base::os
