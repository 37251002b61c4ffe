// The orientation tag of EXIF metadata, and turning a stored picture upright by it.
#include <algorithm>
#include <cstring>

#include "media/codecs.h"

namespace media {
namespace {

constexpr std::uint32_t kOrientationTag = 0x0112;
constexpr std::uint32_t kShort = 3;

// Copies pixels of `N` bytes into `out` of `width` x `height`: its pixel (x, y) comes from `in`
// at `start + x * pixel_step + y * row_step` (steps in pixels, either sign). A step across the
// stored rows goes tile by tile, so the rows a tile reads stay in the cache.
template <std::size_t N>
void copy_turned(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width, std::uint32_t height,
                 std::ptrdiff_t start, std::ptrdiff_t pixel_step, std::ptrdiff_t row_step) {
  const std::uint32_t tile = pixel_step == 1 || pixel_step == -1 ? width : 64;
  for (std::uint32_t x0 = 0; x0 < width; x0 += tile) {
    const std::uint32_t x1 = std::min(width, x0 + tile);
    for (std::uint32_t y = 0; y < height; ++y) {
      std::ptrdiff_t at = start + static_cast<std::ptrdiff_t>(x0) * pixel_step + static_cast<std::ptrdiff_t>(y) * row_step;
      std::uint8_t* o = out + (std::size_t{y} * width + x0) * N;
      for (std::uint32_t x = x0; x < x1; ++x, at += pixel_step, o += N) std::memcpy(o, in + at * static_cast<std::ptrdiff_t>(N), N);
    }
  }
}

}  // namespace

int exif_orientation(Bytes exif) {
  static constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
  if (exif.size() >= 6 && std::memcmp(exif.data(), kExifHeader, 6) == 0) exif = exif.subspan(6);
  if (exif.size() < 8) return 1;
  const bool little = exif[0] == 'I' && exif[1] == 'I';
  if (!little && !(exif[0] == 'M' && exif[1] == 'M')) return 1;
  auto get16 = [&](std::size_t at) { return little ? u16(exif, at) : std::uint32_t{exif[at]} << 8 | exif[at + 1]; };
  auto get32 = [&](std::size_t at) { return little ? u32(exif, at) : get16(at) << 16 | get16(at + 2); };
  if (get16(2) != 42) return 1;

  // The first directory's entries: tag, type, count and a value of up to four bytes in place.
  const std::size_t dir = get32(4);
  if (dir + 2 > exif.size()) return 1;
  const std::size_t entries = get16(dir);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = dir + 2 + i * 12;
    if (at + 12 > exif.size()) break;
    if (get16(at) != kOrientationTag) continue;
    if (get16(at + 2) != kShort || get32(at + 4) != 1) return 1;
    const std::uint32_t value = get16(at + 8);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

Picture upright(Picture p, int orientation) {
  if (orientation < 2 || orientation > 8 || !check_picture(p)) return p;
  const std::ptrdiff_t w = p.width, h = p.height;
  const std::ptrdiff_t last_row = (h - 1) * w;
  // Where each orientation keeps the upright picture's first pixel, and the steps through the
  // stored one that follow its rows and columns.
  std::ptrdiff_t start = 0, pixel_step = 1, row_step = w;
  switch (orientation) {
    case 2: start = w - 1, pixel_step = -1, row_step = w; break;           // mirrored
    case 3: start = last_row + w - 1, pixel_step = -1, row_step = -w; break;  // upside down
    case 4: start = last_row, pixel_step = 1, row_step = -w; break;         // flipped
    case 5: start = 0, pixel_step = w, row_step = 1; break;                 // transposed
    case 6: start = last_row, pixel_step = -w, row_step = 1; break;         // turned a quarter clockwise
    case 7: start = last_row + w - 1, pixel_step = -w, row_step = -1; break;  // transversed
    case 8: start = w - 1, pixel_step = w, row_step = -1; break;            // turned a quarter anticlockwise
  }
  Picture out;
  out.width = orientation >= 5 ? p.height : p.width;
  out.height = orientation >= 5 ? p.width : p.height;
  out.channels = p.channels;
  out.depth = p.depth;
  out.data.resize(p.data.size());
  const std::uint8_t* in = p.data.data();
  std::uint8_t* o = out.data.data();
  switch (p.bytes_per_pixel()) {
    case 1: copy_turned<1>(in, o, out.width, out.height, start, pixel_step, row_step); break;
    case 2: copy_turned<2>(in, o, out.width, out.height, start, pixel_step, row_step); break;
    case 3: copy_turned<3>(in, o, out.width, out.height, start, pixel_step, row_step); break;
    case 4: copy_turned<4>(in, o, out.width, out.height, start, pixel_step, row_step); break;
    case 6: copy_turned<6>(in, o, out.width, out.height, start, pixel_step, row_step); break;
    default: copy_turned<8>(in, o, out.width, out.height, start, pixel_step, row_step); break;
  }
  return out;
}

}  // namespace media
