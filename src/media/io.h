// Byte sinks for the encoders (a buffered file writer and a memory buffer) and whole-file reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/os/file_io.h"
#include "base/result.h"

namespace media {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // False once a write has failed; later writes are dropped.
  virtual bool put(const void* data, std::size_t size) = 0;
};

// Creates or truncates a file and writes it through an 8 KiB buffer. The first failure is kept
// and reported by close().
class FileSink final : public ByteSink {
 public:
  static constexpr std::size_t kBufferSize = 8 * 1024;

  FileSink() = default;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  ~FileSink() override;

  base::Status open(const std::filesystem::path& file);
  bool put(const void* data, std::size_t size) override;
  // Flushes and closes; the first error of any write, the flush or the close.
  base::Status close();
  const std::string& error() const { return error_; }

 private:
  bool flush();
  // Keeps the first failure; true when `st` succeeded.
  bool keep(const base::Status& st);

  base::os::File file_;
  std::size_t used_ = 0;
  std::string error_;
  std::uint8_t buffer_[kBufferSize];
};

class VectorSink final : public ByteSink {
 public:
  bool put(const void* data, std::size_t size) override;
  std::vector<std::uint8_t> bytes;
};

// The whole content of a regular file.
base::Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& file);

}  // namespace media
