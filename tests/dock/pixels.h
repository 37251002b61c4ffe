// The pixels of the pictures the dock tests look at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/devices.h"

namespace dock_test {

// Red, green, blue and alpha.
using Pixel = std::array<int, 4>;

inline Pixel at(const platform::Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &image.rgba[(std::size_t{y} * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace dock_test
