/*
 * Tests how the default window icon is loaded through GDI and turned into RGBA pixels, and checks
 * the icon files used for packaging. The fixture builds a simulated platform from icon groups made
 * in memory and puts a recording Gdi in front of it; the loader runs against the recorder. After a
 * load, the tests compare the pixels or the error, the number of bitmap reads and the order of
 * releases. The simulation's count of live objects must be back at zero before it is replaced and
 * when a test ends.
 */
#include "context/default_icon.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app_resources.h"
#include "base/file.h"
#include "platform/sim/sim_platform.h"
#include "test_support/ico_fixture.h"
#include "test_support/temp_dir.h"

namespace {
using namespace platform;
using context::IconError;
using test_support::Bytes;
using test_support::dib_image;
using test_support::ico_file;

// Forwards to the sim, names what is released, and can fail one GetDIBits call without a code.
class RecordingGdi final : public Gdi {
 public:
  explicit RecordingGdi(Gdi& inner) : inner_(inner) {}
  int fail_di_bits_call = 0;  // 1 for the first call; 0 for none
  int di_bits_calls = 0;
  std::vector<std::string> released;

  int get_system_metrics(int index) override { return inner_.get_system_metrics(index); }
  Hmodule get_module_handle() override { return inner_.get_module_handle(); }
  Hicon load_image_icon(Hmodule m, int id, int w, int h) override { return icon_ = inner_.load_image_icon(m, id, w, h); }
  // Remembers both bitmap handles so that delete_object can later tell which of them is being
  // released.
  std::optional<IconInfo> get_icon_info(Hicon icon) override {
    auto info = inner_.get_icon_info(icon);
    if (info) info_ = *info;
    return info;
  }
  int get_di_bits(Hbitmap b, int w, int h, std::span<std::uint8_t> out) override {
    // The counter goes up before the comparison, so 1 fails the first read, 2 the second, and 0
    // matches no read.
    injected_ = ++di_bits_calls == fail_di_bits_call;
    return injected_ ? 0 : inner_.get_di_bits(b, w, h, out);
  }
  bool delete_object(Hbitmap b) override {
    released.push_back(b == info_.color ? "colour" : b == info_.mask ? "mask" : "?");
    return inner_.delete_object(b);
  }
  bool destroy_icon(Hicon i) override {
    released.push_back(i == icon_ ? "icon" : "?");
    return inner_.destroy_icon(i);
  }
  // After an injected failure the last error reads as 0, so the loader has no system code to
  // report and must supply its own. The flag is set anew by each bitmap read.
  std::uint32_t get_last_error() override { return injected_ ? 0 : inner_.get_last_error(); }

 private:
  Gdi& inner_;
  Hicon icon_ = 0;
  IconInfo info_;
  bool injected_ = false;
};

using Released = std::vector<std::string>;
// The order matters: tests compare this list with the recorded releases element by element, so
// both bitmaps must go before the icon.
const Released kAll = {"colour", "mask", "icon"};

// Rows top to bottom: top-left, top-right, bottom-left, bottom-right.
const Bytes kWithAlphaOnlyLast = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 9};
const Bytes kNoAlpha = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 0};

// Owns the folder, the simulation and the recorder for one test. A test calls start or start_with
// before loading, and may call them again to begin afresh with other icon data.
class DefaultIconTest : public ::testing::Test {
 protected:
  // Replaces any earlier simulation, first checking that it holds no live GDI objects. The
  // recorder is dropped before the simulation because it keeps a reference to that simulation's
  // Gdi. Counters and releases start empty, since the recorder is new. The default metrics of 2 by
  // 2 match the small test images, so pixels can be compared without scaling.
  void start(std::map<int, Bytes> groups, int cx = 2, int cy = 2) {
    if (sim_) {
      EXPECT_EQ(sim_->live_gdi_objects(), 0u);
    }
    gdi_.reset();
    sim_.reset();
    sim::SimOptions o;
    o.root = dir_.path();
    o.icon_groups = std::move(groups);
    auto s = sim::SimPlatform::create(std::move(o));
    ASSERT_TRUE(s) << s.error();
    sim_ = std::move(*s);
    sim_->set_system_metric(sm::kCxIcon, cx);
    sim_->set_system_metric(sm::kCyIcon, cy);
    gdi_ = std::make_unique<RecordingGdi>(sim_->gdi());
  }
  // A 2x2 32-bit icon group 32512.
  void start_with(const Bytes& bgra, const Bytes& and_mask) {
    start({{context::kAppIconGroup, ico_file({dib_image(2, 2, 32, bgra, and_mask)})}});
  }
  void TearDown() override {
    if (sim_) {
      EXPECT_EQ(sim_->live_gdi_objects(), 0u) << "every object made is released";
    }
  }

  // Members are destroyed in reverse order: the recorder, then the simulation it refers to, then
  // the folder that simulation is rooted in.
  test_support::TempDir dir_;
  std::unique_ptr<sim::SimPlatform> sim_;
  std::unique_ptr<RecordingGdi> gdi_;
};

TEST_F(DefaultIconTest, SizeIsTheLargeIconMetricWithEachDimensionFallingBackOnItsOwn) {
  struct Case {
    int cx, cy;
    std::uint32_t w, h;
  };
  // A metric of zero or below is replaced by 32, and the other dimension keeps its own value. For
  // 0 and 48 the icon is 32 wide and 48 high, so its pixels take 32 * 48 * 4 = 6144 bytes.
  for (const Case c : {Case{0, 48, 32, 48}, Case{-1, -7, 32, 32}, Case{48, 0, 48, 32}, Case{16, 24, 16, 24}}) {
    SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy));
    start({{context::kAppIconGroup, ico_file({dib_image(2, 2, 32, kWithAlphaOnlyLast, {1, 1, 1, 1})})}}, c.cx, c.cy);
    auto icon = context::load_default_window_icon(*gdi_);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, c.w);
    EXPECT_EQ(icon->height, c.h);
    EXPECT_EQ(icon->rgba.size(), std::size_t{c.w} * c.h * 4);
    EXPECT_EQ(sim_->live_gdi_objects(), 0u);
  }
}

TEST_F(DefaultIconTest, PixelsAreRgbaFromTheTopLeftWithAlphaFromTheImageOrElseTheMask) {
  struct Case {
    const char* name;
    Bytes bgra, and_mask, rgba;
    int di_bits_calls;
  };
  // Blue and red change places: 10, 20, 30 becomes 30, 20, 10. In the first case the final alpha
  // of 9 is enough to keep the alpha of every pixel, including the zeros. In the second case every
  // alpha is 0, so the mask 0, 1, 1, 0 gives 255, 0, 0, 255.
  const Case cases[] = {
      {"alpha in the last pixel only: kept, the mask (all white) is never read", kWithAlphaOnlyLast, {1, 1, 1, 1},
       {30, 20, 10, 0, 60, 50, 40, 0, 90, 80, 70, 0, 3, 2, 1, 9}, 1},
      {"no alpha: opaque where the mask is black, transparent where white", kNoAlpha, {0, 1, 1, 0},
       {30, 20, 10, 255, 60, 50, 40, 0, 90, 80, 70, 0, 3, 2, 1, 255}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_with(c.bgra, c.and_mask);
    auto icon = context::load_default_window_icon(*gdi_);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->rgba, c.rgba);
    // One read means that only the colour bitmap was fetched; a second read is the mask.
    EXPECT_EQ(gdi_->di_bits_calls, c.di_bits_calls);
    EXPECT_EQ(gdi_->released, kAll) << "colour bitmap, mask bitmap, icon";
  }
}

TEST_F(DefaultIconTest, NoIconWithoutTheGroupOrForAMonochromeOne) {
  // The only group has id 1, not the one the loader asks for. No icon is ever obtained, so there
  // is nothing to release.
  start({{1, ico_file({dib_image(2, 2, 32, kNoAlpha, {0, 0, 0, 0})})}});
  EXPECT_FALSE(context::load_default_window_icon(*gdi_));
  EXPECT_TRUE(gdi_->released.empty());

  // A one-bit image yields no colour bitmap, which is why only the mask and the icon are released
  // below. The code 0x80070032 is Win32 error 50, not supported, as an HRESULT.
  start({{context::kAppIconGroup, ico_file({dib_image(2, 2, 1, {1, 0, 0, 1}, {0, 0, 1, 1})})}});
  auto r = context::try_load_default_window_icon(*gdi_);
  const auto* e = std::get_if<IconError>(&r);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code, 0x80070032u);
  EXPECT_EQ(e->text, "monochrome icons are not supported");
  EXPECT_EQ(gdi_->released, (Released{"mask", "icon"}));
}

TEST_F(DefaultIconTest, EveryFailureReleasesWhatWasMade) {
  struct Case {
    const char* fail;  // a sim operation, or "mask read"
    std::uint32_t code;
    std::string text;
    Released released;
  };
  // Each row fails one step later than the row before, so the list of releases grows with what
  // exists by then: nothing, then the icon, then both bitmaps as well. The low 16 bits of the
  // first three codes are the Win32 errors 126, 8 and 8.
  const Case cases[] = {
      {"get_module_handle", 0x8007007E, "GetModuleHandleW failed", {}},
      {"load_image", 0x80070008, "LoadImageW failed", {}},
      {"get_icon_info", 0x80070008, "GetIconInfo failed", {"icon"}},
      {"get_di_bits", context::kEFail, "GetDIBits copied 0 of 2 scan lines", kAll},
      {"mask read", context::kEFail, "GetDIBits copied 0 of 2 scan lines", kAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    // With no alpha in the image the loader has to read the mask too, so a second bitmap read
    // exists to be failed. The failure is armed after this call because this call creates a new
    // simulation and recorder.
    start_with(kNoAlpha, {0, 1, 1, 0});
    // Failing the mask read needs the recorder, which counts calls, since both reads go through
    // the same operation.
    if (std::string(c.fail) == "mask read")
      gdi_->fail_di_bits_call = 2;
    else
      ASSERT_TRUE(sim_->fail_next(c.fail).ok());
    auto r = context::try_load_default_window_icon(*gdi_);
    const auto* e = std::get_if<IconError>(&r);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, c.code);
    EXPECT_EQ(e->text, c.text);
    EXPECT_EQ(gdi_->released, c.released);
    EXPECT_EQ(sim_->live_gdi_objects(), 0u);
  }
}

TEST_F(DefaultIconTest, ReadingPixelsReportsWhyItFell) {
  start_with(kNoAlpha, {0, 0, 0, 0});
  // The icon is loaded straight from the simulation, past the recorder. The test therefore owns
  // the icon and both bitmaps and has to release them itself at the end.
  Gdi& g = sim_->gdi();
  const Hicon icon = g.load_image_icon(g.get_module_handle(), context::kAppIconGroup, 2, 2);
  auto info = g.get_icon_info(icon);
  ASSERT_TRUE(info);

  // The bitmap has two rows but three are requested, so a partial copy must count as a failure and
  // not as a shorter result.
  auto short_read = context::read_bitmap_pixels(*gdi_, info->color, 2, 3);
  ASSERT_TRUE(std::holds_alternative<IconError>(short_read));
  EXPECT_EQ(std::get<IconError>(short_read).code, context::kEFail);
  EXPECT_EQ(std::get<IconError>(short_read).text, "GetDIBits copied 2 of 3 scan lines");

  // A number that was not handed out as a bitmap handle. Here a system code is available, so the
  // error carries that code and no text of its own.
  auto bad_handle = context::read_bitmap_pixels(*gdi_, 12345, 2, 2);
  ASSERT_TRUE(std::holds_alternative<IconError>(bad_handle));
  EXPECT_EQ(std::get<IconError>(bad_handle).code, 0x80070006u) << "ERROR_INVALID_HANDLE as an HRESULT";
  EXPECT_EQ(std::get<IconError>(bad_handle).text, "");

  // A width of zero is refused as an invalid argument instead of giving an empty pixel array.
  auto empty = context::read_bitmap_pixels(*gdi_, info->color, 0, 2);
  ASSERT_TRUE(std::holds_alternative<IconError>(empty));
  EXPECT_EQ(std::get<IconError>(empty).code, context::kEInvalidArg);

  auto ok = context::read_bitmap_pixels(*gdi_, info->color, 2, 2);
  ASSERT_TRUE(std::holds_alternative<Bytes>(ok));
  EXPECT_EQ(std::get<Bytes>(ok), kNoAlpha) << "blue, green, red, fourth byte, top row first";

  // Icon information comes with bitmaps that the caller must delete separately from the icon.
  // Leaving one out would make the live object count in TearDown fail.
  g.delete_object(info->color);
  g.delete_object(info->mask);
  g.destroy_icon(icon);
}

TEST(HresultFromWin32, KeepsZeroAndHresultsAndMapsCodesIntoTheWin32Facility) {
  EXPECT_EQ(context::hresult_from_win32(0), 0u);
  EXPECT_EQ(context::hresult_from_win32(5), 0x80070005u);
  // Only 0x2345 is left of 0x12345 after masking, and combining it with 0x80070000 gives
  // 0x80072345.
  EXPECT_EQ(context::hresult_from_win32(0x12345), 0x80072345u) << "low 16 bits only";
  EXPECT_EQ(context::hresult_from_win32(0x80004005), 0x80004005u) << "already an HRESULT";
}

// The icon the build makes from icons/icon.svg, loaded the way the context loads it.
TEST_F(DefaultIconTest, TheApplicationIconLoadsAtTheUsualSizes) {
  const auto group = app_icon_group();
  for (int side : {32, 48}) {
    SCOPED_TRACE(side);
    start({{kAppIconGroupId, Bytes(group.begin(), group.end())}}, side, side);
    auto icon = context::load_default_window_icon(*gdi_);
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, static_cast<std::uint32_t>(side));
    ASSERT_EQ(icon->rgba.size(), static_cast<std::size_t>(side) * side * 4);
    // Four bytes per pixel, rows from the top, alpha last. For side 32 the centre (16, 16) is
    // pixel 16 * 32 + 16 = 528, so its alpha is at 528 * 4 + 3 = 2115.
    auto alpha = [&](int x, int y) { return icon->rgba[(static_cast<std::size_t>(y) * side + x) * 4 + 3]; };
    EXPECT_EQ(alpha(side / 2, side / 2), 255) << "the centre is opaque";
    EXPECT_EQ(alpha(0, 0), 0) << "the rounded corner is transparent";
    EXPECT_EQ(alpha(side - 1, side - 1), 0);
  }
}

TEST(AppIconFiles, PackagesGetPngIcoAndIcnsOfTheRightSizes) {
  const std::filesystem::path dir = QB_ICON_DIR;
  // Reads four bytes, most significant first, as PNG and ICNS store their numbers. Each char is
  // made unsigned before widening; a signed char of 0x80 or more would otherwise spread its sign
  // over the higher bits.
  auto be32 = [](const std::string& s, std::size_t at) {
    return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
  };
  for (const auto& [name, side] : {std::pair{"32x32.png", 32u}, {"128x128.png", 128u}, {"128x128@2x.png", 256u}}) {
    auto png = base::read_file(dir / name);
    ASSERT_TRUE(png) << png.error();
    // The first byte of a PNG signature is not a letter, so the name is looked for from the
    // second.
    EXPECT_EQ(png->substr(1, 3), "PNG") << name;
    // The 8-byte signature and the 8-byte head of the first chunk come before the width, which
    // puts it at 16 and the height at 20.
    EXPECT_EQ(be32(*png, 16), side) << name;
    EXPECT_EQ(be32(*png, 20), side) << name;
  }

  auto ico = base::read_file(dir / "icon.ico");
  ASSERT_TRUE(ico);
  ASSERT_EQ(app_icon_group().size(), ico->size()) << "the executable embeds the same file";
  // A 6-byte header and six 16-byte directory entries make 102 bytes. Checking this first keeps
  // the reads in the loop below within the file.
  ASSERT_GE(ico->size(), 6u + 6 * 16);
  // The length is passed explicitly because the text contains zero bytes and would otherwise end
  // at the first of them.
  EXPECT_EQ(ico->substr(0, 6), std::string("\0\0\1\0\6\0", 6)) << "an icon file of six images";
  std::vector<int> sides;
  for (int i = 0; i < 6; ++i) {
    // An entry starts with the width in one byte, which cannot hold 256, so the format writes 0
    // for it. The bit depth is at offset 6 of the same entry.
    const auto side = std::uint8_t((*ico)[6 + i * 16]);
    sides.push_back(side == 0 ? 256 : side);
    EXPECT_EQ(std::uint8_t((*ico)[6 + i * 16 + 6]), 32) << "32 bits per pixel";
  }
  EXPECT_EQ(sides, (std::vector<int>{16, 24, 32, 48, 64, 256}));

  auto icns = base::read_file(dir / "icon.icns");
  ASSERT_TRUE(icns);
  ASSERT_EQ(icns->substr(0, 4), "icns");
  EXPECT_EQ(be32(*icns, 4), icns->size());
  std::map<std::string, std::uint32_t> elements;  // type to PNG width
  // Elements start after the 8-byte file header. Each has a 4-byte type and a 4-byte length that
  // counts these eight bytes too, so adding the length leads to the next element. The loop
  // condition makes sure a whole element header can be read.
  for (std::size_t at = 8; at + 8 <= icns->size();) {
    const std::uint32_t len = be32(*icns, at + 4);
    // Eight header bytes and the first 24 bytes of the PNG are needed to read the width below. The
    // minimum also guarantees that the loop moves forward.
    ASSERT_GE(len, 8u + 24);
    ASSERT_LE(at + len, icns->size());
    EXPECT_EQ(icns->substr(at + 9, 3), "PNG");
    elements[icns->substr(at, 4)] = be32(*icns, at + 8 + 16);
    at += len;
  }
  const std::map<std::string, std::uint32_t> expected = {{"icp4", 16},  {"icp5", 32},  {"ic07", 128}, {"ic08", 256},
                                                         {"ic09", 512}, {"ic10", 1024}, {"ic11", 32}, {"ic12", 64},
                                                         {"ic13", 256}, {"ic14", 512}};
  EXPECT_EQ(elements, expected);
}

}  // namespace
