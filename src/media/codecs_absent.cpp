// The formats whose libraries (libpng, libjpeg, giflib, libwebp) a build lacks: every decode and
// encode of them fails, saying which format, and nothing is written. The Windows build has none
// of them yet.
#include <algorithm>
#include <array>

#include "media/codecs.h"

namespace media {
namespace {

base::Error absent(const char* format) {
  return base::err(std::string("this build cannot read or write ") + format + " pictures");
}

}  // namespace

// The signature alone needs no library: an icon's PNG image is still told from its bitmaps.
bool is_png_signature(Bytes in) {
  constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return in.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), in.begin());
}

base::Result<Picture> decode_png(Bytes) { return absent("PNG"); }
base::Result<Picture> decode_jpeg(Bytes) { return absent("JPEG"); }
base::Result<Picture> decode_gif(Bytes) { return absent("GIF"); }
base::Result<Picture> decode_webp(Bytes) { return absent("WebP"); }

base::Status encode_png(ByteSink&, const Picture&) { return absent("PNG"); }
base::Status encode_jpeg(ByteSink&, const Picture&, int) { return absent("JPEG"); }
base::Status write_png(const std::filesystem::path&, const Picture&) { return absent("PNG"); }
base::Result<std::vector<std::uint8_t>> encode_png_bytes(const Picture&) { return absent("PNG"); }
base::Status write_jpeg(const std::filesystem::path&, const Picture&, int) { return absent("JPEG"); }
base::Status write_webp_lossless(const std::filesystem::path&, const Picture&) { return absent("WebP"); }

}  // namespace media
