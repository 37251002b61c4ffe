/*
 * Checks the drawing of dock icons from single pixels up to finished tiles. The helpers build
 * small images in memory, and the tests go from blending, colour conversion, trimming, resampling
 * and masks to the tint and the whole tile, each stage relying on the ones before it. Expected
 * values are mostly worked out by hand from the tile's geometry, so a change of its proportions
 * touches many numbers at once. The last test compares four drawn pictures with stored PNG files,
 * which it can also rewrite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <algorithm>

#include "dock/dock_icon.h"
#include "dock/icon_tile.h"
#include "dock/tile_image.h"
#include "media/image.h"
#include "pixels.h"

namespace {

using dock::Colour;
using dock::Rgba;
using dock_test::at;
using dock_test::Pixel;

// Sets each pixel to the same four values. A zero size gives an empty buffer and the loop does not
// run.
Rgba filled(std::uint32_t w, std::uint32_t h, Pixel p) {
  Rgba out = dock::blank_image(w, h);
  for (std::size_t i = 0; i < out.rgba.size(); i += 4)
    for (int c = 0; c < 4; ++c) out.rgba[i + c] = static_cast<std::uint8_t>(p[c]);
  return out;
}

void put(Rgba& image, std::uint32_t x, std::uint32_t y, Pixel p) {
  // Rows are stored top to bottom with four bytes a pixel: (2, 1) in an image 8 wide starts at
  // byte (1 * 8 + 2) * 4 = 40. The row is widened before the product, and x and y must lie inside
  // the image.
  for (int c = 0; c < 4; ++c) image.rgba[(std::size_t{y} * image.width + x) * 4 + c] = static_cast<std::uint8_t>(p[c]);
}

// Rounds to the nearest step instead of cutting off, so 0.5 becomes 127.5 and then 128, the same
// as the bytes expected from the blending.
Pixel rgb255(Colour c, int alpha = 255) {
  auto b = [](float v) { return static_cast<int>(std::round(v * 255)); };
  return {b(c.r), b(c.g), b(c.b), alpha};
}

// The default tolerance is far below one 8-bit step, about 0.0039, so colours that pass also agree
// once stored as bytes.
void expect_near(Colour a, Colour b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.r, b.r, tolerance);
  EXPECT_NEAR(a.g, b.g, tolerance);
  EXPECT_NEAR(a.b, b.b, tolerance);
}

// The smallest box holding every pixel with alpha above 0: left, top, width, height.
std::array<std::uint32_t, 4> visible_box(const Rgba& image) {
  // The edges start inside out, left and top at the far side and right and bottom at 0, so the
  // first visible pixel sets all four. The image must have at least one such pixel for the result
  // to mean anything.
  std::uint32_t l = image.width, t = image.height, r = 0, b = 0;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x)
      if (at(image, x, y)[3] > 0) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
      }
  // Right and bottom are the last visible column and row, hence the added one: columns 41 to 123
  // make a width of 83.
  return {l, t, r - l + 1, b - t + 1};
}

// The colour is divided by the resulting alpha, which is why paint on a fully transparent pixel
// keeps its full strength and only the alpha shows the coverage. In the last case red is 0.42 /
// 0.72 * 255 = 148.75, stored as 149, and alpha is 0.72 * 255 = 183.6, stored as 184.
TEST(TileImage, BlendPixelPaintsWithOpacityOverStraightAlpha) {
  struct Case {
    const char* name;
    Pixel before;
    Colour colour;
    float x;
    Pixel after;
  };
  const Case cases[] = {
      {"no coverage leaves it", {10, 20, 30, 40}, {1, 1, 1}, 0, {10, 20, 30, 40}},
      {"negative coverage leaves it", {10, 20, 30, 40}, {1, 1, 1}, -0.5f, {10, 20, 30, 40}},
      {"onto transparent takes the colour", {0, 0, 0, 0}, {1, 0.5f, 0}, 0.5f, {255, 128, 0, 128}},
      {"full coverage replaces", {10, 20, 30, 255}, {0, 0, 1}, 1, {0, 0, 255, 255}},
      {"half over opaque mixes", {0, 0, 0, 255}, {1, 1, 1}, 0.5f, {128, 128, 128, 255}},
      // out = 0.7 * 0.6 + 0.3 = 0.72; red 0.42 / 0.72, blue 0.3 / 0.72.
      {"over half-transparent", {255, 0, 0, 153}, {0, 0, 1}, 0.3f, {149, 0, 106, 184}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rgba p = filled(1, 1, c.before);
    dock::blend_pixel(p.rgba.data(), c.colour, c.x);
    EXPECT_EQ(at(p, 0, 0), c.after);
  }
}

// Hue is a fraction of a full turn, so 1/3 is green and 2/3 is blue; with saturation 0 it has no
// effect. For (0, 0.5, 0.75) the chroma is (1 - |2 * 0.75 - 1|) * 0.5 = 0.25, so the channels lie
// 0.125 above and below the lightness: 0.875 and 0.625.
TEST(TileImage, HslToRgb) {
  struct Case {
    float h, s, l;
    Colour rgb;
  };
  const Case cases[] = {{0.3f, 0, 0.4f, {0.4f, 0.4f, 0.4f}},     {0, 1, 0.5f, {1, 0, 0}},
                        {1.f / 3, 1, 0.5f, {0, 1, 0}},         {2.f / 3, 1, 0.5f, {0, 0, 1}},
                        {0.5f, 1, 0.25f, {0, 0.5f, 0.5f}},     {0, 0.5f, 0.75f, {0.875f, 0.625f, 0.625f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.l);
    expect_near(dock::hsl_to_rgb(c.h, c.s, c.l), c.rgb);
  }
}

TEST(TileImage, TrimCountsAlphaElevenAsContent) {
  Rgba image = dock::blank_image(8, 6);
  put(image, 1, 4, {9, 9, 9, 10});   // empty
  put(image, 2, 1, {9, 9, 9, 11});   // content
  put(image, 5, 3, {9, 9, 9, 255});  // content
  // The content spans columns 2 to 5 and rows 1 to 3, which gives 4 by 3. Had the pixel with alpha
  // 10 counted, the box would be 5 by 4.
  const Rgba trimmed = dock::trim_transparent(image);
  EXPECT_EQ(trimmed.width, 4u);
  EXPECT_EQ(trimmed.height, 3u);
  EXPECT_EQ(at(trimmed, 0, 0), (Pixel{9, 9, 9, 11}));
  EXPECT_EQ(at(trimmed, 3, 2), (Pixel{9, 9, 9, 255}));

  Rgba faint = dock::blank_image(5, 5);
  put(faint, 2, 2, {1, 2, 3, 10});
  // With no content there is no box to cut to, so the size stays and even the faint pixel is kept.
  const Rgba copy = dock::trim_transparent(faint);
  EXPECT_EQ(copy.width, 5u);
  EXPECT_EQ(copy.rgba, faint.rgba) << "nothing counts: an unchanged copy";
}

TEST(TileImage, PlainIconIsFittedWithItsAspectAndCentred) {
  // A 10 x 20 icon scales to 83 x 165 (82.5 rounded up) at (41, 0) of the 165 square, which sits
  // at (13, 13) of the 192 square.
  const Rgba icon = filled(10, 20, {200, 30, 30, 255});
  const Rgba fitted = dock::fit_icon_centered(icon, 165);
  EXPECT_EQ(fitted.width, 165u);
  // The left edge is (165 - 83) / 2 = 41; inside the larger square it becomes 13 + 41 = 54.
  EXPECT_EQ(visible_box(fitted), (std::array<std::uint32_t, 4>{41, 0, 83, 165}));
  const Rgba plain = dock::shape_icon(icon, false);
  EXPECT_EQ(plain.width, 192u);
  EXPECT_EQ(visible_box(plain), (std::array<std::uint32_t, 4>{54, 13, 83, 165}));
  EXPECT_EQ(at(plain, 95, 95), (Pixel{200, 30, 30, 255}));

  // An icon without pixels has no aspect to work out, and must give a transparent square of the
  // asked size.
  const Rgba nothing = dock::fit_icon_centered(dock::blank_image(0, 0), 16);
  EXPECT_EQ(nothing.rgba, dock::blank_image(16, 16).rgba);
}

TEST(TileImage, ResamplingLendsNoColourFromTransparentPixels) {
  // Opaque red beside fully transparent green: filtered with straight alpha the edge turns
  // greenish; with alpha premultiplied every visible pixel stays red.
  Rgba image = dock::blank_image(8, 8);
  for (std::uint32_t y = 0; y < 8; ++y)
    for (std::uint32_t x = 0; x < 8; ++x) put(image, x, y, x < 4 ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 0});
  // Both filters have negative lobes and can overshoot beside a hard edge, so the exact 255 and 0
  // expected below must hold there too.
  for (const auto filter : {media::Filter::kCatmullRom, media::Filter::kLanczos3}) {
    // From 8 pixels these are a reduction, an enlargement by an uneven factor and one by exactly
    // 4, so the edge falls differently on the output pixels each time.
    for (const std::uint32_t side : {3u, 13u, 32u}) {
      SCOPED_TRACE(testing::Message() << "to " << side);
      const Rgba out = dock::resize_rgba(image, side, side, filter);
      ASSERT_EQ(out.rgba.size(), std::size_t{side} * side * 4);
      for (std::uint32_t x = 0; x < side; ++x) {
        // Every source row is the same, so the middle row stands for all of them.
        const Pixel p = at(out, x, side / 2);
        // A pixel with alpha 0 shows nothing, so its colour is left open.
        if (p[3] == 0) continue;
        EXPECT_EQ(p[1], 0) << "green at column " << x << " alpha " << p[3];
        EXPECT_EQ(p[0], 255) << "column " << x;
      }
      EXPECT_EQ(at(out, 0, 0), (Pixel{255, 0, 0, 255}));
    }
  }
}

TEST(TileImage, SuperellipseCoverageAndBoxBlur) {
  // The shape is centred on (96, 94.08) and reaches 78.72 each way, so it spans columns 17.28 to
  // 174.72 and rows 15.36 to 172.8. The points (20, 20) and (20, 93) both lie inside that square,
  // yet only the second is inside the shape.
  EXPECT_EQ(dock::superellipse_coverage(95, 93, 96, 94.08f, 78.72f, 0.75f), 1.f);
  EXPECT_EQ(dock::superellipse_coverage(0, 0, 96, 94.08f, 78.72f, 0.75f), 0.f);
  EXPECT_EQ(dock::superellipse_coverage(20, 20, 96, 94.08f, 78.72f, 0.75f), 0.f) << "a corner is rounded off";
  EXPECT_EQ(dock::superellipse_coverage(20, 93, 96, 94.08f, 78.72f, 0.75f), 1.f) << "the side is nearly straight";
  // On the edge: 17.28 from the left, so the centre of column 17 lies 0.22 px outside... in the ramp.
  const float edge = dock::superellipse_coverage(17, 94, 96, 94.08f, 78.72f, 0.75f);
  // Strictly between 0 and 1: a pixel on the outline is partly covered, which gives the tile a
  // smooth edge.
  EXPECT_GT(edge, 0.f);
  EXPECT_LT(edge, 1.f);

  std::vector<float> mask(7 * 7, 0.f);
  mask[3 * 7 + 3] = 9.f;  // an impulse in the middle
  mask[0] = 3.f;          // and one in the corner
  // Radius 1 takes the mean of a 3 by 3 window. The 9 in the middle becomes 9 / 9 = 1 on each of
  // its neighbours and adds nothing two rows away.
  dock::box_blur(mask, 7, 1);
  EXPECT_FLOAT_EQ(mask[2 * 7 + 2], 1.f);
  EXPECT_FLOAT_EQ(mask[4 * 7 + 4], 1.f);
  EXPECT_FLOAT_EQ(mask[1 * 7 + 3], 0.f);
  // The divisor stays 9 at the border although only four cells of the window exist there, so a
  // mask fades towards the edge of the image.
  EXPECT_FLOAT_EQ(mask[0], 3.f / 9) << "values past the edge count as 0";
  EXPECT_FLOAT_EQ(mask[1 * 7 + 1], 3.f / 9);
}

TEST(IconTile, TintFollowsTheMeanHueOfSaturatedPixels) {
  // The fallback is white fading to a pale grey with a touch of blue. Seven inputs lead to it,
  // each with too little usable colour in its own way.
  const dock::TileTint neutral{{1, 1, 1}, {0.88f, 0.88f, 0.91f}};
  auto same = [](const dock::TileTint& a, const dock::TileTint& b, const char* what) {
    SCOPED_TRACE(what);
    expect_near(a.top, b.top);
    expect_near(a.bottom, b.bottom);
  };
  same(dock::tile_tint(dock::blank_image(0, 0)), neutral, "empty");
  same(dock::tile_tint(dock::blank_image(64, 64)), neutral, "transparent");
  same(dock::tile_tint(filled(64, 64, {128, 128, 128, 255})), neutral, "grey");
  // Taken as HSL, the saturation here is 5 / (510 - 495) = 0.33, above 0.25, so a bound on
  // saturation alone would not keep this off-white out.
  same(dock::tile_tint(filled(64, 64, {250, 245, 245, 255})), neutral, "near white");
  same(dock::tile_tint(filled(64, 64, {120, 110, 110, 255})), neutral, "saturation below 0.25");
  same(dock::tile_tint(filled(6, 6, {255, 0, 0, 255})), neutral, "colourful but a weight of 36");
  same(dock::tile_tint(filled(64, 64, {255, 0, 0, 119})), neutral, "alpha below 120 is not looked at");

  // 49 pixels are enough where 36 were not, so the least weight lies between the two. The tint
  // keeps only the hue of the icon; saturation and lightness are fixed, which keeps each tile
  // pale.
  const dock::TileTint red = dock::tile_tint(filled(7, 7, {255, 0, 0, 255}));
  expect_near(red.top, dock::hsl_to_rgb(0, 0.55f, 0.97f));
  expect_near(red.bottom, dock::hsl_to_rgb(0, 0.6f, 0.86f));

  // 350 and 10 degrees, equal weight: red, not cyan.
  Rgba two = dock::blank_image(20, 10);
  // The plain mean of 350 and 10 is 180, which is cyan. Hue is circular, so it has to be averaged
  // as a direction, and that gives 0.
  for (std::uint32_t y = 0; y < 10; ++y)
    for (std::uint32_t x = 0; x < 20; ++x) put(two, x, y, x < 10 ? Pixel{255, 0, 42, 255} : Pixel{255, 42, 0, 255});
  const dock::TileTint mixed = dock::tile_tint(two);
  // The averaged hue can land slightly to either side of 0, so the tolerance is wider here.
  expect_near(mixed.top, dock::hsl_to_rgb(0, 0.55f, 0.97f), 2e-3f);
}

TEST(IconTile, IconSitsAtItsPlaceOnTheTile) {
  struct Case {
    std::uint32_t size;
    std::uint32_t x, y, side;
  };
  // Place and side follow the tile size: 46 of 192 pixels and 61 of 256 are the same share after
  // rounding.
  for (const Case c : {Case{192, 46, 44, 101}, Case{256, 61, 58, 134}}) {
    SCOPED_TRACE(c.size);
    // 5 wide by 4 high, opaque: never full-bleed; fitted it spans the whole width of the square.
    const Rgba tile = dock::render_mac_icon(filled(50, 40, {255, 0, 0, 255}), c.size);
    ASSERT_EQ(tile.width, c.size);
    const std::uint32_t mid = c.y + c.side / 2;
    // The two columns are the first and last of the icon, and their neighbours outside must show
    // the tile. Green tells them apart, as the icon has none and the pale tile does.
    EXPECT_EQ(at(tile, c.x, mid), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(tile, c.x + c.side - 1, mid), (Pixel{255, 0, 0, 255}));
    EXPECT_NE(at(tile, c.x - 1, mid)[1], 0) << "the tile left of the icon";
    EXPECT_NE(at(tile, c.x + c.side, mid)[1], 0) << "the tile right of the icon";
  }
}

TEST(IconTile, TransparentIconGivesTheNeutralGradientAlone) {
  const Rgba tile = dock::render_mac_icon(dock::blank_image(32, 32), 192);
  // The gradient runs from white at the tile's top (row 15.36) to (0.88, 0.88, 0.91) at its bottom.
  for (const std::uint32_t y : {20u, 94u, 170u}) {
    SCOPED_TRACE(y);
    // 157.44 is the tile's height, twice 78.72. For row 94, t is about 0.4995, so red is 0.94 *
    // 255, rounded to 240, and blue is 0.955 * 255, rounded to 244.
    const float t = (static_cast<float>(y) - 15.36f) / 157.44f;
    const Pixel expected = rgb255({1 - 0.12f * t, 1 - 0.12f * t, 1 - 0.09f * t});
    EXPECT_EQ(at(tile, 96, y), expected);
    // Column 60 lies inside the icon's square, which starts at 46, so an icon or its shadow would
    // darken this pixel.
    EXPECT_EQ(at(tile, 60, y), expected) << "no icon and no icon shadow";
  }
  EXPECT_EQ(at(tile, 0, 0), (Pixel{0, 0, 0, 0}));
  // The tile ends at 172.8, so row 175 is outside it. What is seen there is black with some alpha.
  EXPECT_GT(at(tile, 96, 175)[3], 0) << "the drop shadow below the tile";
  EXPECT_EQ(at(tile, 96, 175)[0], 0);
}

TEST(IconTile, FullBleedIconIsClippedToTheShapeOverWhite) {
  const Rgba photo = filled(60, 58, {20, 120, 200, 255});  // aspect 1.034, all opaque
  ASSERT_TRUE(dock::is_full_bleed(photo));
  // The aspect has to stay below 1.1: 60 / 58 = 1.034 passes and 66 / 60 does not.
  EXPECT_FALSE(dock::is_full_bleed(filled(66, 60, {20, 120, 200, 255}))) << "1.1 times as wide";
  Rgba holes = photo;
  // The step of 28 bytes clears the alpha of every seventh pixel, 498 of 3480. That leaves 85.7 %
  // opaque, just short of the limit.
  for (std::size_t i = 3; i < holes.rgba.size(); i += 4 * 7) holes.rgba[i] = 0;  // one in seven clear
  EXPECT_FALSE(dock::is_full_bleed(holes)) << "not more than 86 % opaque";

  const Rgba tile = dock::render_mac_icon(photo, 192);
  // The middle and four points just inside the outline all show the photo's exact colour, so it
  // fills the shape with no white rim and no tint.
  for (const auto& [x, y] : {std::pair{96u, 94u}, {18u, 94u}, {173u, 94u}, {96u, 16u}, {96u, 171u}})
    EXPECT_EQ(at(tile, x, y), (Pixel{20, 120, 200, 255})) << x << "," << y;
  // The photo's blue is 200, so a blue of 0 shows that none of it spills past the outline.
  EXPECT_EQ(at(tile, 16, 94)[2], 0) << "left of the shape only the drop shadow, black";
  EXPECT_EQ(at(tile, 96, 14)[2], 0) << "above it too";
  // An empty icon gives the same outline and shadow, so equal alpha at the corner means the photo
  // added nothing there.
  EXPECT_EQ(at(tile, 17, 17)[3], at(dock::render_mac_icon(dock::blank_image(1, 1), 192), 17, 17)[3])
      << "a rounded corner: only the shadow";
}

// Small pictures of each kind, drawn here so the goldens can be made again.
Rgba flat_icon() {
  // Square and fully opaque, so this one takes the full-bleed path; the pale block in the middle
  // covers pixels 20 to 43 each way.
  Rgba icon = filled(64, 64, {46, 140, 90, 255});
  for (std::uint32_t y = 20; y < 44; ++y)
    for (std::uint32_t x = 20; x < 44; ++x) put(icon, x, y, {240, 240, 230, 255});
  return icon;
}

Rgba transparent_icon() {
  Rgba icon = dock::blank_image(96, 96);
  for (std::uint32_t y = 0; y < 96; ++y)
    for (std::uint32_t x = 0; x < 96; ++x) {
      // The distance is measured from the pixel's centre, so the disc is symmetric around the
      // middle of the image.
      const float d = std::hypot(x + 0.5f - 48, y + 0.5f - 48);
      // A ramp one pixel wide around radius 40: full cover up to 39.5, half at 40, none from 40.5.
      const float cover = std::clamp(40.5f - d, 0.f, 1.f);
      if (cover > 0) put(icon, x, y, {230, 120, 20, static_cast<int>(std::round(cover * 255))});
    }
  return icon;
}

// A block capital E.
Rgba letter_icon() {
  Rgba icon = dock::blank_image(40, 56);
  for (std::uint32_t y = 0; y < 56; ++y)
    for (std::uint32_t x = 0; x < 40; ++x) {
      // The middle bar starts at row 23 and is 10 high, leaving 23 rows below it, so it is centred
      // in the 56; it stops at column 32 to be shorter than the others.
      const bool bar = (y < 10 || y >= 46) || (y >= 23 && y < 33 && x < 32);
      if (x < 10 || bar) put(icon, x, y, {90, 60, 200, 255});
    }
  return icon;
}

TEST(IconTile, MatchesTheGoldenPictures) {
  struct Case {
    const char* file;
    Rgba image;
  };
  const Case cases[] = {{"flat_tile.png", dock::render_mac_icon(flat_icon(), 192)},
                        {"transparent_tile.png", dock::render_mac_icon(transparent_icon(), 192)},
                        {"letter_tile.png", dock::render_mac_icon(letter_icon(), 192)},
                        {"letter_plain.png", dock::shape_icon(letter_icon(), false)}};
  const std::filesystem::path dir = QB_DOCK_GOLDEN_DIR;
  // Setting the variable to any value, even an empty one, rewrites the pictures.
  const bool update = std::getenv("QB_UPDATE_GOLDEN") != nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const media::Picture made{c.image.width, c.image.height, 4, 8, c.image.rgba};
    if (update) {
      std::filesystem::create_directories(dir);
      ASSERT_TRUE(media::write_png(dir / c.file, made).ok());
      // In update mode nothing is compared, so the test passes as long as the files can be
      // written.
      continue;
    }
    auto golden = media::decode_image_file(dir / c.file, media::ImageFormat::kPng);
    ASSERT_TRUE(golden.ok()) << golden.error();
    // Size and channel count are asserted first, because the loop below indexes both buffers with
    // the same i.
    ASSERT_EQ(golden->width, made.width);
    ASSERT_EQ(golden->height, made.height);
    ASSERT_EQ(golden->channels, 4);
    int worst = 0;
    // The bytes are promoted to int before the subtraction, so a darker sample gives a negative
    // difference and does not wrap.
    for (std::size_t i = 0; i < made.data.size(); ++i) worst = std::max(worst, std::abs(made.data[i] - golden->data[i]));
    EXPECT_LE(worst, 1) << "no sample off by more than one";
  }
}

}  // namespace
