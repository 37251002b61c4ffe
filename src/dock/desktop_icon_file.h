// The icon files of restyled desktop shortcuts: their names, made from the shortcuts' names, and
// their content, one tile at seven sizes.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "dock/tile_image.h"

namespace dock {

// The shortcut's file name without its last extension, keeping only letters, digits, blanks
// and hyphens, trimmed of blanks: "My App (x64).lnk" gives "My App x64".
std::string icon_name_stem(std::string_view lnk_file_name);

// "<stem>.ico", or "<stem> (2).ico" and so on when a name of `taken` (lower-case) already has
// it, compared without regard to case as Windows' file systems do; the name is added to `taken`.
std::string unique_icon_file_name(const std::string& stem, std::set<std::string>& taken);
// The lower-case form `taken` keeps.
std::string icon_name_key(std::string_view file_name);

// An ICO file of the tile at 256, 128, 64, 48, 32, 24 and 16 pixels, each a PNG stream; sizes
// other than the tile's own are resampled with a three-lobe Lanczos filter.
base::Result<std::vector<std::uint8_t>> tile_icon_file(const Rgba& tile);

}  // namespace dock
