// The decoders and encoders behind image.h, one per format, working on bytes in memory or on a
// sink. Internal to the media module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"
#include "media/image.h"
#include "media/io.h"

namespace media {

using Bytes = std::span<const std::uint8_t>;

// Little-endian fields at `at`; the caller has checked that they fit.
inline std::uint32_t u16(Bytes in, std::size_t at) { return std::uint32_t{in[at]} | std::uint32_t{in[at + 1]} << 8; }
inline std::uint32_t u32(Bytes in, std::size_t at) { return u16(in, at) | u16(in, at + 2) << 16; }

// Bytes in memory handed out piece by piece to a library's read callback.
struct MemoryReader {
  Bytes in;
  std::size_t pos = 0;
};

// Decoding limits shared by every decoder: no side over 16384 pixels and no more than
// 256 M pixels, so a forged header cannot make us allocate gigabytes.
inline constexpr std::uint32_t kMaxSide = 16384;
inline constexpr std::uint64_t kMaxPixels = 256ull << 20;
base::Status check_dimensions(std::uint64_t width, std::uint64_t height);

// A picture handed to a writer: non-empty, 1 to 4 channels, 8 or 16 bits, and as many bytes
// as its size needs.
base::Status check_picture(const Picture& p);

// A picture of the given shape with zeroed samples, after checking the limits.
base::Result<Picture> make_picture(std::uint64_t width, std::uint64_t height, int channels, int depth);

base::Result<Picture> decode_jpeg(Bytes in);
base::Result<Picture> decode_png(Bytes in);
base::Result<Picture> decode_webp(Bytes in);
base::Result<Picture> decode_bmp(Bytes in);
base::Result<Picture> decode_gif(Bytes in);
base::Result<Picture> decode_tiff(Bytes in);
base::Result<Picture> decode_ico(Bytes in);

// A device-independent bitmap as stored in an icon: header, palette, colour rows of half the
// header's height, then the 1-bit AND mask. Gives RGBA8.
base::Result<Picture> decode_icon_dib(Bytes in);

bool is_png_signature(Bytes in);

// The Orientation tag of EXIF metadata (a TIFF structure, with or without the "Exif\0\0" that
// a JPEG segment puts before it): 1 to 8, or 1 when there is none or it is malformed.
int exif_orientation(Bytes exif);

// The stored picture turned upright as an EXIF or TIFF orientation says: 2 mirrors it, 3 turns
// it half round, 4 flips it upside down; 5 to 8 transpose it (rows become columns, so width and
// height swap) and then do what 1 to 4 do, so 6 turns it a quarter clockwise and 8 a quarter
// anticlockwise. 1 and unknown values leave it as it is.
Picture upright(Picture p, int orientation);

base::Status encode_jpeg(ByteSink& out, const Picture& rgb8, int quality);
base::Status encode_png(ByteSink& out, const Picture& p);

// Opens `file`, lets `encode` write into it and closes it; the first error wins.
template <class F>
base::Status write_through_file(const std::filesystem::path& file, F&& encode) {
  FileSink sink;
  QB_TRY_OK(sink.open(file));
  base::Status encoded = encode(sink);
  base::Status closed = sink.close();
  if (!closed) return closed;  // a write error is the cause of a failed encoding, if any
  return encoded;
}

}  // namespace media
