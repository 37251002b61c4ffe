/*
 * Turns GDI bitmaps into RGBA pictures and resolves paths to shell items. bitmap_to_rgba takes
 * ownership of the bitmap, checks its size before allocating, reads the pixels, reorders the
 * channels and lets fix_alpha settle what the alpha channel means.
 */
#include "wall/shell_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/path_text.h"

namespace wall {
namespace {

// Far above any thumbnail or icon; keeps the buffer size sane for a bad bitmap.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;

// Deletes the bitmap on leaving the scope. `gdi` must outlive it, and a copy would delete the same
// handle twice.
struct OwnedBitmap {
  platform::Gdi& gdi;
  platform::Hbitmap handle;
  ~OwnedBitmap() {
    if (platform::is_valid_handle(handle)) gdi.delete_object(handle);
  }
};

// Works in place on whole pixels, so the length must be a multiple of 4. The first pass only
// gathers evidence over the entire picture, since a single pixel cannot tell which kind of alpha
// is used.
void fix_alpha(std::vector<std::uint8_t>& rgba) {
  bool any_alpha = false;
  bool premultiplied = true;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const std::uint8_t a = rgba[i + 3];
    any_alpha |= a != 0;
    // A premultiplied colour cannot exceed its alpha, so one that does proves the picture holds
    // straight colours.
    if (rgba[i] > a || rgba[i + 1] > a || rgba[i + 2] > a) premultiplied = false;
  }
  // Tested before `premultiplied`, as a picture without alpha would otherwise keep 0 everywhere
  // and be invisible.
  if (!any_alpha) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return;
  }
  if (!premultiplied) return;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    // Alpha 0 would divide by zero, and 255 would change nothing.
    if (a == 0 || a == 255) continue;
    // This is colour * 255 / alpha, with half the divisor added for rounding: colour 64 at alpha
    // 128 is 127.5 and becomes (32640 + 128) / 256 = 128.
    for (std::size_t c = i; c < i + 3; ++c)
      rgba[c] = static_cast<std::uint8_t>(std::min(255u, (rgba[c] * 510u + a) / (2 * a)));  // nearest
  }
}

}  // namespace

std::optional<platform::Image> bitmap_to_rgba(platform::Gdi& gdi, platform::Hbitmap bitmap) {
  // Takes the handle before the first check, so every early return deletes it as well.
  OwnedBitmap owned{gdi, bitmap};
  const auto info = gdi.get_object_bitmap(bitmap);
  if (!info || info->width < 1 || info->height == 0) return std::nullopt;
  const int width = info->width;
  // GDI marks a top-down bitmap by a negative height; only the number of rows matters here.
  const int height = std::abs(info->height);
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  // At the limit of 2^26 pixels the buffer takes 256 MiB.
  if (pixels > kMaxPixels) return std::nullopt;

  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(pixels) * 4, 0);
  // Fewer rows than asked for counts as failure, so a partly filled picture is not returned.
  if (gdi.get_di_bits(bitmap, width, height, buffer) != height) return std::nullopt;
  for (std::size_t i = 0; i < buffer.size(); i += 4) std::swap(buffer[i], buffer[i + 2]);
  fix_alpha(buffer);
  return platform::Image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), std::move(buffer)};
}

std::unique_ptr<platform::ShellItem> shell_item_from_path(platform::ShellItems& items, const std::string& path) {
  return items.item_from_parsing_name(base::to_path(path));
}

}  // namespace wall
