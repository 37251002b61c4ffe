// The desktop's window chain: Progman, the SHELLDLL_DefView that holds the icons, and the WorkerW
// windows the wallpapers go behind.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace desk {

// Whether a window class is one of the desktop's own: Progman or WorkerW.
bool is_desktop_class(const std::string& class_name);

// FindWindowExW with no title: the next window of `class_name` after `after` among the children
// of `parent` (0: the top-level windows).
std::optional<platform::Hwnd> find_child_window(platform::Windows& windows, platform::Hwnd parent,
                                                platform::Hwnd after, const std::string& class_name);

// The WorkerW of the older desktops: the top-level WorkerW that follows the top-level window
// holding the icon view (the last one found when there are several).
std::optional<platform::Hwnd> find_desktop_layer(platform::Windows& windows);

// Whether the top-level window under the point (the root ancestor of the window there) is the
// desktop's own Progman or WorkerW.
bool is_desktop_at_point(platform::Windows& windows, platform::Point p);

}  // namespace desk
