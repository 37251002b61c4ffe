// A picture of four coloured quadrants, which tells apart every way of turning or mirroring it,
// and the names of the colours a decoded picture shows in its quadrants.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/image.h"

namespace test_support {

using Rgb = std::array<std::uint8_t, 3>;

struct Quadrants {
  Rgb top_left, top_right, bottom_left, bottom_right;
};

inline constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// The picture as it should be seen.
inline constexpr Quadrants kUpright{kRed, kGreen, kBlue, kYellow};
inline constexpr const char* kUprightLayout = "red green / blue yellow";

// How a file whose orientation tag is `orientation` stores the upright picture: turned sideways
// (width and height swapped) for 5 to 8, with these colours in its quadrants as stored.
struct StoredTurned {
  int orientation;
  bool sideways;
  Quadrants stored;
};
inline constexpr StoredTurned kStoredTurned[] = {
    {1, false, {kRed, kGreen, kBlue, kYellow}},  // as seen
    {2, false, {kGreen, kRed, kYellow, kBlue}},  // mirrored
    {3, false, {kYellow, kBlue, kGreen, kRed}},  // upside down
    {4, false, {kBlue, kYellow, kRed, kGreen}},  // flipped top to bottom
    {5, true, {kRed, kBlue, kGreen, kYellow}},   // transposed
    {6, true, {kGreen, kYellow, kRed, kBlue}},   // seen after a quarter turn clockwise
    {7, true, {kYellow, kGreen, kBlue, kRed}},   // transversed
    {8, true, {kBlue, kRed, kYellow, kGreen}},   // seen after a quarter turn anticlockwise
};

// An 8-bit RGB picture of `w` x `h` (both even) in the four colours.
inline media::Picture quadrant_picture(std::uint32_t w, std::uint32_t h, const Quadrants& q) {
  media::Picture p{w, h, 3, 8, {}};
  p.data.reserve(std::size_t{w} * h * 3);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const Rgb& c = y < h / 2 ? (x < w / 2 ? q.top_left : q.top_right) : (x < w / 2 ? q.bottom_left : q.bottom_right);
      p.data.insert(p.data.end(), c.begin(), c.end());
    }
  return p;
}

// The colours at the centres of the quadrants, as "top-left top-right / bottom-left
// bottom-right", each the name of the one of the four it is near ("?" for none).
inline std::string quadrant_layout(const media::Picture& picture) {
  const media::Picture p = media::to_rgb8(picture);
  if (p.data.empty()) return "(no picture)";
  auto name = [&](std::uint32_t x, std::uint32_t y) -> std::string {
    const std::uint8_t* px = p.data.data() + (std::size_t{y} * p.width + x) * 3;
    for (const auto& [colour, text] : {std::pair{kRed, "red"}, {kGreen, "green"}, {kBlue, "blue"}, {kYellow, "yellow"}}) {
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(px[c] - colour[static_cast<std::size_t>(c)]) < 48;
      if (near) return text;
    }
    return "?";
  };
  const std::uint32_t left = p.width / 4, right = p.width * 3 / 4, top = p.height / 4, bottom = p.height * 3 / 4;
  return name(left, top) + " " + name(right, top) + " / " + name(left, bottom) + " " + name(right, bottom);
}

}  // namespace test_support
