// Each writer's output read back by our decoders: size, channels, depth and samples.
#include <gtest/gtest.h>

#include <functional>

#include "media/image.h"
#include "media_support.h"
#include "test_support/temp_dir.h"

namespace {

using media::ImageFormat;
using media::Picture;
using Writer = std::function<base::Status(const std::filesystem::path&, const Picture&)>;

// Ties a writer to the format its file is decoded as, so one loop can serve them all. The tables
// and tests point to the constants below instead of copying them, and one test tells the icon
// writer by its address.
struct NamedWriter {
  const char* ext;
  ImageFormat format;
  Writer write;
};

const NamedWriter kPng{"png", ImageFormat::kPng, media::write_png};
const NamedWriter kWebp{"webp", ImageFormat::kWebp, media::write_webp_lossless};
const NamedWriter kBmp{"bmp", ImageFormat::kBmp, media::write_bmp};
const NamedWriter kIco{"ico", ImageFormat::kIco, media::write_ico};
// Only the JPEG writer takes a quality, so the lambda fixes it at 75 to match the common
// signature. Being lossy, JPEG has no row among the exact round trips.
const NamedWriter kJpeg{"jpg", ImageFormat::kJpeg, [](auto& f, auto& p) { return media::write_jpeg(f, p, 75); }};

// What the decoded bytes must equal: the input itself, or the input passed through media::to_rgb8
// or media::to_rgba8.
enum class Expect { kSame, kRgb8, kRgba8 };

struct RoundTrip {
  const NamedWriter* writer;
  // The gradient uses alpha only with 2 or 4 channels; in rows with 1 or 3 the value has no
  // effect.
  int channels, depth, alpha;
  int want_channels, want_depth;
  Expect samples;
};

// The wanted channels and depth are what the file can hold, not what went in: 16-bit RGBA comes
// back from WebP with 8 bits, and grey from BMP with 3 channels.
const RoundTrip kRoundTrips[] = {
    // PNG keeps channels and depth exactly.
    {&kPng, 1, 8, 0, 1, 8, Expect::kSame},
    {&kPng, 2, 8, 100, 2, 8, Expect::kSame},
    {&kPng, 3, 8, 0, 3, 8, Expect::kSame},
    {&kPng, 4, 8, 100, 4, 8, Expect::kSame},
    {&kPng, 1, 16, 0, 1, 16, Expect::kSame},
    {&kPng, 2, 16, 100, 2, 16, Expect::kSame},
    {&kPng, 3, 16, 0, 3, 16, Expect::kSame},
    {&kPng, 4, 16, 100, 4, 16, Expect::kSame},
    // Lossless WebP keeps alpha, even the colour under a fully transparent pixel.
    {&kWebp, 4, 8, 100, 4, 8, Expect::kSame},
    {&kWebp, 4, 8, 0, 4, 8, Expect::kSame},
    {&kWebp, 4, 16, 100, 4, 8, Expect::kRgba8},
    {&kWebp, 3, 8, 0, 3, 8, Expect::kSame},
    // BMP is 24-bit: alpha dropped, grey spread.
    {&kBmp, 3, 8, 0, 3, 8, Expect::kSame},
    {&kBmp, 4, 8, 100, 3, 8, Expect::kRgb8},
    {&kBmp, 1, 16, 0, 3, 8, Expect::kRgb8},
    // An icon holds RGBA.
    {&kIco, 4, 8, 100, 4, 8, Expect::kSame},
    {&kIco, 3, 8, 0, 4, 8, Expect::kRgba8},
    {&kIco, 2, 16, 30, 4, 8, Expect::kRgba8},
};

TEST(Writers, OutputDecodesBackWithItsShapeAndSamples) {
  test_support::TempDir dir;
  int n = 0;
  for (const auto& c : kRoundTrips) {
    SCOPED_TRACE(testing::Message() << c.writer->ext << " of " << c.channels << " channels, " << c.depth
                                    << " bits, alpha " << c.alpha);
    // 37 columns: BMP rows need padding; 37 x 21 fits an icon.
    const Picture in = media_test::gradient(37, 21, c.channels, c.depth, c.alpha);
    const auto file = dir.path() / ("out" + std::to_string(n++) + "." + c.writer->ext);
    auto written = c.writer->write(file, in);
    ASSERT_TRUE(written.ok()) << written.error();
    auto back = media::decode_image_file(file, c.writer->format);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->width, 37u);
    EXPECT_EQ(back->height, 21u);
    EXPECT_EQ(back->channels, c.want_channels);
    EXPECT_EQ(back->depth, c.want_depth);
    // The wanted bytes come from the library's own conversions, which the Conversions test checks
    // against values written by hand.
    const Picture want = c.samples == Expect::kSame ? in : c.samples == Expect::kRgb8 ? media::to_rgb8(in) : media::to_rgba8(in);
    EXPECT_EQ(back->data, want.data);
  }
}

TEST(Writers, AlphaSurvivesWebpAndIsDroppedByJpeg) {
  test_support::TempDir dir;
  // The picture goes through a PNG first, so the other writers get what a decoder really hands
  // out.
  const auto png = dir.path() / "a.png";
  ASSERT_TRUE(media::write_png(png, media_test::gradient(20, 10, 4, 8, 50)).ok());
  auto decoded = media::decode_image_file(png, ImageFormat::kPng);
  ASSERT_TRUE(decoded.ok());

  ASSERT_TRUE(media::write_webp_lossless(dir.path() / "a.webp", media::to_rgba8(*decoded)).ok());
  ASSERT_TRUE(media::write_jpeg(dir.path() / "a.jpg", media::to_rgb8(*decoded), 75).ok());
  auto webp = media::decode_image_file(dir.path() / "a.webp", ImageFormat::kWebp);
  auto jpg = media::decode_image_file(dir.path() / "a.jpg", ImageFormat::kJpeg);
  ASSERT_TRUE(webp.ok() && jpg.ok());
  EXPECT_EQ(webp->channels, 4);
  // Alpha 50 was stored as exactly 50, and lossless WebP may not move it by even one.
  EXPECT_EQ(media_test::sample(*webp, 3, 3, 3), 50u);
  EXPECT_EQ(jpg->channels, 3);
}

TEST(Writers, IconSizesAndLimits) {
  test_support::TempDir dir;
  const auto file = dir.path() / "big.ico";
  ASSERT_TRUE(media::write_ico(file, media_test::gradient(256, 128, 4)).ok());
  const auto b = media_test::read_bytes(file);
  // A 6-byte header and one 16-byte directory entry come before the picture, 22 bytes in all.
  ASSERT_GE(b.size(), 22u);
  EXPECT_EQ(b[6], 0);    // 256 wide is stored as 0
  EXPECT_EQ(b[7], 128);  // height
  // The offset is little-endian: 22 in the low byte and 0 in the next.
  EXPECT_EQ(b[18] | b[19] << 8, 22);  // the PNG follows the one directory entry
  // 0x89 is the first byte of the PNG signature.
  EXPECT_EQ(b[22], 0x89);
  auto back = media::decode_image_file(file, ImageFormat::kIco);
  ASSERT_TRUE(back.ok()) << back.error();
  // The reader has to take the stored 0 for 256 again, not for an empty picture.
  EXPECT_EQ(back->width, 256u);
  EXPECT_EQ(back->height, 128u);

  // One column over the limit with a height that fits, so the width alone must be enough for a
  // refusal.
  auto too_big = media::write_ico(dir.path() / "x.ico", media_test::gradient(257, 10, 4));
  ASSERT_FALSE(too_big.ok());
  EXPECT_NE(too_big.error().find("256 x 256"), std::string::npos) << too_big.error();
}

TEST(Writers, ReportTheSystemErrorOfCreatingAndOfWriting) {
  test_support::TempDir dir;
  const Picture p = media_test::gradient(300, 200, 3);  // more than one 8 KiB buffer in every format
  // The 300-pixel picture is too wide for an icon and would be refused before any file is opened,
  // so the icon writer gets its own.
  const Picture icon = media_test::gradient(100, 100, 4);
  for (const NamedWriter* w : {&kJpeg, &kPng, &kWebp, &kBmp, &kIco}) {
    SCOPED_TRACE(w->ext);
    const Picture& in = w == &kIco ? icon : p;
    auto missing = w->write(dir.path() / "no" / "such" / "dir" / "x", in);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
    // /dev/full opens normally and fails on writing, with the disk-full error. A writer that
    // buffers may learn of it only when it flushes, and must still report it then.
    auto full = w->write("/dev/full", in);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error(), "No space left on device");
    // One byte short of width * height * channels. The copy leaves the shared picture whole for
    // the next writer.
    Picture broken = in;
    broken.data.pop_back();
    EXPECT_FALSE(w->write(dir.path() / "broken", broken).ok());
  }
}

TEST(Writers, ReplaceAnExistingLongerFile) {
  test_support::TempDir dir;
  const auto file = dir.path() / "x.bmp";
  // Much longer than the new file: if the writer didn't cut the old one off, the size would stay
  // 100000.
  media_test::write_bytes(file, media_test::Bytes(100000, 0xAB));
  ASSERT_TRUE(media::write_bmp(file, media_test::gradient(4, 4, 3)).ok());
  // 54 bytes of headers and four rows of 4 * 3 = 12 bytes, which need no padding: 102.
  EXPECT_EQ(std::filesystem::file_size(file), 54u + 4 * 12);
}

TEST(Conversions, SpreadGreyDropOrFillAlphaAndKeepTheHighByte) {
  Picture grey_alpha16{1, 1, 2, 16, {}};
  // 16-bit samples lie in the machine's own byte order, so they are copied as they are in memory;
  // the conversion must keep 0x12 of 0x1234 on any machine.
  const std::uint16_t ga[] = {0x1234, 0xABCD};
  grey_alpha16.data.assign(reinterpret_cast<const std::uint8_t*>(ga), reinterpret_cast<const std::uint8_t*>(ga) + 4);
  const Picture rgb8{1, 1, 3, 8, {10, 20, 30}};
  const Picture grey8{1, 1, 1, 8, {77}};

  EXPECT_EQ(media::to_rgb8(grey_alpha16).data, (media_test::Bytes{0x12, 0x12, 0x12}));
  EXPECT_EQ(media::to_rgba8(grey_alpha16).data, (media_test::Bytes{0x12, 0x12, 0x12, 0xAB}));
  EXPECT_EQ(media::to_rgba8(rgb8).data, (media_test::Bytes{10, 20, 30, 255}));
  EXPECT_EQ(media::to_rgb8(grey8).data, (media_test::Bytes{77, 77, 77}));
  // Adding an alpha channel and dropping it again must not touch the colours.
  EXPECT_EQ(media::to_rgb8(media::to_rgba8(rgb8)).data, rgb8.data);
  const Picture c = media::to_rgba8(grey8);
  EXPECT_EQ(c.channels, 4);
  EXPECT_EQ(c.depth, 8);
  // 4 x 4 pixels of two channels need 32 bytes and only 3 are there; the conversion answers with
  // an empty picture.
  const Picture short_data{4, 4, 2, 8, {1, 2, 3}};
  EXPECT_EQ(media::to_rgb8(short_data).width, 0u);  // refused by every writer, never read past the end
}

}  // namespace
