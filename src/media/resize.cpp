// Separable resampling. Each output sample is a weighted sum of the input samples under the
// filter centred on it; when shrinking, the filter is widened by the scale factor so every input
// pixel contributes. Samples beyond an edge repeat the edge.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "media/codecs.h"

namespace media {
namespace {

double triangle(double x) {
  x = std::abs(x);
  return x < 1 ? 1 - x : 0;
}

double sinc(double x) {
  // The limit at zero, where the quotient below would be 0 / 0.
  if (x == 0) return 1;
  const double a = x * std::numbers::pi;
  return std::sin(a) / a;
}

// A sinc faded out by a second one three times as wide, which reaches zero exactly at the cut-off
// of 3.
double lanczos3(double x) { return std::abs(x) < 3 ? sinc(x) * sinc(x / 3) : 0; }

// The cubic of B = 0, C = 1/2.
double catmull_rom(double x) {
  // Halfway between two pixels the distances 0.5 and 1.5 give 0.5625 and -0.0625. The four weights
  // -0.0625, 0.5625, 0.5625, -0.0625 sum to 1, and the negative ones keep edges sharp.
  x = std::abs(x);
  if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
  if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
  return 0;
}

// The distance beyond which kernel() is zero for the same filter. The two must agree, or weights()
// would cut off part of the filter.
double support_of(Filter f) {
  switch (f) {
    case Filter::kTriangle: return 1;
    case Filter::kCatmullRom: return 2;
    case Filter::kLanczos3: return 3;
  }
  return 1;
}

double kernel(Filter f, double x) {
  switch (f) {
    case Filter::kTriangle: return triangle(x);
    case Filter::kCatmullRom: return catmull_rom(x);
    case Filter::kLanczos3: return lanczos3(x);
  }
  return triangle(x);
}

// For each output position: the first input index and the weights of the inputs from there on.
struct Weights {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  // Where each position's weights start in `w`; they are packed end to end because the counts
  // differ near the edges.
  std::vector<std::size_t> offset;
  std::vector<float> w;
};

// Shrinking 4 pixels to 2 with the triangle gives scale 2 and reach 2. Output 0 is centred at 1,
// and inputs -1 to 3 weigh 0.25, 0.75, 0.75, 0.25 and 0. Input -1 is added to pixel 0, and
// dividing by the sum of 2 leaves 0.5, 0.375, 0.125 and 0.
Weights weights(std::uint32_t in, std::uint32_t out, Filter filter) {
  const double support = support_of(filter);
  const double scale = double(in) / out;
  // When enlarging, the filter keeps its natural width of one input pixel per unit and so
  // interpolates between neighbours.
  const double widen = std::max(scale, 1.0);
  const double reach = support * widen;
  Weights r;
  r.first.resize(out);
  r.count.resize(out);
  r.offset.resize(out);
  std::vector<double> row;
  for (std::uint32_t i = 0; i < out; ++i) {
    // Pixel centres lie at half positions. Enlarging 2 to 4 puts output 0 at 0.25, and without the
    // halves the picture would shift.
    const double centre = (i + 0.5) * scale;
    const auto lo = static_cast<std::int64_t>(std::floor(centre - reach));
    const auto hi = static_cast<std::int64_t>(std::ceil(centre + reach));
    const std::int64_t first = std::clamp<std::int64_t>(lo, 0, in - 1);
    const std::int64_t last = std::clamp<std::int64_t>(hi, 0, in - 1);
    row.assign(static_cast<std::size_t>(last - first + 1), 0.0);
    double sum = 0;
    for (std::int64_t j = lo; j <= hi; ++j) {
      const double x = (j + 0.5 - centre) / widen;
      const double v = kernel(filter, x);
      if (v == 0) continue;
      // Weights that fall outside the picture are added to the edge pixel, which is how the edge
      // repeats without reading beyond it.
      row[static_cast<std::size_t>(std::clamp(j, first, last) - first)] += v;
      sum += v;
    }
    if (sum == 0) {  // cannot happen with these filters, but never divide by zero
      row.assign(1, 1.0);
      sum = 1;
    }
    r.first[i] = static_cast<std::uint32_t>(first);
    r.count[i] = static_cast<std::uint32_t>(row.size());
    r.offset[i] = r.w.size();
    // Dividing by the sum makes the weights add up to 1, so an area of one colour keeps its value.
    for (const double v : row) r.w.push_back(static_cast<float>(v / sum));
  }
  return r;
}

// The results stay unrounded and may lie outside the sample range, so that rounding and clamping
// happen once, after the vertical pass.
template <class T, int ch>
void resample_row(const T* in_row, const Weights& wx, std::uint32_t width, float* out) {
  for (std::size_t x = 0; x < width; ++x, out += ch) {
    const float* w = wx.w.data() + wx.offset[x];
    const T* in = in_row + std::size_t{wx.first[x]} * ch;
    // The sums of one pixel's channels, written out so that they stay in registers.
    float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    for (std::uint32_t k = 0; k < wx.count[x]; ++k, in += ch) {
      const float wk = w[k];
      a0 += wk * static_cast<float>(in[0]);
      if constexpr (ch > 1) a1 += wk * static_cast<float>(in[1]);
      if constexpr (ch > 2) a2 += wk * static_cast<float>(in[2]);
      if constexpr (ch > 3) a3 += wk * static_cast<float>(in[3]);
    }
    out[0] = a0;
    if constexpr (ch > 1) out[1] = a1;
    if constexpr (ch > 2) out[2] = a2;
    if constexpr (ch > 3) out[3] = a3;
  }
}

// Horizontal then vertical. The horizontally resampled rows are kept in a ring just deep enough
// for the vertical filter, so a large picture never needs a second full-size buffer.
template <class T, int ch>
Picture resample(const PixelRows& p, std::uint32_t width, std::uint32_t height, Filter filter) {
  const float max = p.depth == 16 ? 65535.f : 255.f;
  const std::size_t in_len = std::size_t{p.width} * ch;
  const std::size_t row_len = std::size_t{width} * ch;
  // With an unchanged width the horizontal pass is a plain conversion to float, and `wx` stays
  // empty and unread.
  const bool same_width = width == p.width;
  const Weights wx = same_width ? Weights{} : weights(p.width, width, filter);
  const Weights wy = weights(p.height, height, filter);

  std::uint32_t depth = 1;
  // An output row needs consecutive input rows, at most `depth` of them, so y % depth gives each
  // its own slot.
  for (const auto n : wy.count) depth = std::max(depth, n);
  std::vector<float> ring(row_len * depth);
  std::vector<std::int64_t> held(depth, -1);  // the input row in each slot
  // With a depth of 4, rows 3 to 6 fill slots 3, 0, 1 and 2. If the next output row needs 4 to 7,
  // only row 7 is resampled, into the slot of row 3.
  auto row = [&](std::uint32_t y) -> const float* {
    float* slot = ring.data() + (y % depth) * row_len;
    if (held[y % depth] != y) {
      // The stride counts bytes, so it is applied before the cast to T.
      const T* in = reinterpret_cast<const T*>(p.first + static_cast<std::ptrdiff_t>(y) * p.stride);
      if (same_width)
        std::copy(in, in + in_len, slot);
      else
        resample_row<T, ch>(in, wx, width, slot);
      held[y % depth] = y;
    }
    return slot;
  };

  Picture out;
  out.width = width;
  out.height = height;
  out.channels = p.channels;
  out.depth = p.depth;
  out.data.resize(std::size_t{width} * height * ch * sizeof(T));
  T* dst = reinterpret_cast<T*>(out.data.data());
  std::vector<float> acc(row_len);
  for (std::size_t y = 0; y < height; ++y) {
    std::fill(acc.begin(), acc.end(), 0.f);
    const float* w = wy.w.data() + wy.offset[y];
    for (std::uint32_t k = 0; k < wy.count[y]; ++k) {
      const float* in = row(wy.first[y] + k);
      const float wk = w[k];
      for (std::size_t i = 0; i < row_len; ++i) acc[i] += wk * in[i];
    }
    T* o = dst + y * row_len;
    // Adding a half and flooring rounds to nearest: 99.5 becomes 100. Negative weights can
    // overshoot, and the clamp must precede the cast because converting an out-of-range float is
    // undefined.
    for (std::size_t i = 0; i < row_len; ++i) o[i] = static_cast<T>(std::clamp(std::floor(acc[i] + 0.5f), 0.f, max));
  }
  return out;
}

}  // namespace

Picture resize(const Picture& p, std::uint32_t width, std::uint32_t height, Filter filter) {
  // A requested side of zero counts as 1 here, as in the overload below. A malformed picture comes
  // back unchanged.
  if ((std::max<std::uint32_t>(width, 1) == p.width && std::max<std::uint32_t>(height, 1) == p.height) ||
      !check_picture(p))
    return p;
  return resize(rows_of(p), width, height, filter);
}

// The view borrows the pixels, so `p` must outlive it and keep its data in place.
PixelRows rows_of(const Picture& p) {
  return {p.data.data(), static_cast<std::ptrdiff_t>(std::size_t{p.width} * p.bytes_per_pixel()), p.width, p.height,
          p.channels, p.depth};
}

Picture resize(const PixelRows& p, std::uint32_t width, std::uint32_t height, Filter filter) {
  width = std::max<std::uint32_t>(width, 1);
  height = std::max<std::uint32_t>(height, 1);
  const bool wide = p.depth == 16;
  // Channel count and sample type become template arguments, so the inner loops are compiled for
  // each layout instead of branching per sample.
  switch (p.channels) {
    case 1: return wide ? resample<std::uint16_t, 1>(p, width, height, filter) : resample<std::uint8_t, 1>(p, width, height, filter);
    case 2: return wide ? resample<std::uint16_t, 2>(p, width, height, filter) : resample<std::uint8_t, 2>(p, width, height, filter);
    case 3: return wide ? resample<std::uint16_t, 3>(p, width, height, filter) : resample<std::uint8_t, 3>(p, width, height, filter);
    default: return wide ? resample<std::uint16_t, 4>(p, width, height, filter) : resample<std::uint8_t, 4>(p, width, height, filter);
  }
}

// Weighting colours by alpha keeps hidden colours out of the result. Averaging opaque red with
// transparent green gives 32513 for red and 32768 for alpha, which divides back to pure red at
// alpha 128; straight averaging would mix in green.
Picture resize_premultiplied(const Picture& p, std::uint32_t width, std::uint32_t height, Filter filter) {
  if (p.channels != 4 || p.depth != 8 || !check_picture(p)) return resize(p, width, height, filter);
  if (std::max<std::uint32_t>(width, 1) == p.width && std::max<std::uint32_t>(height, 1) == p.height) return p;
  // 16-bit samples hold c * a (at most 255 * 255) and a * 257 without loss.
  const std::size_t n = std::size_t{p.width} * p.height;
  Picture pre{p.width, p.height, 4, 16, std::vector<std::uint8_t>(n * 8)};
  auto* wide = reinterpret_cast<std::uint16_t*>(pre.data.data());
  for (std::size_t i = 0; i < n * 4; i += 4) {
    const unsigned a = p.data[i + 3];
    for (int c = 0; c < 3; ++c) wide[i + c] = static_cast<std::uint16_t>(p.data[i + c] * a);
    wide[i + 3] = static_cast<std::uint16_t>(a * 257);
  }
  Picture scaled = resize(pre, width, height, filter);
  const auto* s = reinterpret_cast<const std::uint16_t*>(scaled.data.data());
  const std::size_t m = std::size_t{scaled.width} * scaled.height;
  Picture out{scaled.width, scaled.height, 4, 8, std::vector<std::uint8_t>(m * 4)};
  for (std::size_t i = 0; i < m * 4; i += 4) {
    const float a = s[i + 3];
    // Skipped pixels keep the zeros `out` was created with, and the division below never meets a
    // zero alpha.
    if (a < 128.5f) continue;  // rounds to alpha 0: transparent black
    // The 257 cancels the one in the scaled alpha, leaving c * a / a = c. Colour and alpha are
    // filtered and rounded separately, so the quotient can exceed 255 and is capped.
    for (int c = 0; c < 3; ++c)
      out.data[i + c] = static_cast<std::uint8_t>(std::min(255.f, std::floor(s[i + c] * 257.f / a + 0.5f)));
    out.data[i + 3] = static_cast<std::uint8_t>(std::floor(a / 257.f + 0.5f));
  }
  return out;
}

}  // namespace media
