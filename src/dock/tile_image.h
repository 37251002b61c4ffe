// The small image functions of the icon tiles, all pure, on RGBA images with straight alpha:
// blending, compositing, trimming, fitting, resampling, the rounded-square coverage, the box
// blur, colours and the PNG data URL. Float work is single precision; rounding is to nearest,
// halves away from zero, saturating.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "media/image.h"
#include "platform/devices.h"

namespace dock {

using Rgba = platform::Image;

// A colour with channels in 0..1.
struct Colour {
  float r = 0, g = 0, b = 0;
};

// A fully transparent width x height image.
Rgba blank_image(std::uint32_t width, std::uint32_t height);

// Paints `c` over the pixel (four bytes, straight alpha) with opacity `x`; nothing for x <= 0.
void blend_pixel(std::uint8_t* pixel, Colour c, float x);

// Source-over of `src` onto `dst` with its top-left corner at (x, y); what falls outside is dropped.
void composite_over(Rgba& dst, const Rgba& src, int x, int y);

// Cropped to the box of every pixel with alpha 11 or more; an unchanged copy when there is none.
Rgba trim_transparent(const Rgba& image);

// Resampled to exactly width x height (each at least 1). Alpha is premultiplied while filtering,
// for every filter, so transparent pixels lend no colour to the edges.
Rgba resize_rgba(const Rgba& image, std::uint32_t width, std::uint32_t height, media::Filter filter);

// Scaled by Catmull-Rom, aspect kept, so its longer side is `size`, and centred on a transparent
// size x size square (offsets rounded down).
Rgba fit_icon_centered(const Rgba& image, std::uint32_t size);

// Hue (a full turn is 1), saturation and lightness to a colour.
Colour hsl_to_rgb(float h, float s, float l);

// The rounded square (a superellipse of exponent 5) around (cx, cy) with half-size `half`:
// 1 inside, 0 outside, a ramp about `soft` pixels wide across the edge, at the centre of pixel (x, y).
float superellipse_coverage(int x, int y, float cx, float cy, float half, float soft);

// One pass of a (2 v + 1) box over a size x size mask, along the rows then along the columns;
// values beyond the edges count as 0.
void box_blur(std::vector<float>& mask, std::uint32_t size, int v);

// "data:image/png;base64," and the image as an 8-bit RGBA PNG.
base::Result<std::string> png_data_url(const Rgba& image);

}  // namespace dock
