// The icon of a shell item at 256 x 256, read through the wallpapers' shell pictures.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace dock {

// The item's icon at 256 x 256, or, when the shell has no icon, any picture of it that may be
// larger (a thumbnail); nothing when neither comes.
std::optional<platform::Image> shell_item_icon(platform::Platform& platform, const std::string& path);

}  // namespace dock
