/*
 * Carries encoded bytes to a file or a vector, and reads whole files into memory. A FileSink is
 * opened, fed by put and then closed: put gathers bytes in a fixed buffer, flush empties it into
 * the file, and keep stores the first failure, after which put refuses more. Bytes still in the
 * buffer reach the file only through close, which also reports the stored failure.
 */
#include "media/io.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace media {

FileSink::~FileSink() = default;

base::Status FileSink::open(const std::filesystem::path& file) {
  QB_TRY(opened, base::os::File::open(file, base::os::File::Mode::kTruncate));
  file_ = std::move(*opened);
  return {};
}

bool FileSink::keep(const base::Status& st) {
  if (!st && error_.empty()) error_ = st.error();
  return st.ok();
}

bool FileSink::flush() {
  const std::size_t n = std::exchange(used_, 0);
  return keep(file_.write_all(buffer_, n));
}

bool FileSink::put(const void* data, std::size_t size) {
  if (!file_.is_open() && error_.empty()) error_ = "the file is not open";
  if (!error_.empty()) return false;
  auto p = static_cast<const std::uint8_t*>(data);
  // A whole buffer's worth goes straight to the file.
  if (used_ == 0 && size >= kBufferSize) return keep(file_.write_all(p, size));
  while (size > 0) {
    // With 8000 bytes buffered, a put of 500 copies 192, flushes the full 8192 and buffers the
    // other 308.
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
  if (file_.is_open()) {
    // After a failure the buffer is not written, but the file is still closed.
    if (error_.empty()) flush();
    keep(file_.close());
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
  QB_TRY(in, base::os::File::open(file, base::os::File::Mode::kRead));
  QB_TRY(size, in->regular_file_size());
  std::vector<std::uint8_t> out(static_cast<std::size_t>(*size));
  std::size_t got = 0;
  for (;;) {
    // Growing a full buffer also keeps the read from asking for 0 bytes, whose result of 0 would
    // look like the end of the file.
    if (got == out.size()) out.resize(out.size() + 64 * 1024);  // the file grew meanwhile
    QB_TRY(n, in->read(out.data() + got, out.size() - got));
    if (*n == 0) break;
    got += *n;
  }
  out.resize(got);
  return out;
}

}  // namespace media
