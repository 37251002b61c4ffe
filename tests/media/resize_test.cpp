/*
 * Resizes small pictures built in memory and compares the size, channels, depth and samples of the
 * result with values worked out by hand. Generated gradients serve the checks of shape and
 * smoothness, while rows one pixel high keep the arithmetic short enough to follow. The expected
 * values rest on one rule: output x is centred at (x + 0.5) * in / out - 0.5 of the input. The
 * tests share no state, so each can be run or changed alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "media/image.h"
#include "media_support.h"

namespace {

using media::Filter;
using media::Picture;

// One line of 8-bit grey, as wide as the list is long: {0, 255} gives a 2 x 1 picture.
Picture row_of(std::initializer_list<std::uint8_t> values) {
  Picture p{static_cast<std::uint32_t>(values.size()), 1, 1, 8, values};
  return p;
}

TEST(Resize, GivesTheAskedSizeKeepingChannelsAndDepth) {
  // The cases shrink, enlarge, do one on each axis (100 x 50 to 256 x 128 grows both unevenly),
  // and go down to a single pixel or row, where a filter has no neighbours to read.
  struct Case {
    std::uint32_t w, h, to_w, to_h;
  } cases[] = {{64, 48, 32, 24}, {64, 48, 200, 150}, {5, 3, 2, 1}, {1, 1, 7, 3}, {100, 50, 256, 128}, {4000, 3, 640, 1}};
  for (const Filter f : {Filter::kTriangle, Filter::kCatmullRom, Filter::kLanczos3})
    for (const auto& c : cases)
      for (const auto& [channels, depth] : {std::pair{1, 8}, {4, 8}, {3, 16}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " -> " << c.to_w << "x" << c.to_h << ", " << channels
                                        << " channels, " << depth << " bits");
        const Picture out = media::resize(media_test::gradient(c.w, c.h, channels, depth), c.to_w, c.to_h, f);
        EXPECT_EQ(out.width, c.to_w);
        EXPECT_EQ(out.height, c.to_h);
        EXPECT_EQ(out.channels, channels);
        EXPECT_EQ(out.depth, depth);
        // The size is in bytes: 32 x 24 with 3 channels of 16 bits needs 32 * 24 * 3 * 16 / 8 =
        // 4608.
        EXPECT_EQ(out.data.size(), std::size_t{c.to_w} * c.to_h * channels * depth / 8);
      }
}

TEST(Resize, SameSizeIsUnchangedAndAConstantStaysConstant) {
  const Picture g = media_test::gradient(33, 17, 4);
  // Lanczos has negative weights, so equal bytes show that the same size brings no filtering loss
  // at all.
  EXPECT_EQ(media::resize(g, 33, 17, Filter::kLanczos3).data, g.data);

  for (const int depth : {8, 16}) {
    Picture flat = media_test::gradient(40, 30, 4, depth);
    // Gives all pixels the same bytes but each byte of a pixel its own value: 3, 40, 77, 114 at 8
    // bits. A mix-up of channels, or of the two bytes of a 16-bit sample, therefore shows.
    for (std::size_t i = 0; i < flat.data.size(); ++i) flat.data[i] = static_cast<std::uint8_t>(i % (depth / 8 * 4) * 37 + 3);
    for (const Filter f : {Filter::kTriangle, Filter::kCatmullRom, Filter::kLanczos3})
      for (const auto& [w, h] : {std::pair{13u, 7u}, {97u, 61u}, {40u, 5u}}) {
        SCOPED_TRACE(testing::Message() << depth << " bits to " << w << "x" << h);
        const Picture out = media::resize(flat, w, h, f);
        // Exact equality holds only if the weights of each output pixel add up to one, also where
        // the filter hangs over an edge.
        for (std::uint32_t y = 0; y < h; ++y)
          for (std::uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) ASSERT_EQ(media_test::sample(out, x, y, c), media_test::sample(flat, 0, 0, c));
      }
  }
}

TEST(Resize, LanczosShrinkOfASmoothRampStaysOnTheRamp) {
  const Picture ramp = media_test::gradient(256, 192, 3);  // red = x / 255 * 255
  const Picture out = media::resize(ramp, 64, 48, Filter::kLanczos3);
  // Shrinking by 4 stretches the Lanczos radius of 3 to 12 input pixels. At x = 3 the centre is
  // 13.5 and the filter reaches down to 1.5; at x = 2 it would reach -2.5 and take in repeated
  // edge pixels.
  for (std::uint32_t y = 0; y < 48; ++y)
    for (std::uint32_t x = 3; x < 61; ++x) {  // away from the clamped edges
      // Red equals the input column here, so the centre is also the expected value: x = 10 gives
      // 10.5 * 4 - 0.5 = 41.5.
      const double centre = (x + 0.5) * 4 - 0.5;
      ASSERT_NEAR(media_test::sample(out, x, y, 0), centre, 1.0) << x << "," << y;
      // Blue is 0.25 of 255, stored as 64; with whole samples the tolerance of 0.5 allows no other
      // value.
      ASSERT_NEAR(media_test::sample(out, x, y, 2), 64, 0.5);
    }
}

TEST(Resize, SamplesAtPixelCentresWithClampedEdges) {
  // Two pixels to four: centres at -0.25, 0.25, 0.75 and 1.25 of the input.
  EXPECT_EQ(media::resize(row_of({0, 255}), 4, 1, Filter::kTriangle).data, (media_test::Bytes{0, 64, 191, 255}));
  // Shrinking widens the filter: every input pixel counts, not just the two nearest the centre.
  const Picture shrunk = media::resize(row_of({255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}), 4, 1, Filter::kTriangle);
  // Output 1 is centred at 5.5, between two black pixels, so an unwidened filter would give 0. The
  // widened one gives the 255s at 4 and 8 a quarter of the weight together, about 64. The outer
  // two pixels are left out because clamping skews them.
  for (std::uint32_t x = 1; x < 3; ++x) EXPECT_NEAR(media_test::sample(shrunk, x, 0, 0), 64, 8) << x;
}

TEST(Resize, CatmullRomPassesThroughItsSamplesAndBendsBetweenThem) {
  // Three times as wide: every third output centre lies on an input sample.
  const Picture row = row_of({10, 200, 30, 180, 90, 240});
  // Output 3i + 1 is centred exactly on input i, where the cubic gives the other samples no
  // weight. Output 5 is centred at 5.5 / 3 - 0.5 = 1.33, a third of the way from 200 to 30.
  const Picture out = media::resize(row, 18, 1, Filter::kCatmullRom);
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(media_test::sample(out, 3 * i + 1, 0, 0), media_test::sample(row, i, 0, 0)) << i;
  // A third of the way from 200 to 30 the cubic weights -0.074, 0.778, 0.333, -0.037 give 158;
  // a straight line would give 143.
  EXPECT_EQ(media_test::sample(out, 5, 0, 0), 158u);
}

TEST(Resize, PremultipliedResizeKeepsTransparentColoursOut) {
  // Opaque white beside transparent black: straight filtering greys the edge, premultiplied
  // filtering keeps every visible pixel white.
  Picture p{4, 1, 4, 8, {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}};
  // Output 3 is centred at 1.5, right on the edge: straight filtering halves colour and alpha
  // alike to a grey, while premultiplied filtering divides the halved colour by the halved alpha
  // and is back at 255.
  const Picture straight = media::resize(p, 7, 1, Filter::kCatmullRom);
  const Picture pre = media::resize_premultiplied(p, 7, 1, Filter::kCatmullRom);
  bool grey = false;
  for (std::uint32_t x = 0; x < 7; ++x) {
    // Grey counts only where alpha lets it be seen.
    if (media_test::sample(straight, x, 0, 3) > 0 && media_test::sample(straight, x, 0, 0) < 250) grey = true;
    // With alpha 0 there is nothing to divide the colour by, so the pixel has to come out as plain
    // zeros.
    if (media_test::sample(pre, x, 0, 3) == 0) {
      EXPECT_EQ(media_test::sample(pre, x, 0, 0), 0u) << "transparent black";
      continue;
    }
    for (int c = 0; c < 3; ++c) EXPECT_EQ(media_test::sample(pre, x, 0, c), 255u) << x;
  }
  // Guards the test itself: if straight filtering left the edge white, the premultiplied result
  // would prove nothing.
  EXPECT_TRUE(grey) << "the straight filter does grey it";
  EXPECT_EQ(media::resize_premultiplied(p, 4, 1, Filter::kLanczos3).data, p.data) << "the same size is unchanged";
}

TEST(Resize, RingingIsClampedNotWrapped) {
  const Picture step = row_of({0, 0, 0, 0, 255, 255, 255, 255});
  // Once enlarged and once shrunk. Lanczos overshoots beside the step, below 0 and above 255; a
  // wrapped value would turn a small negative into nearly white.
  for (const auto& out : {media::resize(step, 32, 1, Filter::kLanczos3), media::resize(step, 3, 1, Filter::kLanczos3)}) {
    SCOPED_TRACE(out.width);
    EXPECT_EQ(media_test::sample(out, 0, 0, 0), 0u);
    EXPECT_EQ(media_test::sample(out, out.width - 1, 0, 0), 255u);
    // Ringing may make the row fall a little from left to right, but a drop of more than 40 means
    // a wrap. The 40 is added on the right because the samples are unsigned and a subtraction
    // could go below zero.
    for (std::uint32_t x = 0; x + 1 < out.width; ++x)
      EXPECT_LE(media_test::sample(out, x, 0, 0), media_test::sample(out, x + 1, 0, 0) + 40u) << x;
  }
}

}  // namespace
