// The icon groups of the simulated executable: reading ICO bytes, picking the image that suits a
// size, decoding it (PNG, or a BI_RGB DIB of 1, 4, 8, 24 or 32 bits) and scaling it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace sim {

// One image of a group, with the size and depth its own header gives.
struct IcoEntry {
  int width = 0;
  int height = 0;
  int bit_count = 0;
  bool png = false;
  std::span<const std::uint8_t> data;
};

base::Result<std::vector<IcoEntry>> read_ico(std::span<const std::uint8_t> ico);

// The entry LoadImageW would take for width x height: an exact size, else the smallest that is
// at least as large, else the largest; among equal sizes the deepest. nullptr for an empty list.
const IcoEntry* pick_entry(const std::vector<IcoEntry>& entries, int width, int height);

// A decoded icon image. A colour image has `bgra` (width * height * 4; alpha 0 everywhere when
// the image carries none) and an AND mask of width x height; a monochrome one has no colour and
// a mask of width x (2 * height): the AND half on top, the XOR half below. Mask values are 1 where
// the AND bit is set (transparent), 0 elsewhere.
struct IconPicture {
  int width = 0;
  int height = 0;
  bool monochrome = false;
  std::vector<std::uint8_t> bgra;
  std::vector<std::uint8_t> mask;
};

// The largest side an image may have (PNG images of 256 are the usual maximum).
inline constexpr int kMaxIconSide = 4096;

base::Result<IconPicture> decode_entry(const IcoEntry& entry);

// Scales to width x height: area average when shrinking (alpha-weighted when the image has
// alpha), nearest pixel when growing; masks take the pixel nearest each centre.
IconPicture scale_picture(const IconPicture& p, int width, int height);

}  // namespace sim
