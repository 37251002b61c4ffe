/*
 * Pixel helpers for drawing tile images: trimming, scaling, blending, rounded shapes, blurring and
 * PNG output. Images are RGBA with four bytes a pixel, rows without padding and colour not
 * multiplied by alpha. fit_icon_centered chains resize_rgba and composite_over, which in turn
 * blends through blend_pixel. Shape and blur work on float coverage values instead, which can
 * serve as the strength given to blend_pixel.
 */
#include "dock/tile_image.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/base64.h"

namespace dock {
namespace {

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.f, 255.f)); }

media::Picture to_picture(const Rgba& image) { return {image.width, image.height, 4, 8, image.rgba}; }

// One line of the box: `count` values `step` apart, read from `in`, written to `out`.
void box_line(const float* in, float* out, std::uint32_t count, std::size_t step, int v) {
  // Keeps a running sum of the 2v + 1 values around i. Places beyond the ends count as zero, so
  // the borders fade: 3, 3, 3 with v = 1 gives 2, 3, 2. `in` and `out` must not overlap, because
  // old inputs are subtracted after their outputs were written.
  const float scale = 1.f / static_cast<float>(2 * v + 1);
  const auto n = static_cast<std::int64_t>(count);
  float sum = 0;
  for (std::int64_t k = 0; k <= v && k < n; ++k) sum += in[k * step];
  for (std::int64_t i = 0; i < n; ++i) {
    out[i * step] = sum * scale;
    if (i + v + 1 < n) sum += in[(i + v + 1) * step];
    if (i - v >= 0) sum -= in[(i - v) * step];
  }
}

}  // namespace

Rgba blank_image(std::uint32_t width, std::uint32_t height) {
  return {width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0)};
}

// Lays colour c (components 0 to 1) with strength x over the pixel. Dividing by the resulting
// alpha keeps the stored colour unmultiplied: over a fully transparent pixel the result is c
// itself, and white at 0.5 over opaque black gives 128 with alpha 255.
void blend_pixel(std::uint8_t* p, Colour c, float x) {
  if (x <= 0) return;
  const float a = p[3] / 255.f;
  const float out = (1 - x) * a + x;
  if (out <= 0) return;
  const float keep = a * (1 - x);
  p[0] = to_byte(((p[0] / 255.f) * keep + c.r * x) / out * 255.f);
  p[1] = to_byte(((p[1] / 255.f) * keep + c.g * x) / out * 255.f);
  p[2] = to_byte(((p[2] / 255.f) * keep + c.b * x) / out * 255.f);
  p[3] = to_byte(out * 255.f);
}

void composite_over(Rgba& dst, const Rgba& src, int x, int y) {
  for (std::uint32_t j = 0; j < src.height; ++j) {
    // Signed 64-bit, so a negative offset stays negative and is clipped instead of wrapping.
    const std::int64_t ty = std::int64_t{y} + j;
    if (ty < 0 || ty >= dst.height) continue;
    for (std::uint32_t i = 0; i < src.width; ++i) {
      const std::int64_t tx = std::int64_t{x} + i;
      if (tx < 0 || tx >= dst.width) continue;
      const std::uint8_t* s = &src.rgba[(std::size_t{j} * src.width + i) * 4];
      blend_pixel(&dst.rgba[(static_cast<std::size_t>(ty) * dst.width + static_cast<std::size_t>(tx)) * 4],
                  {s[0] / 255.f, s[1] / 255.f, s[2] / 255.f}, s[3] / 255.f);
    }
  }
}

Rgba trim_transparent(const Rgba& image) {
  std::uint32_t left = image.width, top = image.height, right = 0, bottom = 0;
  bool any = false;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // Alpha up to 10 counts as empty, so a faint haze does not widen the box.
      if (image.rgba[(std::size_t{y} * image.width + x) * 4 + 3] < 11) continue;
      any = true;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  // Without a visible pixel left and right were never set, so the image is returned whole.
  if (!any) return image;
  Rgba out = blank_image(right - left + 1, bottom - top + 1);
  const std::size_t row = std::size_t{out.width} * 4;
  for (std::uint32_t y = 0; y < out.height; ++y)
    std::copy_n(&image.rgba[(std::size_t{top + y} * image.width + left) * 4], row, &out.rgba[y * row]);
  return out;
}

// Scaling with premultiplied alpha keeps the colour of transparent pixels from bleeding into the
// edges.
Rgba resize_rgba(const Rgba& image, std::uint32_t width, std::uint32_t height, media::Filter filter) {
  media::Picture out = media::resize_premultiplied(to_picture(image), width, height, filter);
  return {out.width, out.height, std::move(out.data)};
}

Rgba fit_icon_centered(const Rgba& image, std::uint32_t size) {
  Rgba out = blank_image(size, size);
  if (image.width == 0 || image.height == 0) return out;
  // The longer side becomes `size`, enlarging small images too: 64x32 into 48 gives 48x24, placed
  // 12 rows down. The minimum of 1 below keeps a very thin image from vanishing.
  const float k = static_cast<float>(size) / static_cast<float>(std::max(image.width, image.height));
  const auto w = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(image.width * k)));
  const auto h = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(image.height * k)));
  const Rgba scaled = resize_rgba(image, w, h, media::Filter::kCatmullRom);
  composite_over(out, scaled, static_cast<int>((size - std::min(w, size)) / 2), static_cast<int>((size - std::min(h, size)) / 2));
  return out;
}

// Expects h in turns from 0 to 1, since the helper wraps by one turn only.
Colour hsl_to_rgb(float h, float s, float l) {
  if (s == 0) return {l, l, l};
  const float q = l < 0.5f ? l * (1 + s) : l + s - l * s;
  const float p = 2 * l - q;
  auto channel = [&](float t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.f / 6) return p + (q - p) * 6 * t;
    if (t < 0.5f) return q;
    if (t < 2.f / 3) return p + (q - p) * (2.f / 3 - t) * 6;
    return p;
  };
  return {channel(h + 1.f / 3), channel(h), channel(h - 1.f / 3)};
}

// Coverage of the pixel's centre by the shape |dx|^5 + |dy|^5 = 1, a square with rounded corners.
// On the outline d is 1 and the coverage 0.5; along an axis it goes from 1 to 0 across `soft`
// pixels. `half` and `soft` must not be zero.
float superellipse_coverage(int x, int y, float cx, float cy, float half, float soft) {
  const float dx = std::abs((static_cast<float>(x) + 0.5f - cx) / half);
  const float dy = std::abs((static_cast<float>(y) + 0.5f - cy) / half);
  const float dx2 = dx * dx, dy2 = dy * dy;
  const float d = std::pow(dx2 * dx2 * dx + dy2 * dy2 * dy, 0.2f);
  return std::clamp((1 - d) * half / soft + 0.5f, 0.f, 1.f);
}

// Blurs the rows into tmp, then the columns back into mask, which must hold size * size values.
void box_blur(std::vector<float>& mask, std::uint32_t size, int v) {
  std::vector<float> tmp(mask.size());
  for (std::uint32_t r = 0; r < size; ++r) box_line(&mask[std::size_t{r} * size], &tmp[std::size_t{r} * size], size, 1, v);
  for (std::uint32_t c = 0; c < size; ++c) box_line(&tmp[c], &mask[c], size, size, v);
}

base::Result<std::string> png_data_url(const Rgba& image) {
  QB_TRY(png, media::encode_png_bytes(to_picture(image)));
  return "data:image/png;base64," + base::encode_base64(*png);
}

}  // namespace dock
