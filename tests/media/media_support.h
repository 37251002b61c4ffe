// Helpers of the media tests: generated pictures, files made by the ffmpeg program, raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/image.h"

namespace media_test {

using Bytes = std::vector<std::uint8_t>;

// A smooth picture: red rises left to right, green top to bottom, blue and alpha fixed
// (16-bit samples span the full range).
inline media::Picture gradient(std::uint32_t w, std::uint32_t h, int channels, int depth = 8, int alpha = 200) {
  media::Picture p;
  p.width = w;
  p.height = h;
  p.channels = static_cast<std::uint8_t>(channels);
  p.depth = static_cast<std::uint8_t>(depth);
  p.data.resize(std::size_t{w} * h * p.bytes_per_pixel());
  const double max = depth == 16 ? 65535 : 255;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        double v;
        const bool is_alpha = (channels == 2 || channels == 4) && c == channels - 1;
        if (is_alpha) v = alpha / 255.0;
        else if (c == 0) v = w > 1 ? double(x) / (w - 1) : 0.5;
        else if (c == 1) v = h > 1 ? double(y) / (h - 1) : 0.5;
        else v = 0.25;
        const auto s = static_cast<std::uint32_t>(v * max + 0.5);
        const std::size_t at = (std::size_t{y} * w + x) * channels + c;
        if (depth == 16) {
          const auto s16 = static_cast<std::uint16_t>(s);
          std::memcpy(p.data.data() + at * 2, &s16, 2);
        } else {
          p.data[at] = static_cast<std::uint8_t>(s);
        }
      }
  return p;
}

// Sample `c` of pixel (x, y), 8 or 16 bits.
inline unsigned sample(const media::Picture& p, std::uint32_t x, std::uint32_t y, int c) {
  const std::size_t at = (std::size_t{y} * p.width + x) * p.channels + c;
  if (p.depth == 16) {
    std::uint16_t v;
    std::memcpy(&v, p.data.data() + at * 2, 2);
    return v;
  }
  return p.data[at];
}

// The largest difference of any sample of two pictures of one shape.
inline unsigned max_difference(const media::Picture& a, const media::Picture& b) {
  unsigned worst = 0;
  for (std::uint32_t y = 0; y < a.height; ++y)
    for (std::uint32_t x = 0; x < a.width; ++x)
      for (int c = 0; c < a.channels; ++c) {
        const unsigned u = sample(a, x, y, c), v = sample(b, x, y, c);
        worst = std::max(worst, u > v ? u - v : v - u);
      }
  return worst;
}

// The mean absolute difference of the samples of two pictures of one shape.
inline double mean_difference(const media::Picture& a, const media::Picture& b) {
  double sum = 0;
  for (std::uint32_t y = 0; y < a.height; ++y)
    for (std::uint32_t x = 0; x < a.width; ++x)
      for (int c = 0; c < a.channels; ++c) {
        const double u = sample(a, x, y, c), v = sample(b, x, y, c);
        sum += u > v ? u - v : v - u;
      }
  return sum / (double(a.width) * a.height * a.channels);
}

inline Bytes read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline bool have_ffmpeg() {
  static const bool found = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
  return found;
}

// Makes `out` with the ffmpeg program from one frame of a lavfi source; `args` go between the
// input and the output. False when ffmpeg failed.
inline bool ffmpeg_image(const std::filesystem::path& out, const std::string& source, const std::string& args = "") {
  const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i '" + source + "' -frames:v 1 " + args + " '" +
                          out.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace media_test
