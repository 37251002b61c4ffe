// Converting one picture inside the process with the image codecs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace wall {

// The size of a W x H picture scaled to fit a BW x BH box (up or down), each side rounded to the
// nearest pixel, at least 1.
std::pair<std::uint32_t, std::uint32_t> fit_in_box(std::uint32_t w, std::uint32_t h, std::uint32_t box_w,
                                                   std::uint32_t box_h);

// Converts the picture `source` to `format` (jpg, png, webp, ico, bmp, half), written beside it.
// The decoder is chosen by the source's extension. Errors are the page's messages.
base::Result<std::filesystem::path> convert_image(const std::filesystem::path& source, std::string_view format);

}  // namespace wall
