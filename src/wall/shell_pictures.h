// Pictures of shell items: the item of a path, and the pixels of the GDI bitmaps the shell hands
// out (the library's thumbnails, and the dock's icons on top of this).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace wall {

// The shell item of a file-system path, a "shell:" location, a "shell:AppsFolder\" application
// key or a "::{class id}" item; null when the shell cannot parse it.
std::unique_ptr<platform::ShellItem> shell_item_from_path(platform::ShellItems& items, const std::string& path);

// Takes over `bitmap` and deletes it in every case. Reads its size with GetObjectW and its
// pixels with GetDIBits at 32 bits, rows top to bottom; nothing when a step fails or the size is
// unusable. Blue and red are swapped; a picture whose alpha is 0 everywhere becomes opaque, and
// premultiplied colours (none above its pixel's alpha) are divided back by their alpha.
std::optional<platform::Image> bitmap_to_rgba(platform::Gdi& gdi, platform::Hbitmap bitmap);

}  // namespace wall
