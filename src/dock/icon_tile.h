// An icon drawn as a rounded, softly shadowed tile: a light vertical gradient tinted by the
// icon's own hue with the icon centred on it, or, for an icon that already fills its square,
// the icon itself clipped to the rounded shape over white.
#pragma once

#include <cstdint>

#include "dock/tile_image.h"

namespace dock {

// The gradient behind an icon: top and bottom colours.
struct TileTint {
  Colour top;
  Colour bottom;
};

// The circular mean of the hues of the icon's saturated, visible pixels, weighted by alpha and
// saturation; the neutral white to grey-blue when too little of it is coloured.
TileTint tile_tint(const Rgba& icon);

// True when the icon is nearly square and more than 86 % of it is nearly opaque.
bool is_full_bleed(const Rgba& icon);

// The icon as a size x size tile.
Rgba render_mac_icon(const Rgba& image, std::uint32_t size);

}  // namespace dock
