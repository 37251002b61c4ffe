// Icon containers made from PNG images: ICO (Windows), ICNS (macOS), and a C++ source that
// embeds bytes as the executable's application icon group.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace iconpack {

struct Png {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool rgba8 = false;  // 8-bit RGBA, as ICO's 32-bit entries need
  std::string bytes;
};

// Checks the signature and reads the size from IHDR.
base::Result<Png> parse_png(std::string bytes);

// One PNG-compressed 32-bit entry per image, in the given order; sides 1 to 256.
base::Result<std::string> pack_ico(const std::vector<Png>& images);

// The PNG-based ICNS element types and the side each holds.
struct IcnsType {
  std::string_view type;
  std::uint32_t side;
};
const std::vector<IcnsType>& icns_types();

// Elements in the given order; each PNG must have its type's side.
base::Result<std::string> pack_icns(const std::vector<std::pair<std::string, Png>>& elements);

// The header and source of `std::span<const std::uint8_t> app_icon_group()`.
std::string emit_header();
std::string emit_source(std::string_view ico, std::string_view header_name);

}  // namespace iconpack
