// The user's own desktop picture, set again where a wallpaper window stood.
#pragma once

#include "platform/platform.h"

namespace wall {

// Sets the user's own desktop picture again so the desktop repaints where a wallpaper window was.
// Failures are ignored.
void refresh_static_wallpaper(platform::ShellItems& shell_items);

}  // namespace wall
