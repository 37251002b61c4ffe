/*
 * Checks picture sizes and layouts, allocates zeroed pictures, and converts between layouts to get
 * 8-bit RGB or RGBA. make_picture() checks the dimensions before it narrows or multiplies them,
 * while check_picture() tests an existing picture, its data size included. convert8() runs that
 * second check before it reads a sample, so its loop needs no bounds tests.
 */
#include <cstring>
#include <string>

#include "media/codecs.h"

namespace media {

base::Status check_dimensions(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return base::err("the image has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  // The sides are tested first, so the product is formed only from values within kMaxSide and
  // cannot wrap.
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    return base::err("the image is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                     " (at most 16384 x 16384 pixels)");
  }
  return {};
}

base::Status check_picture(const Picture& p) {
  if (p.width == 0 || p.height == 0) return base::err("the picture is empty");
  if (p.channels < 1 || p.channels > 4 || (p.depth != 8 && p.depth != 16)) {
    return base::err("unsupported picture layout: " + std::to_string(p.channels) + " channels of " +
                     std::to_string(p.depth) + " bits");
  }
  if (p.data.size() != std::size_t{p.width} * p.height * p.bytes_per_pixel()) {
    return base::err("the picture's data does not match its size");
  }
  return {};
}

base::Result<Picture> make_picture(std::uint64_t width, std::uint64_t height, int channels, int depth) {
  QB_TRY_OK(check_dimensions(width, height));
  Picture p;
  p.width = static_cast<std::uint32_t>(width);
  p.height = static_cast<std::uint32_t>(height);
  p.channels = static_cast<std::uint8_t>(channels);
  p.depth = static_cast<std::uint8_t>(depth);
  p.data.assign(std::size_t{p.width} * p.height * p.bytes_per_pixel(), 0);
  return p;
}

namespace {

// The sample `c` of pixel `i`, reduced to 8 bits.
std::uint8_t sample8(const Picture& p, std::size_t i, int c) {
  // Samples are interleaved: in RGBA, sample 2 of pixel 2 is at 2 * 4 + 2 = 10, or byte 20 at 16
  // bits.
  const std::size_t at = i * p.channels + static_cast<std::size_t>(c);
  if (p.depth == 16) {
    std::uint16_t v;
    std::memcpy(&v, p.data.data() + at * 2, 2);
    // Keeps the high byte, so 0x80FF becomes 0x80 without rounding.
    return static_cast<std::uint8_t>(v >> 8);
  }
  return p.data[at];
}

// A malformed picture converts to an empty one, which every writer refuses.
Picture convert8(const Picture& p, int out_channels) {
  Picture out;
  out.channels = static_cast<std::uint8_t>(out_channels);
  out.depth = 8;
  if (!check_picture(p)) return out;
  out.width = p.width;
  out.height = p.height;
  const std::size_t n = std::size_t{p.width} * p.height;
  out.data.resize(n * static_cast<std::size_t>(out_channels));
  std::uint8_t* d = out.data.data();
  // One or two channels mean grey, whose single value is repeated into red, green and blue.
  const bool grey = p.channels < 3;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t r = sample8(p, i, 0);
    const std::uint8_t g = grey ? r : sample8(p, i, 1);
    const std::uint8_t b = grey ? r : sample8(p, i, 2);
    *d++ = r;
    *d++ = g;
    *d++ = b;
    // Alpha is the last channel, index 1 for grey and 3 for RGB; without it the pixel is opaque.
    if (out_channels == 4) *d++ = p.has_alpha() ? sample8(p, i, p.channels - 1) : 255;
  }
  return out;
}

}  // namespace

Picture to_rgb8(const Picture& p) {
  if (p.channels == 3 && p.depth == 8) return p;
  return convert8(p, 3);
}

Picture to_rgba8(const Picture& p) {
  if (p.channels == 4 && p.depth == 8) return p;
  return convert8(p, 4);
}

}  // namespace media
