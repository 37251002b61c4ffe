/*
 * Turns a path into a shell item and asks its image factory for a bitmap, which is then converted
 * to RGBA.
 */
#include "dock/shell_icons.h"

#include "wall/shell_pictures.h"

namespace dock {
namespace {

constexpr int kIconSize = 256;

}  // namespace

std::optional<platform::Image> shell_item_icon(platform::Platform& platform, const std::string& path) {
  auto item = wall::shell_item_from_path(platform.shell_items(), path);
  if (!item) return std::nullopt;
  auto factory = item->image_factory();
  if (!factory) return std::nullopt;
  if (auto icon = factory->get_image(kIconSize, kIconSize, platform::siigbf::kIconOnly)) {
    if (auto image = wall::bitmap_to_rgba(platform.gdi(), *icon)) return image;
  }
  // Also reached when the shell gave an icon but its bitmap could not be converted.
  auto picture = factory->get_image(kIconSize, kIconSize, platform::siigbf::kBiggerSizeOk);
  if (!picture) return std::nullopt;
  return wall::bitmap_to_rgba(platform.gdi(), *picture);
}

}  // namespace dock
