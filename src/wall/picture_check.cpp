/*
 * Tells whether a picture file can be shown, returning nothing when it can and a reason in words
 * when it cannot. The first 256 bytes are read into a Head and matched against known signatures;
 * the extension is consulted only when no signature matches. A decodable format is then proved by
 * decoding the whole file, while AVIF is judged by the brands in its header alone. Failures to
 * open or read the file come back as reasons too.
 */
#include "wall/picture_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/os/file_io.h"
#include "media/image.h"

namespace wall {
namespace {

// Enough for the signatures and an AVIF file's type box with a few brands.
constexpr std::size_t kHeadBytes = 256;

// Only the first `size` bytes come from the file; the rest stay zero and must not be taken for
// content.
struct Head {
  std::array<std::uint8_t, kHeadBytes> bytes{};
  std::size_t size = 0;

  // The length test comes first, so a file too short for the text is a plain mismatch: "WEBP" at 8
  // needs at least 12 bytes.
  bool starts(std::size_t at, std::string_view text) const {
    return at + text.size() <= size && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
  }
};

base::Result<Head> read_head(const std::filesystem::path& file) {
  QB_TRY(f, base::os::File::open(file, base::os::File::Mode::kRead));
  Head head;
  // A read may deliver fewer bytes than asked, so it repeats until the head is full or a read of 0
  // marks the end of the file.
  while (head.size < kHeadBytes) {
    QB_TRY(n, f->read(head.bytes.data() + head.size, kHeadBytes - head.size));
    if (*n == 0) break;
    head.size += *n;
  }
  return head;
}

enum class Sniffed { kUnknown, kAvif, kDecodable };

// The format the first bytes name.
std::pair<Sniffed, media::ImageFormat> sniff(const Head& h) {
  using F = media::ImageFormat;
  // The string_view measures a literal up to its first zero byte, so a signature containing one
  // would need an explicit length.
  if (h.starts(0, "\x89PNG\r\n\x1a\n")) return {Sniffed::kDecodable, F::kPng};
  if (h.starts(0, "\xFF\xD8\xFF")) return {Sniffed::kDecodable, F::kJpeg};
  if (h.starts(0, "GIF87a") || h.starts(0, "GIF89a")) return {Sniffed::kDecodable, F::kGif};
  // RIFF also holds sound and video, hence the second test; bytes 4 to 7 are the chunk size and
  // vary.
  if (h.starts(0, "RIFF") && h.starts(8, "WEBP")) return {Sniffed::kDecodable, F::kWebp};
  if (h.starts(0, "BM")) return {Sniffed::kDecodable, F::kBmp};
  // MP4 and other ISO media files match here too, so kAvif only means that has_avif_brand must
  // decide. The kPng beside it is a filler that is not used.
  if (h.starts(4, "ftyp")) return {Sniffed::kAvif, F::kPng};
  return {Sniffed::kUnknown, F::kPng};
}

// An ISO media file's type box: its major brand, then its compatible brands after the version.
bool has_avif_brand(const Head& h) {
  if (h.size < 16 || !h.starts(4, "ftyp")) return false;
  // The box size is big-endian: 00 00 00 1C gives 28.
  const std::size_t box = std::size_t{h.bytes[0]} << 24 | std::size_t{h.bytes[1]} << 16 |
                          std::size_t{h.bytes[2]} << 8 | h.bytes[3];
  // A size below 16 leaves no room for compatible brands, so only the major brand counts. With 28
  // the loop tests offsets 16, 20 and 24; a box longer than the head is searched only as far as
  // the head goes.
  const std::size_t end = std::min(box < 16 ? std::size_t{16} : box, h.size);
  const auto avif = [&](std::size_t at) { return h.starts(at, "avif") || h.starts(at, "avis"); };
  if (avif(8)) return true;
  for (std::size_t at = 16; at + 4 <= end; at += 4)
    if (avif(at)) return true;
  return false;
}

}  // namespace

std::optional<std::string> picture_fault(const std::filesystem::path& file, std::string_view ext) {
  auto head = read_head(file);
  if (!head) return head.error();
  if (head->size == 0) return std::string("the file is empty");
  auto [sniffed, format] = sniff(*head);
  if (sniffed == Sniffed::kUnknown) {
    // Without "ftyp" at 4 the brand check cannot pass, so such a file always ends with the AVIF
    // message instead of the general one.
    if (ext == "avif") sniffed = Sniffed::kAvif;
    else if (auto by_ext = media::image_format_for_extension(ext)) format = *by_ext;
    else return std::string("not a picture of a known format");
  }
  if (sniffed == Sniffed::kAvif) {
    if (has_avif_brand(*head)) return std::nullopt;
    return std::string("not an AVIF file: its header names no AVIF brand");
  }
  // Only success or failure matters and the pixels are dropped. The size limit is recognised below
  // by the start of the decoder's message, so the two wordings must stay in step.
  auto decoded = media::decode_image_file(file, format);
  if (decoded) return std::nullopt;
  // The decoders here stop at 16384 pixels a side; the web view shows larger pictures.
  if (decoded.error().rfind("the image is too large", 0) == 0) return std::nullopt;
  return decoded.error();
}

}  // namespace wall
