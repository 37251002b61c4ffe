/*
 * Draws an icon tile in layers, from back to front, on a blank canvas. render_mac_icon trims the
 * source, lays the drop shadow and then takes one of two paths: a full-bleed icon is stretched
 * over the tile shape, while another icon gets a tinted gradient, an inner shadow and the fitted
 * icon on top. Geometry fixes the measures for the canvas size, and the coverage array computed
 * from it clips the gradient, the full-bleed image and the inner shadow to the rounded shape.
 */
#include "dock/icon_tile.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace dock {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{1, 1, 1};

// The tile's measures for a size of n pixels.
struct Geometry {
  // For size 256, cx is 128, cy 125.44, half 104.96 and soft 1; icon is round(134.35) = 134,
  // placed at x 61 and y 58, and shadow_drop and blur are both 3.
  explicit Geometry(std::uint32_t size)
      : n(static_cast<float>(size)),
        cx(0.5f * n),
        cy(0.5f * n - 0.01f * n),
        half(0.41f * n),
        soft(std::max(n / 256.f, 0.6f)),
        icon(static_cast<int>(std::round(2 * half * 0.64f))),
        icon_x(static_cast<int>(std::round(cx - icon / 2.f))),
        icon_y(static_cast<int>(std::round(cy - icon / 2.f))),
        shadow_drop(static_cast<int>(0.014f * n)),
        blur(std::max(1, static_cast<int>(0.012f * n))) {}
  // Members are initialised in the order declared here, and later ones read n, cx, cy, half and
  // icon, so this order must be kept.
  float n, cx, cy, half, soft;
  int icon, icon_x, icon_y, shadow_drop, blur;
};

// The tile coverage of every pixel, row by row.
std::vector<float> tile_coverage(const Geometry& g, std::uint32_t size) {
  std::vector<float> z(std::size_t{size} * size);
  for (std::uint32_t y = 0; y < size; ++y)
    for (std::uint32_t x = 0; x < size; ++x)
      z[std::size_t{y} * size + x] = superellipse_coverage(static_cast<int>(x), static_cast<int>(y), g.cx, g.cy, g.half, g.soft);
  return z;
}

void drop_shadow(Rgba& canvas, const Geometry& g) {
  // A little smaller than the tile, but lower and with a wider soft edge, so the shadow shows
  // mostly below it.
  const float half = g.half - 0.3f * 0.035f * g.n;
  const float cy = g.cy + 0.022f * g.n;
  const float soft = 0.035f * g.n;
  for (std::uint32_t y = 0; y < canvas.height; ++y)
    for (std::uint32_t x = 0; x < canvas.width; ++x)
      blend_pixel(&canvas.rgba[(std::size_t{y} * canvas.width + x) * 4], kBlack,
                  superellipse_coverage(static_cast<int>(x), static_cast<int>(y), g.cx, cy, half, soft) * 0.28f);
}

void draw_full_bleed(Rgba& canvas, const Rgba& src, const Geometry& g, const std::vector<float>& z) {
  const auto side = static_cast<std::uint32_t>(std::round(2 * g.half));
  // Both sides get the same length, so an icon that is not quite square is stretched slightly
  // rather than cropped.
  const Rgba fill = resize_rgba(src, side, side, media::Filter::kCatmullRom);
  const auto left = static_cast<std::int64_t>(std::round(g.cx - g.half));
  const auto top = static_cast<std::int64_t>(std::round(g.cy - g.half));
  for (std::uint32_t y = 0; y < canvas.height; ++y)
    for (std::uint32_t x = 0; x < canvas.width; ++x) {
      const float cover = z[std::size_t{y} * canvas.width + x];
      const std::int64_t i = std::int64_t{x} - left, j = std::int64_t{y} - top;
      if (cover <= 0 || i < 0 || j < 0 || i >= fill.width || j >= fill.height) continue;
      std::uint8_t* p = &canvas.rgba[(std::size_t{y} * canvas.width + x) * 4];
      const std::uint8_t* s = &fill.rgba[(static_cast<std::size_t>(j) * fill.width + static_cast<std::size_t>(i)) * 4];
      // White goes first so that translucent icon pixels show white and not the drop shadow; both
      // blends are scaled by the coverage and fade out together at the rim.
      blend_pixel(p, kWhite, cover);
      blend_pixel(p, {s[0] / 255.f, s[1] / 255.f, s[2] / 255.f}, s[3] * cover / 255.f);
    }
}

void draw_gradient(Rgba& canvas, const Geometry& g, const std::vector<float>& z, const TileTint& tint) {
  for (std::uint32_t y = 0; y < canvas.height; ++y) {
    const float t = std::clamp((static_cast<float>(y) - (g.cy - g.half)) / (2 * g.half), 0.f, 1.f);
    const Colour c{tint.top.r + (tint.bottom.r - tint.top.r) * t, tint.top.g + (tint.bottom.g - tint.top.g) * t,
                   tint.top.b + (tint.bottom.b - tint.top.b) * t};
    for (std::uint32_t x = 0; x < canvas.width; ++x)
      blend_pixel(&canvas.rgba[(std::size_t{y} * canvas.width + x) * 4], c, z[std::size_t{y} * canvas.width + x]);
  }
}

// The icon's alpha, moved down, blurred twice, darkening the tile only.
void icon_shadow(Rgba& canvas, const Rgba& icon, const Geometry& g, const std::vector<float>& z) {
  const std::uint32_t n = canvas.width;
  std::vector<float> mask(std::size_t{n} * n, 0.f);
  for (std::uint32_t j = 0; j < icon.height; ++j)
    for (std::uint32_t i = 0; i < icon.width; ++i) {
      const std::int64_t x = std::int64_t{g.icon_x} + i, y = std::int64_t{g.icon_y} + g.shadow_drop + j;
      if (x < 0 || y < 0 || x >= n || y >= n) continue;
      mask[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)] = icon.rgba[(std::size_t{j} * icon.width + i) * 4 + 3] / 255.f;
    }
  box_blur(mask, n, g.blur);
  box_blur(mask, n, g.blur);
  // The tile coverage as a factor keeps this shadow from spilling past the rounded edge.
  for (std::size_t k = 0; k < mask.size(); ++k) blend_pixel(&canvas.rgba[k * 4], kBlack, mask[k] * 0.22f * z[k]);
}

}  // namespace

bool is_full_bleed(const Rgba& icon) {
  if (icon.width == 0 || icon.height == 0) return false;
  // The limit is on width over height: 100 x 93 gives 1.075 and passes, 100 x 92 gives 1.087 and
  // does not.
  if (std::abs(static_cast<float>(icon.width) / static_cast<float>(icon.height) - 1) > 0.08f) return false;
  std::size_t solid = 0;
  for (std::size_t i = 3; i < icon.rgba.size(); i += 4) solid += icon.rgba[i] > 200;
  return static_cast<double>(solid) / (std::size_t{icon.width} * icon.height) > 0.86;
}

TileTint tile_tint(const Rgba& icon) {
  float sum_cos = 0, sum_sin = 0, sum_sat = 0, sum_w = 0;
  for (std::size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
    const std::uint8_t alpha = icon.rgba[i + 3];
    if (alpha < 120) continue;
    const float r = icon.rgba[i] / 255.f, g = icon.rgba[i + 1] / 255.f, b = icon.rgba[i + 2] / 255.f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float l = (mx + mn) / 2;
    // Greys have no hue and would make d zero in the divisions below; very light and very dark
    // pixels are left out as well.
    if (mx == mn || l > 0.92f || l < 0.12f) continue;
    const float d = mx - mn;
    const float s = l > 0.5f ? d / (2 - mx - mn) : d / (mx + mn);
    if (s < 0.25f) continue;
    float hue;
    if (mx == r)
      hue = (g - b) / d + (g < b ? 6.f : 0.f);
    else if (mx == g)
      hue = (b - r) / d + 2;
    else
      hue = (r - g) / d + 4;
    const float w = alpha / 255.f * s;
    // Hues are summed as vectors because they wrap around: equal weights at 350 and 10 degrees
    // average to 0, where a plain mean would give 180.
    sum_cos += std::cos(kTwoPi * hue / 6) * w;
    sum_sin += std::sin(kTwoPi * hue / 6) * w;
    sum_sat += s * w;
    sum_w += w;
  }
  // Reached with about 40 opaque, fully saturated pixels, or 80 at saturation 0.5; this also keeps
  // sum_w from being zero in the division below.
  if (sum_w < 40) return {kWhite, {0.88f, 0.88f, 0.91f}};
  float h = std::atan2(sum_sin, sum_cos) / kTwoPi;
  if (h < 0) h += 1;
  const float m = sum_sat / sum_w;
  return {hsl_to_rgb(h, std::min(0.55f * m, 0.55f), 0.97f), hsl_to_rgb(h, std::min(0.7f * m, 0.6f), 0.86f)};
}

Rgba render_mac_icon(const Rgba& image, std::uint32_t size) {
  // Trimmed first, so that transparent margins do not count against the full-bleed share.
  const Rgba src = trim_transparent(image);
  Rgba canvas = blank_image(size, size);
  const Geometry g(size);
  drop_shadow(canvas, g);
  const std::vector<float> z = tile_coverage(g, size);
  if (is_full_bleed(src)) {
    draw_full_bleed(canvas, src, g, z);
    return canvas;
  }
  draw_gradient(canvas, g, z, tile_tint(src));
  const Rgba icon = fit_icon_centered(src, static_cast<std::uint32_t>(g.icon));
  icon_shadow(canvas, icon, g, z);
  composite_over(canvas, icon, g.icon_x, g.icon_y);
  return canvas;
}

}  // namespace dock
