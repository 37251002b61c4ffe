/*
 * Feeds small hand-made bitmaps to the conversion from GDI's blue-first bytes to straight RGBA and
 * compares every byte of the result. The conversion takes ownership of the bitmap, so the live
 * object count must be back at its starting value after success and after failure.
 */
#include "wall/shell_pictures.h"

#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

using BitmapToRgba = dock_test::SimTest;

TEST_F(BitmapToRgba, SwapsRedAndBlueAndMendsTheAlphaAndAlwaysDeletesTheBitmap) {
  struct Case {
    const char* name;
    Pixels bgra;  // two pixels in a 2 x 1 bitmap
    Pixels rgba;
  };
  // The alpha form is judged for the whole bitmap. In the last case 200 exceeds its alpha of 100,
  // which premultiplied bytes cannot do, so the second pixel, 50 under 128, is not scaled up
  // either.
  const Case cases[] = {
      {"opaque", {10, 20, 30, 255, 1, 2, 3, 255}, {30, 20, 10, 255, 3, 2, 1, 255}},
      {"no alpha at all becomes opaque", {10, 20, 30, 0, 200, 100, 50, 0}, {30, 20, 10, 255, 50, 100, 200, 255}},
      // 50 * 255 / 128 = 99.6, 100 -> 199.2, 128 -> 255 (capped); alpha 0 and 255 stay as they are.
      {"premultiplied", {50, 100, 128, 128, 0, 0, 0, 0}, {255, 199, 100, 128, 0, 0, 0, 0}},
      {"premultiplied, opaque pixel untouched", {128, 64, 0, 255, 64, 32, 16, 64}, {0, 64, 128, 255, 64, 128, 255, 64}},
      {"a colour above its alpha: straight alpha", {200, 0, 0, 100, 50, 50, 50, 128}, {0, 0, 200, 100, 50, 50, 50, 128}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bitmap = gdi().create_bitmap(2, 1, c.bgra);
    ASSERT_NE(bitmap, 0u);
    auto image = wall::bitmap_to_rgba(gdi(), bitmap);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->height, 1u);
    EXPECT_EQ(image->rgba, c.rgba);
    EXPECT_EQ(sim->live_gdi_objects(), start) << "the bitmap is deleted";
  }
}

TEST_F(BitmapToRgba, KeepsRowsTopToBottom) {
  // Each row is one pixel with its row number in red; a bottom-up read would give 3, 2, 1.
  const auto bitmap = gdi().create_bitmap(1, 3, {0, 0, 1, 255, 0, 0, 2, 255, 0, 0, 3, 255});
  auto image = wall::bitmap_to_rgba(gdi(), bitmap);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->rgba, (Pixels{1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255}));
}

TEST_F(BitmapToRgba, GivesNothingWhenACallFailsAndStillDeletesTheBitmap) {
  EXPECT_FALSE(wall::bitmap_to_rgba(gdi(), 0).has_value()) << "no bitmap";
  EXPECT_FALSE(wall::bitmap_to_rgba(gdi(), 0x12345).has_value()) << "not a handle of the table";

  const auto bitmap = gdi().create_bitmap(4, 4, Pixels(64, 9));
  // The handle is valid here and only reading its bits fails, so the deletion must happen on that
  // path too.
  ASSERT_TRUE(sim->fail_next("get_di_bits").ok());
  EXPECT_FALSE(wall::bitmap_to_rgba(gdi(), bitmap).has_value());
  EXPECT_EQ(sim->live_gdi_objects(), start);
  EXPECT_FALSE(gdi().get_object_bitmap(bitmap).has_value()) << "deleted";
}

}  // namespace
