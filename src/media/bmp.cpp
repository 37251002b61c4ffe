// BMP files and the device-independent bitmaps inside icons: 1, 4 and 8-bit palettes (plain or
// run-length compressed), 16, 24 and 32-bit pixels, bit-field masks, rows stored bottom-up or
// top-down.
#include <algorithm>
#include <bit>
#include <string>

#include "media/codecs.h"

namespace media {
namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5,
                        kBiAlphaBitfields = 6;

constexpr std::uint32_t kV4Header = 108;  // BITMAPV4HEADER; BITMAPV5HEADER is larger

std::int32_t s32(Bytes in, std::size_t at) { return static_cast<std::int32_t>(u32(in, at)); }

base::Error bmp_error(const std::string& what) { return base::err("BMP: " + what); }

// One channel described by a bit mask, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  static Channel of(std::uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (mask != 0) {
      c.shift = std::countr_zero(mask);
      c.bits = std::min(std::countr_one(mask >> c.shift), 16);
    }
    return c;
  }
  std::uint8_t get(std::uint32_t px) const {
    if (bits == 0) return 0;
    const std::uint32_t v = ((px & mask) >> shift) & ((1u << bits) - 1);
    if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
    const std::uint32_t max = (1u << bits) - 1;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct Dib {
  std::int64_t width = 0;
  std::int64_t height = 0;  // of the colour image, positive
  bool top_down = false;
  int bpp = 0;
  std::uint32_t compression = kBiRgb;
  Channel red, green, blue, alpha;
  std::vector<Rgb> palette;
  std::size_t pixels_at = 0;
};

enum class Mode { kFile, kIcon };

// Parses the header at `at`; `pixels_at` is where the file header says the rows start, or 0 to
// take them right after the palette.
base::Result<Dib> parse_dib(Bytes in, std::size_t at, std::size_t pixels_at, Mode mode) {
  if (in.size() < at + 4) return bmp_error("the header is truncated");
  const std::uint32_t header = u32(in, at);
  const bool core = header == 12;
  if (!core && header < 40) return bmp_error("unsupported header size " + std::to_string(header));
  if (in.size() < at + header) return bmp_error("the header is truncated");

  Dib d;
  std::int64_t raw_height;
  if (core) {
    d.width = u16(in, at + 4);
    raw_height = static_cast<std::int16_t>(u16(in, at + 6));
    d.bpp = static_cast<int>(u16(in, at + 10));
  } else {
    d.width = s32(in, at + 4);
    raw_height = s32(in, at + 8);
    d.bpp = static_cast<int>(u16(in, at + 14));
    d.compression = u32(in, at + 16);
  }
  if (d.width <= 0 || raw_height == 0 || raw_height == INT32_MIN) {
    return bmp_error("invalid size " + std::to_string(d.width) + " x " + std::to_string(raw_height));
  }
  d.top_down = raw_height < 0;
  d.height = d.top_down ? -raw_height : raw_height;
  if (mode == Mode::kIcon) {
    if (d.top_down) return bmp_error("an icon image cannot be stored top-down");
    d.height /= 2;  // the colour rows and the AND mask
    if (d.height == 0) return bmp_error("invalid icon image height");
  }
  if (auto s = check_dimensions(static_cast<std::uint64_t>(d.width), static_cast<std::uint64_t>(d.height)); !s) {
    return base::err(s.error());
  }

  switch (d.compression) {
    case kBiRgb:
    case kBiBitfields:
    case kBiAlphaBitfields: break;
    case kBiRle8:
    case kBiRle4:
      if (d.bpp != (d.compression == kBiRle8 ? 8 : 4)) return bmp_error("run-length compression needs 4 or 8 bits per pixel");
      if (d.top_down || mode == Mode::kIcon) return bmp_error("a run-length compressed bitmap must be stored bottom-up");
      break;
    case kBiJpeg:
    case kBiPng: return bmp_error("bitmaps holding a JPEG or PNG image are not supported");
    default: return bmp_error("unknown compression " + std::to_string(d.compression));
  }
  switch (d.bpp) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (d.compression == kBiBitfields || d.compression == kBiAlphaBitfields) {
        return bmp_error("bit fields need 16 or 32 bits per pixel");
      }
      break;
    case 16:
    case 32: break;
    default: return bmp_error("unsupported bit count " + std::to_string(d.bpp));
  }

  std::size_t after = at + header;
  if (d.compression == kBiRgb || d.compression == kBiRle8 || d.compression == kBiRle4) {
    if (d.bpp == 16) d.red = Channel::of(0x7C00), d.green = Channel::of(0x03E0), d.blue = Channel::of(0x001F);
    if (d.bpp == 32) d.red = Channel::of(0xFF0000), d.green = Channel::of(0xFF00), d.blue = Channel::of(0xFF);
    // The fourth byte of a 32-bit pixel is padding, to be ignored whatever it holds, except in an
    // icon, where it is alpha. A V4 or V5 header may still declare alpha with its alpha mask
    // (its colour masks count only with bit fields).
    if (d.bpp == 32 && mode == Mode::kIcon) d.alpha = Channel::of(0xFF000000u);
    else if (d.bpp >= 16 && header >= kV4Header) d.alpha = Channel::of(u32(in, at + 52));
  } else {
    // The masks follow a 40-byte header, or sit inside a larger one.
    const std::size_t masks_at = at + 40;
    const bool alpha_mask = d.compression == kBiAlphaBitfields || header >= 56;
    const std::size_t mask_bytes = alpha_mask ? 16 : 12;
    if (header == 40) after += mask_bytes;
    if (in.size() < masks_at + mask_bytes) return bmp_error("the bit masks are truncated");
    d.red = Channel::of(u32(in, masks_at));
    d.green = Channel::of(u32(in, masks_at + 4));
    d.blue = Channel::of(u32(in, masks_at + 8));
    if (alpha_mask) d.alpha = Channel::of(u32(in, masks_at + 12));
  }

  if (d.bpp <= 8) {
    const std::uint32_t used = core ? 0 : u32(in, at + 32);
    std::size_t count = used == 0 || used > (1u << d.bpp) ? (1u << d.bpp) : used;
    const std::size_t entry = core ? 3 : 4;
    // Writers that leave the count at 0 may still store a short palette; the pixel offset tells.
    if (pixels_at > after) count = std::min(count, (pixels_at - after) / entry);
    if (count == 0) return bmp_error("the palette is missing");
    if (in.size() < after + count * entry) return bmp_error("the palette is truncated");
    d.palette.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t e = after + i * entry;
      d.palette[i] = {in[e + 2], in[e + 1], in[e]};
    }
    after += count * entry;
  } else if (!core) {
    const std::uint32_t used = u32(in, at + 32);  // a palette hint of no use to us; skip it
    if (pixels_at == 0 && used <= 256) after += std::size_t{used} * 4;
  }
  d.pixels_at = pixels_at != 0 ? pixels_at : after;
  return d;
}

std::size_t row_stride(std::int64_t width, int bpp) {
  return static_cast<std::size_t>((width * bpp + 31) / 32) * 4;
}

// Decodes the colour rows into RGBA; `any_alpha` tells whether the alpha samples carry anything.
base::Result<Picture> read_pixels(const Dib& d, Bytes in, bool& any_alpha) {
  const std::size_t stride = row_stride(d.width, d.bpp);
  if (d.pixels_at > in.size() || (in.size() - d.pixels_at) / stride < static_cast<std::size_t>(d.height)) {
    return bmp_error("the pixel data is truncated");
  }
  QB_TRY(pic, make_picture(static_cast<std::uint64_t>(d.width), static_cast<std::uint64_t>(d.height), 4, 8));
  any_alpha = false;
  const std::size_t w = pic->width;
  for (std::size_t r = 0; r < pic->height; ++r) {
    const std::uint8_t* row = in.data() + d.pixels_at + r * stride;
    const std::size_t y = d.top_down ? r : pic->height - 1 - r;
    std::uint8_t* out = pic->data.data() + y * w * 4;
    for (std::size_t x = 0; x < w; ++x, out += 4) {
      if (d.bpp <= 8) {
        const int per_byte = 8 / d.bpp;
        const int shift = 8 - d.bpp * (1 + static_cast<int>(x % per_byte));
        const std::size_t index = (row[x / per_byte] >> shift) & ((1u << d.bpp) - 1);
        const Rgb c = index < d.palette.size() ? d.palette[index] : Rgb{};
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = 255;
      } else if (d.bpp == 24) {
        out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3], out[3] = 255;
      } else {
        const std::uint32_t px = d.bpp == 16 ? u16(Bytes(row, stride), x * 2) : u32(Bytes(row, stride), x * 4);
        out[0] = d.red.get(px), out[1] = d.green.get(px), out[2] = d.blue.get(px);
        out[3] = d.alpha.bits ? d.alpha.get(px) : 255;
        if (d.alpha.bits && out[3] != 0) any_alpha = true;
      }
    }
  }
  return std::move(*pic);
}

// Run-length compressed rows, bottom-up: (count, index) runs, and escapes for the end of a row,
// the end of the picture, a jump and literal pixels. Pixels never set stay black.
base::Result<Picture> read_rle(const Dib& d, Bytes in) {
  QB_TRY(pic, make_picture(static_cast<std::uint64_t>(d.width), static_cast<std::uint64_t>(d.height), 4, 8));
  for (std::size_t i = 3; i < pic->data.size(); i += 4) pic->data[i] = 255;
  const bool four = d.compression == kBiRle4;
  std::uint64_t x = 0, y = 0;  // y counts rows from the bottom
  auto put = [&](std::size_t index) {
    if (x < pic->width && y < pic->height) {
      const Rgb c = index < d.palette.size() ? d.palette[index] : Rgb{};
      std::uint8_t* out = pic->data.data() + ((pic->height - 1 - y) * pic->width + x) * 4;
      out[0] = c.r, out[1] = c.g, out[2] = c.b;
    }
    ++x;
  };
  std::size_t i = d.pixels_at;
  while (y < pic->height) {
    if (i + 2 > in.size()) return bmp_error("the pixel data is truncated");
    const unsigned count = in[i], value = in[i + 1];
    i += 2;
    if (count > 0) {
      for (unsigned k = 0; k < count; ++k) put(four ? (k % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 2 > in.size()) return bmp_error("the pixel data is truncated");
      x += in[i], y += in[i + 1];
      i += 2;
    } else {
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (i + bytes > in.size()) return bmp_error("the pixel data is truncated");
      for (unsigned k = 0; k < value; ++k) put(four ? (k % 2 ? in[i + k / 2] & 15 : in[i + k / 2] >> 4) : in[i + k]);
      i += bytes + (bytes & 1);  // literal runs end on a 16-bit boundary
    }
  }
  return std::move(*pic);
}

}  // namespace

base::Result<Picture> decode_bmp(Bytes in) {
  if (in.size() < 2 || in[0] != 'B' || in[1] != 'M') return bmp_error("not a BMP file: the \"BM\" signature is missing");
  if (in.size() < 14) return bmp_error("the file header is truncated");
  const std::size_t pixels_at = u32(in, 10);
  if (pixels_at < 14 + 12) return bmp_error("invalid pixel data offset " + std::to_string(pixels_at));
  QB_TRY(d, parse_dib(in, 14, pixels_at, Mode::kFile));
  if (d->compression == kBiRle8 || d->compression == kBiRle4) {
    auto rle = read_rle(*d, in);
    if (!rle) return rle;
    return to_rgb8(*rle);
  }
  bool any_alpha = false;
  auto pic = read_pixels(*d, in, any_alpha);
  if (!pic) return pic;
  if (d->alpha.bits == 0 || !any_alpha) return to_rgb8(*pic);  // alpha that is zero everywhere means opaque
  return pic;
}

base::Result<Picture> decode_icon_dib(Bytes in) {
  Dib d;
  if (auto parsed = parse_dib(in, 0, 0, Mode::kIcon); parsed) d = std::move(*parsed);
  else return base::err(parsed.error());
  bool any_alpha = false;
  auto pic = read_pixels(d, in, any_alpha);
  if (!pic) return pic;
  if (any_alpha) return pic;

  // No alpha in the colours: the AND mask (1 = transparent) gives it. A missing mask is opaque.
  const std::size_t mask_at = d.pixels_at + row_stride(d.width, d.bpp) * static_cast<std::size_t>(d.height);
  const std::size_t mask_stride = row_stride(d.width, 1);
  const std::size_t w = pic->width;
  const bool have_mask = in.size() >= mask_at && (in.size() - mask_at) / mask_stride >= pic->height;
  for (std::size_t y = 0; y < pic->height; ++y) {
    const std::uint8_t* mask = in.data() + mask_at + (pic->height - 1 - y) * mask_stride;
    for (std::size_t x = 0; x < w; ++x) {
      const bool transparent = have_mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
      pic->data[(y * w + x) * 4 + 3] = transparent ? 0 : 255;
    }
  }
  return pic;
}

base::Status write_bmp(const std::filesystem::path& file, const Picture& rgb8) {
  QB_TRY_OK(check_picture(rgb8));
  if (rgb8.channels != 3 || rgb8.depth != 8) return write_bmp(file, to_rgb8(rgb8));
  const Picture& p = rgb8;
  const std::size_t stride = row_stride(p.width, 24);
  const std::uint64_t image_size = std::uint64_t{stride} * p.height;
  if (image_size + 54 > UINT32_MAX || p.width > INT32_MAX || p.height > INT32_MAX) {
    return bmp_error("the picture is too large for a BMP file");
  }
  std::vector<std::uint8_t> header;
  auto put16 = [&](std::uint32_t v) {
    header.push_back(static_cast<std::uint8_t>(v));
    header.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  header.push_back('B');
  header.push_back('M');
  put32(static_cast<std::uint32_t>(54 + image_size));
  put32(0);
  put32(54);
  put32(40);
  put32(p.width);
  put32(p.height);  // positive: bottom-up
  put16(1);
  put16(24);
  put32(kBiRgb);
  put32(static_cast<std::uint32_t>(image_size));
  put32(2835);  // 72 dots per inch
  put32(2835);
  put32(0);
  put32(0);

  return write_through_file(file, [&](ByteSink& sink) -> base::Status {
    std::vector<std::uint8_t> row(stride, 0);
    sink.put(header.data(), header.size());
    for (std::size_t r = 0; r < p.height; ++r) {
      const std::uint8_t* src = p.data.data() + (p.height - 1 - r) * std::size_t{p.width} * 3;
      for (std::size_t x = 0; x < p.width; ++x) {
        row[x * 3] = src[x * 3 + 2];
        row[x * 3 + 1] = src[x * 3 + 1];
        row[x * 3 + 2] = src[x * 3];
      }
      if (!sink.put(row.data(), row.size())) break;  // close() reports the error
    }
    return {};
  });
}

}  // namespace media
