/*
 * Turns the bytes of an icon file into top-down BGRA pixels and a mask, at a wanted size. read_ico
 * comes first: it checks that every image lies inside the file and takes size and depth from the
 * image's own header, which pick_entry and the decoders then rely on. Entries are views into the
 * caller's bytes, which must outlive them. A one-bit picture has no BGRA pixels; its mask holds
 * the AND half followed by the XOR half.
 */
#include "platform/sim/icon_decode.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace sim {
namespace {

using Bytes = std::span<const std::uint8_t>;

// These readers do no bounds check, so callers test the size first. Joining single bytes makes the
// result independent of the machine's byte order and of alignment.
std::uint16_t u16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
std::uint32_t u32(Bytes b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// PNG stores its numbers big-endian, unlike the icon directory and the DIB header.
std::uint32_t u32_be(Bytes b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
         (static_cast<std::uint32_t>(b[at + 2]) << 8) | static_cast<std::uint32_t>(b[at + 3]);
}

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kDibHeader = 40;

bool is_png(Bytes b) { return b.size() >= 8 && std::memcmp(b.data(), kPngSignature.data(), 8) == 0; }

bool side_ok(std::int64_t v) { return v >= 1 && v <= kMaxIconSide; }

// The size and depth from the image's own header.
base::Status describe(IcoEntry& e) {
  const Bytes b = e.data;
  if (is_png(b)) {
    // 33 bytes are the 8-byte signature and a whole IHDR chunk (4 length, 4 type, 13 data, 4
    // checksum), which puts the type at 12, the width at 16 and the height at 20.
    if (b.size() < 33 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return base::err("PNG image without IHDR");
    const std::uint32_t w = u32_be(b, 16), h = u32_be(b, 20);
    if (!side_ok(w) || !side_ok(h)) return base::err("PNG image of " + std::to_string(w) + "x" + std::to_string(h));
    e.width = static_cast<int>(w);
    e.height = static_cast<int>(h);
    // Ranked as 32 bits whatever the file's colour type, since decode_png delivers BGRA in each
    // case.
    e.bit_count = 32;
    e.png = true;
    return {};
  }
  if (b.size() < kDibHeader || u32(b, 0) < kDibHeader) return base::err("image is neither PNG nor a DIB");
  const auto w = static_cast<std::int32_t>(u32(b, 4));
  // The stored height counts the XOR and the AND rows together: a 32x32 image says 64. Odd heights
  // are refused, and so are negative ones, which would mean top-down rows.
  const auto h2 = static_cast<std::int32_t>(u32(b, 8));
  if (!side_ok(w) || h2 % 2 != 0 || !side_ok(h2 / 2))
    return base::err("DIB image of " + std::to_string(w) + "x" + std::to_string(h2));
  e.width = w;
  e.height = h2 / 2;
  e.bit_count = u16(b, 14);
  e.png = false;
  return {};
}

base::Result<IconPicture> decode_png(Bytes b) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, b.data(), b.size())) return base::err(std::string("PNG: ") + img.message);
  if (!side_ok(img.width) || !side_ok(img.height)) {
    // libpng frees its state itself when a read finishes, so leaving before that has to free it
    // here.
    png_image_free(&img);
    return base::err("PNG image too large");
  }
  img.format = PNG_FORMAT_BGRA;
  IconPicture p;
  p.width = static_cast<int>(img.width);
  p.height = static_cast<int>(img.height);
  p.bgra.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, p.bgra.data(), 0, nullptr)) {
    const std::string why = img.message;
    png_image_free(&img);
    return base::err("PNG: " + why);
  }
  p.mask.resize(static_cast<std::size_t>(p.width) * p.height);
  // Only fully transparent pixels are masked out; a pixel of alpha 1 still counts as drawn.
  for (std::size_t i = 0; i < p.mask.size(); ++i) p.mask[i] = p.bgra[i * 4 + 3] == 0 ? 1 : 0;
  return p;
}

// A BI_RGB DIB: header, palette (up to 8 bits), XOR rows, AND rows; rows bottom to top, each
// padded to 4 bytes.
base::Result<IconPicture> decode_dib(const IcoEntry& e) {
  const Bytes b = e.data;
  const std::uint32_t header = u32(b, 0);
  const int bpp = e.bit_count;
  if (u32(b, 16) != 0) return base::err("compressed DIB images are not supported");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    return base::err("DIB image of " + std::to_string(bpp) + " bits");
  const int w = e.width, h = e.height;
  std::size_t colours = 0;
  if (bpp <= 8) {
    colours = u32(b, 32);
    // Zero stands for a full palette, and a count too large is cut to that: at 4 bits, both 0 and
    // 300 give 16.
    if (colours == 0 || colours > (1u << bpp)) colours = 1u << bpp;
  }
  const std::size_t palette_at = header;
  const std::size_t xor_at = palette_at + colours * 4;
  // Rounds the row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which gives 16
  // bytes.
  const std::size_t xor_stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  const std::size_t and_at = xor_at + xor_stride * h;
  const std::size_t and_stride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
  // Covers the palette and both sets of rows at once, so the pixel loops can index without further
  // bounds checks.
  if (header > b.size() || and_at + and_stride * h > b.size()) return base::err("DIB image is truncated");

  // The highest bit is the leftmost pixel: x = 10 reads bit 5 of the row's second byte.
  auto bit = [&](std::size_t row_at, int x) { return (b[row_at + x / 8] >> (7 - x % 8)) & 1; };
  auto index = [&](std::size_t row_at, int x) -> std::size_t {
    switch (bpp) {
      case 1: return static_cast<std::size_t>(bit(row_at, x));
      case 4: return (b[row_at + x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
      default: return b[row_at + x];
    }
  };

  IconPicture p;
  p.width = w;
  p.height = h;
  p.monochrome = bpp == 1;
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  p.mask.resize(p.monochrome ? pixels * 2 : pixels);
  if (!p.monochrome) p.bgra.resize(pixels * 4);
  for (int y = 0; y < h; ++y) {
    const std::size_t src_row = static_cast<std::size_t>(h - 1 - y);  // bottom-up
    const std::size_t xor_row = xor_at + src_row * xor_stride;
    const std::size_t and_row = and_at + src_row * and_stride;
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      p.mask[i] = static_cast<std::uint8_t>(bit(and_row, x));
      if (p.monochrome) {
        p.mask[pixels + i] = static_cast<std::uint8_t>(bit(xor_row, x));
        continue;
      }
      std::uint8_t* px = &p.bgra[i * 4];
      if (bpp == 32 || bpp == 24) {
        const std::size_t at = xor_row + static_cast<std::size_t>(x) * (bpp / 8);
        px[0] = b[at];
        px[1] = b[at + 1];
        px[2] = b[at + 2];
        // 24-bit and palette images carry no alpha and get 0, which leaves transparency to the
        // mask.
        px[3] = bpp == 32 ? b[at + 3] : 0;
      } else {
        const std::size_t k = index(xor_row, x);
        // Happens when the file declares fewer colours than its depth allows: with 10 colours at 4
        // bits, index 12 would read beyond the palette.
        if (k >= colours) return base::err("DIB pixel outside the palette");
        const std::size_t at = palette_at + k * 4;
        px[0] = b[at];
        px[1] = b[at + 1];
        px[2] = b[at + 2];
        px[3] = 0;
      }
    }
  }
  return p;
}

// The source span [lo, hi) that destination index i of n covers in a source of m.
std::pair<int, int> span_of(int i, int n, int m) {
  const int lo = static_cast<int>(static_cast<std::int64_t>(i) * m / n);
  int hi = static_cast<int>(static_cast<std::int64_t>(i + 1) * m / n);
  // When enlarging, a span can come out empty and is widened to one pixel. From 5 to 2 the spans
  // are [0,2) and [2,5); from 2 to 4 the first would be [0,0) and becomes [0,1).
  if (hi <= lo) hi = lo + 1;
  return {lo, hi};
}

// The source pixel under the middle of destination pixel i: from 4 to 2, indexes 0 and 1 read
// pixels 1 and 3.
int centre_of(int i, int n, int m) { return static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * m / (2 * n)); }

// Samples one source pixel for each result, since averaging would give values between the mask's 0
// and 1.
std::vector<std::uint8_t> scale_mask(const std::uint8_t* src, int sw, int sh, int dw, int dh) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x)
      out[static_cast<std::size_t>(y) * dw + x] =
          src[static_cast<std::size_t>(centre_of(y, dh, sh)) * sw + centre_of(x, dw, sw)];
  return out;
}

}  // namespace

base::Result<std::vector<IcoEntry>> read_ico(Bytes ico) {
  if (ico.size() < 6 || u16(ico, 0) != 0 || u16(ico, 2) != 1) return base::err("not an icon file");
  const std::size_t count = u16(ico, 4);
  if (count == 0) return base::err("the icon file holds no image");
  if (ico.size() < 6 + count * 16) return base::err("the icon directory is truncated");
  std::vector<IcoEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + i * 16;
    const std::size_t size = u32(ico, at + 8), offset = u32(ico, at + 12);
    // Subtracting after the offset test avoids a sum that could wrap. In a file of 100 bytes,
    // offset 90 with size 20 fails because only 10 bytes remain.
    if (offset > ico.size() || size > ico.size() - offset)
      return base::err("image " + std::to_string(i) + " lies outside the file");
    IcoEntry e;
    e.data = ico.subspan(offset, size);
    // One image with a bad header rejects the whole file.
    if (auto s = describe(e); !s) return base::err("image " + std::to_string(i) + ": " + s.error());
    entries.push_back(e);
  }
  return entries;
}

// Prefers the exact size, then the smallest image that covers the request both ways, then the
// largest of all; equal sizes go to the greater depth, then to the first listed. With 16, 32 and
// 48 pixel squares, asking for 24 gives 32 and asking for 64 gives 48. The result points into
// `entries` and is null when that is empty.
const IcoEntry* pick_entry(const std::vector<IcoEntry>& entries, int width, int height) {
  auto better_depth = [](const IcoEntry* best, const IcoEntry& e) { return !best || e.bit_count > best->bit_count; };
  const IcoEntry* exact = nullptr;
  const IcoEntry* larger = nullptr;
  const IcoEntry* largest = nullptr;
  for (const auto& e : entries) {
    const auto area = static_cast<std::int64_t>(e.width) * e.height;
    if (e.width == width && e.height == height && better_depth(exact, e)) exact = &e;
    if (e.width >= width && e.height >= height) {
      const auto best_area = larger ? static_cast<std::int64_t>(larger->width) * larger->height : 0;
      if (!larger || area < best_area || (area == best_area && e.bit_count > larger->bit_count)) larger = &e;
    }
    const auto top_area = largest ? static_cast<std::int64_t>(largest->width) * largest->height : 0;
    if (!largest || area > top_area || (area == top_area && e.bit_count > largest->bit_count)) largest = &e;
  }
  return exact ? exact : larger ? larger : largest;
}

// Expects an entry that read_ico has checked: decode_dib reads header fields without testing that
// they are there.
base::Result<IconPicture> decode_entry(const IcoEntry& entry) {
  if (entry.png) return decode_png(entry.data);
  return decode_dib(entry);
}

IconPicture scale_picture(const IconPicture& p, int width, int height) {
  if (p.width == width && p.height == height) return p;
  IconPicture out;
  out.width = width;
  out.height = height;
  out.monochrome = p.monochrome;
  const std::size_t src_pixels = static_cast<std::size_t>(p.width) * p.height;
  out.mask = scale_mask(p.mask.data(), p.width, p.height, width, height);
  if (p.monochrome) {
    // The XOR half is scaled on its own, so that no sample crosses from one half into the other.
    auto xor_half = scale_mask(p.mask.data() + src_pixels, p.width, p.height, width, height);
    out.mask.insert(out.mask.end(), xor_half.begin(), xor_half.end());
    return out;
  }
  out.bgra.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const auto [y0, y1] = span_of(y, height, p.height);
    for (int x = 0; x < width; ++x) {
      const auto [x0, x1] = span_of(x, width, p.width);
      std::uint64_t sum[4] = {}, weighted[3] = {};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const std::uint8_t* s = &p.bgra[(static_cast<std::size_t>(sy) * p.width + sx) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += s[c];
          // An opaque white pixel beside a transparent black one gives 65025 / 255, still white,
          // where a plain average would give grey 128.
          for (int c = 0; c < 3; ++c) weighted[c] += static_cast<std::uint64_t>(s[c]) * s[3];
        }
      // At least 1, because span_of does not return an empty span.
      const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
      std::uint8_t* d = &out.bgra[(static_cast<std::size_t>(y) * width + x) * 4];
      // Colours weighted by alpha so transparent pixels do not darken the edges; an image
      // without alpha keeps alpha 0 so its mask still decides.
      for (int c = 0; c < 3; ++c)
        d[c] = static_cast<std::uint8_t>(sum[3] ? (weighted[c] + sum[3] / 2) / sum[3] : (sum[c] + n / 2) / n);
      // Adding n / 2 rounds to the nearest value: alphas 255, 255, 0 and 0 give (510 + 2) / 4 =
      // 128.
      d[3] = static_cast<std::uint8_t>((sum[3] + n / 2) / n);
    }
  }
  return out;
}

}  // namespace sim
