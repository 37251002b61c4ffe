// Small ICO files built in a test: BI_RGB DIB images (32, 24 or 1 bit) and any encoded image
// (a PNG) packed into one icon group.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

struct IcoImage {
  int width = 0;
  int height = 0;
  int bit_count = 32;
  Bytes data;  // a DIB as stored in an icon file, or a PNG
};

inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// `pixels`: rows top to bottom, 4 bytes (B, G, R, A) per pixel for 32 bits, 3 for 24, one 0/1
// per pixel for 1 bit. `and_mask`: one 0/1 per pixel, rows top to bottom, 1 = transparent.
inline IcoImage dib_image(int w, int h, int bpp, const Bytes& pixels, const Bytes& and_mask) {
  Bytes b;
  put32(b, 40);
  put32(b, static_cast<std::uint32_t>(w));
  put32(b, static_cast<std::uint32_t>(h * 2));
  put16(b, 1);
  put16(b, static_cast<std::uint32_t>(bpp));
  for (int i = 0; i < 6; ++i) put32(b, 0);  // BI_RGB, no size, resolution or palette counts
  if (bpp == 1) {
    put32(b, 0x00000000);  // black
    put32(b, 0x00FFFFFF);  // white
  }
  auto bit_rows = [&](const Bytes& bits) {
    const std::size_t stride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
      Bytes row(stride, 0);
      for (int x = 0; x < w; ++x)
        if (bits[static_cast<std::size_t>(y) * w + x]) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      b.insert(b.end(), row.begin(), row.end());
    }
  };
  if (bpp == 1) {
    bit_rows(pixels);
  } else {
    const std::size_t bytes = static_cast<std::size_t>(bpp / 8);
    const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {  // bottom-up
      Bytes row(stride, 0);
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * w * bytes), w * bytes,
                  row.begin());
      b.insert(b.end(), row.begin(), row.end());
    }
  }
  bit_rows(and_mask);
  return {w, h, bpp, std::move(b)};
}

inline Bytes ico_file(const std::vector<IcoImage>& images) {
  Bytes b;
  put16(b, 0);
  put16(b, 1);
  put16(b, static_cast<std::uint32_t>(images.size()));
  std::size_t offset = 6 + 16 * images.size();
  for (const auto& i : images) {
    b.push_back(static_cast<std::uint8_t>(i.width == 256 ? 0 : i.width));
    b.push_back(static_cast<std::uint8_t>(i.height == 256 ? 0 : i.height));
    b.push_back(0);
    b.push_back(0);
    put16(b, 1);
    put16(b, static_cast<std::uint32_t>(i.bit_count));
    put32(b, static_cast<std::uint32_t>(i.data.size()));
    put32(b, static_cast<std::uint32_t>(offset));
    offset += i.data.size();
  }
  for (const auto& i : images) b.insert(b.end(), i.data.begin(), i.data.end());
  return b;
}

}  // namespace test_support
