/*
 * Checks the sim's icon and bitmap calls on small images built in memory. Icon groups are handed
 * to start under their resource ids; loading one gives an icon, get_icon_info gives a colour and a
 * mask bitmap for it, and get_di_bits reads their pixels as 32-bit BGRA. The icon and both bitmaps
 * are separate objects that the caller has to release, and TearDown fails a test that leaves one
 * alive. The failure tests also check the last error, which must be read before the next call can
 * change it.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <functional>
#include <map>

#include "platform/sim/sim_platform.h"
#include "test_support/ico_fixture.h"
#include "test_support/temp_dir.h"

namespace {
using namespace platform;
using test_support::Bytes;
using test_support::dib_image;
using test_support::ico_file;
using test_support::IcoImage;

// Encodes tightly packed RGBA rows as a PNG and wraps it as an icon image; rgba must hold w * h *
// 4 bytes, because libpng reads that many from the pointer.
IcoImage png_entry(int w, int h, const Bytes& rgba) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(h);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng writes nothing and only reports the size needed, which sizes the
  // buffer for the second call.
  EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr));
  // The second call stores the number of bytes it wrote, so the buffer is cut to the real length.
  out.resize(size);
  return {w, h, 32, std::move(out)};
}

IcoImage solid_png(int side, std::array<std::uint8_t, 4> rgba) {
  Bytes px;
  for (int i = 0; i < side * side; ++i) px.insert(px.end(), rgba.begin(), rgba.end());
  return png_entry(side, side, px);
}

class SimGdiTest : public ::testing::Test {
 protected:
  // Must run before gdi() or load is used, since sim_ is null until then. It is no SetUp because
  // each test brings its own icon groups.
  void start(std::map<int, Bytes> groups) {
    sim::SimOptions o;
    o.root = dir_.path();
    o.icon_groups = std::move(groups);
    auto s = sim::SimPlatform::create(std::move(o));
    ASSERT_TRUE(s) << s.error();
    sim_ = std::move(*s);
  }
  void TearDown() override {
    // A test that failed inside start has no sim to check.
    if (sim_) {
      EXPECT_EQ(sim_->live_gdi_objects(), 0u) << "every icon and bitmap is released";
    }
  }
  Gdi& gdi() { return sim_->gdi(); }

  // All lines of a bitmap at 32 bits.
  Bytes bits(Hbitmap b, int w, int h) {
    // The buffer starts as 0xEE so that bytes the call leaves untouched show up in a comparison
    // instead of passing as zeros.
    Bytes out(static_cast<std::size_t>(w) * h * 4, 0xEE);
    EXPECT_EQ(gdi().get_di_bits(b, w, h, out), h);
    return out;
  }
  // The colour and mask pixels of an icon loaded at w x h; releases everything.
  std::pair<Bytes, Bytes> load(int w, int h, int id = 32512) {
    const Hicon icon = gdi().load_image_icon(gdi().get_module_handle(), id, w, h);
    EXPECT_TRUE(is_valid_handle(icon));
    auto info = gdi().get_icon_info(icon);
    EXPECT_TRUE(info);
    if (!info) return {};
    // A monochrome icon has no colour bitmap, so its colour result stays empty.
    Bytes color = info->color ? bits(info->color, w, h) : Bytes{};
    Bytes mask = bits(info->mask, w, h);
    if (info->color) {
      EXPECT_TRUE(gdi().delete_object(info->color));
    }
    // The bitmaps from get_icon_info do not go away with the icon, so each one is deleted besides
    // destroying the icon.
    EXPECT_TRUE(gdi().delete_object(info->mask));
    EXPECT_TRUE(gdi().destroy_icon(icon));
    return {color, mask};
  }

  test_support::TempDir dir_;
  std::unique_ptr<sim::SimPlatform> sim_;
};

TEST_F(SimGdiTest, PicksTheImageThatSuitsTheSizeAndScalesToExactlyThatSize) {
  start({{32512, ico_file({solid_png(16, {255, 0, 0, 255}), solid_png(32, {0, 255, 0, 255}),
                           solid_png(48, {0, 0, 255, 255})})}});
  struct Case {
    int w, h;
    std::array<std::uint8_t, 4> bgra;
  };
  // The expected pixels are in B, G, R, A order, while solid_png takes R, G, B, A: red goes in as
  // 255, 0, 0, 255 and comes out as 0, 0, 255, 255.
  const std::array<std::uint8_t, 4> red{0, 0, 255, 255}, green{0, 255, 0, 255}, blue{255, 0, 0, 255};
  // Between two sizes the larger image wins: 24 takes the 32 image, and 20 x 40 takes the 48 one
  // because 32 does not cover its height. Above 48 the largest image is stretched, and 8 shrinks
  // the 16 one.
  const Case cases[] = {{16, 16, red},  {32, 32, green}, {48, 48, blue}, {24, 24, green},
                        {20, 40, blue}, {64, 64, blue},  {8, 8, red}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Hicon icon = gdi().load_image_icon(gdi().get_module_handle(), 32512, c.w, c.h);
    ASSERT_TRUE(is_valid_handle(icon));
    auto info = gdi().get_icon_info(icon);
    ASSERT_TRUE(info);
    // There is room for three lines more than the icon should have, so a bitmap that is too tall
    // would return more than c.h instead of being cut off unnoticed.
    Bytes out(static_cast<std::size_t>(c.w) * (c.h + 3) * 4);
    EXPECT_EQ(gdi().get_di_bits(info->color, c.w, c.h + 3, out), c.h) << "the icon has exactly the asked height";
    for (int i = 0; i < c.w * c.h; ++i)
      ASSERT_EQ((std::array{out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]}), c.bgra) << "pixel " << i;
    EXPECT_TRUE(gdi().delete_object(info->color));
    EXPECT_TRUE(gdi().delete_object(info->mask));
    EXPECT_TRUE(gdi().destroy_icon(icon));
  }
}

TEST_F(SimGdiTest, PngPixelsComeOutAsBgraTopRowFirstWithAMaskFromAlpha) {
  // Top-left red, top-right half-transparent green, bottom-left transparent blue, bottom-right odd.
  start({{32512, ico_file({png_entry(2, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4})})}});
  auto [color, mask] = load(2, 2);
  // Colours are not multiplied by alpha: the half-transparent green keeps its 255, and the fully
  // transparent pixel keeps its blue. The last pixel 1, 2, 3, 4 comes back as 3, 2, 1, 4.
  EXPECT_EQ(color, (Bytes{0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0, 3, 2, 1, 4}));
  // Only the third pixel has alpha 0. The fourth, with alpha 4, already counts as opaque and stays
  // black.
  EXPECT_EQ(mask, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0})) << "white where alpha is 0";
}

TEST_F(SimGdiTest, DibImagesKeepTheirRowsTheirAlphaAndTheirAndMask) {
  const Bytes rgb24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // B, G, R; rows top to bottom
  // Three of the four pixels have alpha 0 and one has 200, so the alpha channel is in use and has
  // to come back unchanged.
  const Bytes bgra32 = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 200};
  start({{1, ico_file({dib_image(2, 2, 24, rgb24, {0, 1, 1, 0})})}, {2, ico_file({dib_image(2, 2, 32, bgra32, {0, 0, 0, 0})})}});

  auto [color, mask] = load(2, 2, 1);
  EXPECT_EQ(color, (Bytes{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0})) << "24 bits give alpha 0";
  // The mask follows the AND bits 0, 1, 1, 0. The alpha of 0 in all four colour pixels does not
  // turn it white, unlike with a PNG.
  EXPECT_EQ(mask, (Bytes{0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0}));
  EXPECT_EQ(load(2, 2, 2).first, bgra32);
}

TEST_F(SimGdiTest, MonochromeIconHasOnlyAMaskOfTwiceTheHeight) {
  start({{32512, ico_file({dib_image(2, 2, 1, /*xor*/ {1, 0, 0, 1}, /*and*/ {0, 0, 1, 1})})}});
  const Hicon icon = gdi().load_image_icon(gdi().get_module_handle(), 32512, 2, 2);
  auto info = gdi().get_icon_info(icon);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->color, 0u);
  const Bytes w = {255, 255, 255, 0}, b = {0, 0, 0, 0};
  Bytes expected;
  // The first four pixels are the AND bits 0, 0, 1, 1 and the last four the XOR bits 1, 0, 0, 1,
  // with a set bit as white.
  for (const auto* p : {&b, &b, &w, &w, &w, &b, &b, &w}) expected.insert(expected.end(), p->begin(), p->end());
  EXPECT_EQ(bits(info->mask, 2, 4), expected) << "AND half on top, XOR half below";
  EXPECT_TRUE(gdi().delete_object(info->mask));
  EXPECT_TRUE(gdi().destroy_icon(icon));
}

TEST_F(SimGdiTest, FailingCallsSetTheLastError) {
  // Group 2 is no icon file at all, yet start succeeds: the damage is reported when that group is
  // loaded.
  start({{1, ico_file({solid_png(4, {9, 9, 9, 255})})}, {2, Bytes{1, 2, 3}}});
  const Hmodule module = gdi().get_module_handle();
  const Hicon icon = gdi().load_image_icon(module, 1, 4, 4);
  auto info = gdi().get_icon_info(icon);
  ASSERT_TRUE(info);
  // A 4 x 4 bitmap at 32 bits takes 64 bytes, so the 60-byte buffer is one pixel short.
  Bytes out(64), small(60);
  struct Case {
    const char* what;
    std::function<bool()> call;  // true when the call failed
    std::uint32_t error;
  };
  const Case cases[] = {
      {"no such group", [&] { return gdi().load_image_icon(module, 32512, 4, 4) == 0; }, win_error::kResourceNameNotFound},
      {"not the module", [&] { return gdi().load_image_icon(module + 1, 1, 4, 4) == 0; }, win_error::kModNotFound},
      {"damaged group", [&] { return gdi().load_image_icon(module, 2, 4, 4) == 0; }, win_error::kInvalidData},
      {"negative size", [&] { return gdi().load_image_icon(module, 1, -4, 4) == 0; }, win_error::kInvalidParameter},
      {"icon info of a bitmap", [&] { return !gdi().get_icon_info(info->color); }, win_error::kInvalidCursorHandle},
      {"bits of an icon", [&] { return gdi().get_di_bits(icon, 4, 4, out) == 0; }, win_error::kInvalidHandle},
      {"buffer too small", [&] { return gdi().get_di_bits(info->color, 4, 4, small) == 0; }, win_error::kInvalidParameter},
      {"destroying a bitmap", [&] { return !gdi().destroy_icon(info->mask); }, win_error::kInvalidCursorHandle},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.call()) << c.what;
    // Read straight after the failing call, before another call can replace the code.
    EXPECT_EQ(gdi().get_last_error(), c.error) << c.what;
  }
  EXPECT_FALSE(gdi().delete_object(icon)) << "an icon is no GDI bitmap";
  // The icon and its two bitmaps: the failing calls above neither released one of them nor left a
  // new object behind.
  EXPECT_EQ(sim_->live_gdi_objects(), 3u);
  EXPECT_TRUE(gdi().delete_object(info->color));
  EXPECT_TRUE(gdi().delete_object(info->mask));
  EXPECT_FALSE(gdi().delete_object(info->mask)) << "already deleted";
  EXPECT_TRUE(gdi().destroy_icon(icon));

  sim::SimOptions none;
  none.root = dir_.path() / "other";
  auto bare = sim::SimPlatform::create(std::move(none));
  ASSERT_TRUE(bare);
  Gdi& g = (*bare)->gdi();
  // The same missing id gives a different error than in the first case of the table, because this
  // module has no icon groups of any kind.
  EXPECT_EQ(g.load_image_icon(g.get_module_handle(), 32512, 32, 32), 0u);
  EXPECT_EQ(g.get_last_error(), win_error::kResourceTypeNotFound) << "a module without any icon group";
}

TEST_F(SimGdiTest, EveryCallCanBeMadeToFail) {
  start({{32512, ico_file({solid_png(4, {9, 9, 9, 255})})}});
  const Hmodule module = gdi().get_module_handle();
  std::vector<Hicon> icons;
  std::vector<Hbitmap> bitmaps;
  // Every handle is recorded, even the 0 of a failed load, so that the end of the test can release
  // whatever is left.
  auto new_icon = [&] {
    icons.push_back(gdi().load_image_icon(module, 32512, 4, 4));
    return icons.back();
  };
  // Reads info without a check, so it may only be used while get_icon_info is not the call set to
  // fail. Its own load and info calls pass when get_di_bits or delete_object is the one that
  // fails.
  auto new_bitmap = [&] {
    auto info = gdi().get_icon_info(new_icon());
    bitmaps.insert(bitmaps.end(), {info->color, info->mask});
    return info->color;
  };
  Bytes out(64);
  struct Case {
    const char* op;
    std::function<bool()> call;  // true when it worked
  };
  const Case cases[] = {
      {"get_system_metrics", [&] { return gdi().get_system_metrics(sm::kCxIcon) == 32; }},
      {"get_module_handle", [&] { return gdi().get_module_handle() == module; }},
      {"load_image", [&] { return is_valid_handle(new_icon()); }},
      {"get_icon_info",
       [&] {
         auto info = gdi().get_icon_info(new_icon());
         if (info) bitmaps.insert(bitmaps.end(), {info->color, info->mask});
         return info.has_value();
       }},
      {"get_di_bits", [&] { return gdi().get_di_bits(new_bitmap(), 4, 4, out) == 4; }},
      {"delete_object", [&] { return gdi().delete_object(new_bitmap()); }},
      {"destroy_icon", [&] { return gdi().destroy_icon(new_icon()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // Each case runs twice after a single fail_next: the first run has to fail and the second, on
    // new objects, has to work.
    ASSERT_TRUE(sim_->fail_next(c.op).ok());
    EXPECT_FALSE(c.call());
    EXPECT_TRUE(c.call()) << "only the next call fails";
  }
  // Injected GetDIBits failures carry no error code, as GetDIBits gives none.
  ASSERT_TRUE(sim_->fail_next("get_di_bits").ok());
  EXPECT_EQ(gdi().get_di_bits(new_bitmap(), 4, 4, out), 0);
  EXPECT_EQ(gdi().get_last_error(), 0u);

  // What a failed release left behind goes now; the rest is gone already.
  for (Hbitmap b : bitmaps) gdi().delete_object(b);
  for (Hicon i : icons) gdi().destroy_icon(i);
}

TEST_F(SimGdiTest, IconMetricsStartAt32AndCanBeChanged) {
  start({});
  EXPECT_EQ(gdi().get_system_metrics(sm::kCxIcon), 32);
  EXPECT_EQ(gdi().get_system_metrics(sm::kCyIcon), 32);
  // An index the sim does not know gives 0 rather than an error.
  EXPECT_EQ(gdi().get_system_metrics(9999), 0);
  sim_->set_system_metric(sm::kCyIcon, 48);
  EXPECT_EQ(gdi().get_system_metrics(sm::kCyIcon), 48);
  // Width and height are separate entries, so changing one leaves the other at 32.
  EXPECT_EQ(gdi().get_system_metrics(sm::kCxIcon), 32);
}

}  // namespace
