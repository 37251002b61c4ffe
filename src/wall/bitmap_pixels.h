// Pixels of a GDI bitmap (a shell thumbnail or an icon's colour bitmap) as 8-bit RGBA.
#pragma once

#include <optional>

#include "platform/devices.h"
#include "platform/gdi.h"

namespace wall {

// Takes over `bitmap` and deletes it in every case. Reads its size with GetObjectW and its
// pixels with GetDIBits at 32 bits, rows top to bottom; nothing when a step fails or the size is
// unusable. Blue and red are swapped; a picture whose alpha is 0 everywhere becomes opaque, and
// premultiplied colours (none above its pixel's alpha) are divided back by their alpha.
std::optional<platform::Image> bitmap_to_rgba(platform::Gdi& gdi, platform::Hbitmap bitmap);

}  // namespace wall
