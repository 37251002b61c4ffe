// Pictures in memory and the image codecs: decoding JPEG, PNG, WebP, BMP, GIF, TIFF and ICO
// files, resampling, and writing JPEG, PNG, WebP, BMP and ICO files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace media {

// Interleaved samples, rows top to bottom, no padding. `channels`: 1 grey, 2 grey + alpha,
// 3 RGB, 4 RGBA. `depth`: 8 or 16 bits per sample; 16-bit samples are stored as native-endian
// std::uint16_t, two bytes each.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t channels = 4;
  std::uint8_t depth = 8;
  std::vector<std::uint8_t> data;

  bool has_alpha() const { return channels == 2 || channels == 4; }
  std::size_t bytes_per_pixel() const { return std::size_t{channels} * (depth / 8); }
};

// Pixels laid out as in a Picture but held elsewhere, with rows `stride` bytes apart; a negative
// stride runs from the last row in memory to the first.
struct PixelRows {
  const std::uint8_t* first = nullptr;  // the top row
  std::ptrdiff_t stride = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t channels = 4;
  std::uint8_t depth = 8;
};
PixelRows rows_of(const Picture& p);

enum class ImageFormat { kJpeg, kPng, kWebp, kBmp, kGif, kTiff, kIco };

// The format of a lower-cased extension without its dot ("jpg", "tiff"); none for the rest.
std::optional<ImageFormat> image_format_for_extension(std::string_view ext);

// Decodes a whole file with the decoder of `format`. Errors are the codec's own description;
// pictures of more than 16384 pixels a side are refused before anything is allocated.
// What each gives: JPEG grey or RGB (CMYK converted); PNG its channels and depth, a palette or
// transparent colour expanded to RGB(A); WebP RGB or RGBA (an animation its first frame); BMP
// RGB, or RGBA when it declares an alpha mask and uses it; GIF its first image on the logical
// screen as RGBA; TIFF grey or RGB(A) of 8 or 16 bits when stored plainly, else 8-bit RGB(A); ICO
// its largest image. JPEG, PNG and WebP pictures come upright as their EXIF orientation says,
// TIFF pictures as their own orientation says, so a picture taken sideways may swap its sides.
base::Result<Picture> decode_image_file(const std::filesystem::path& file, ImageFormat format);

// Sample conversions; alpha is dropped without blending, grey is spread over R, G and B, 16-bit
// samples keep their high byte. A malformed picture (data not matching its size) gives an empty
// one, which the writers refuse.
Picture to_rgb8(const Picture& p);
Picture to_rgba8(const Picture& p);

enum class Filter { kTriangle, kCatmullRom, kLanczos3 };

// Resamples to exactly `width` x `height` (both at least 1), keeping channels and depth; every
// channel alike (straight alpha). The same size gives the picture unchanged.
Picture resize(const Picture& p, std::uint32_t width, std::uint32_t height, Filter filter);
// The same from rows held elsewhere, into a new picture (also at the same size). The rows must
// be valid: non-empty, 1 to 4 channels of 8 or 16 bits.
Picture resize(const PixelRows& rows, std::uint32_t width, std::uint32_t height, Filter filter);
// Resamples an 8-bit RGBA picture with alpha premultiplied: colours are weighted by their alpha
// while filtered and divided back after, so the colour of unseen (transparent) pixels never
// bleeds into the edge of what is seen. Any other picture goes to resize() as it is.
Picture resize_premultiplied(const Picture& rgba8, std::uint32_t width, std::uint32_t height, Filter filter);

// Writers. Each creates or truncates `file` and writes through a buffered writer; errors are
// the system's or the encoder's description.
// Baseline JPEG of an 8-bit RGB picture, Y Cb Cr each sampled 1 x 1.
base::Status write_jpeg(const std::filesystem::path& file, const Picture& rgb8, int quality);
// PNG keeping the picture's channels and depth.
base::Status write_png(const std::filesystem::path& file, const Picture& p);
// The same PNG file in memory.
base::Result<std::vector<std::uint8_t>> encode_png_bytes(const Picture& p);
// Lossless WebP of an 8-bit RGBA picture.
base::Status write_webp_lossless(const std::filesystem::path& file, const Picture& rgba8);
// 24-bit BMP of an 8-bit RGB picture.
base::Status write_bmp(const std::filesystem::path& file, const Picture& rgb8);
// An icon file holding the one picture (at most 256 x 256) as a PNG image.
base::Status write_ico(const std::filesystem::path& file, const Picture& p);

}  // namespace media
