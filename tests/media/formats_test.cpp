// Layouts the ffmpeg program does not write: bitmap headers, bit fields and run-length rows,
// icons with AND masks, GIF transparency, offsets and interlacing.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include "media/image.h"
#include "media_support.h"
#include "test_support/ico_fixture.h"
#include "test_support/temp_dir.h"

namespace {

using media::ImageFormat;
using media_test::Bytes;
using test_support::put16;
using test_support::put32;

// The decoder takes a path, so the bytes pass through a real file. Its name has no extension: the
// format comes from the argument alone.
base::Result<media::Picture> decode_bytes(const Bytes& b, ImageFormat format) {
  test_support::TempDir dir;
  const auto file = dir.path() / "in";
  media_test::write_bytes(file, b);
  return media::decode_image_file(file, format);
}

// A BMP file: `header` 12 (core), 40, 56 or 124 bytes; `rows` as stored (already padded).
struct BmpSpec {
  std::uint32_t header = 40;
  // A negative height is written as its two's complement and means that the rows are stored
  // top-down.
  std::int32_t width = 2, height = 2;
  int bpp = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> masks;  // after a 40-byte header, or inside a larger one
  Bytes palette;                     // 3 or 4 bytes an entry, as stored
  Bytes rows;
};

// The header part is built first, because the file header in front of it needs its length. For a 2
// x 2 picture of 24 bits without palette the pixels start at 14 + 40 = 54 and the file is 54 + 16
// = 70 bytes long.
Bytes bmp_file(const BmpSpec& s) {
  Bytes dib;
  put32(dib, s.header);
  // The core header has 16-bit sizes and no compression field, so `compression` and `masks` have
  // no effect here.
  if (s.header == 12) {
    put16(dib, static_cast<std::uint32_t>(s.width));
    put16(dib, static_cast<std::uint32_t>(s.height));
    put16(dib, 1);
    put16(dib, static_cast<std::uint32_t>(s.bpp));
  } else {
    put32(dib, static_cast<std::uint32_t>(s.width));
    put32(dib, static_cast<std::uint32_t>(s.height));
    put16(dib, 1);
    put16(dib, static_cast<std::uint32_t>(s.bpp));
    put32(dib, s.compression);
    // Image size, two resolutions, colours used and colours important. With zero colours used the
    // file does not say how short its palette is; only the pixel offset shows where the entries
    // end.
    for (int i = 0; i < 5; ++i) put32(dib, 0);
    if (s.header > 40) {
      // A 124-byte header has (124 - 40) / 4 = 21 more words. The masks come first and the rest is
      // zero, so an absent fourth mask means no alpha.
      for (std::size_t i = 0; i < (s.header - 40) / 4; ++i) put32(dib, i < s.masks.size() ? s.masks[i] : 0);
    } else {
      // Here the masks follow the header and count towards the pixel offset: three of them move it
      // from 54 to 66.
      for (auto m : s.masks) put32(dib, m);
    }
  }
  dib.insert(dib.end(), s.palette.begin(), s.palette.end());
  Bytes b{'B', 'M'};
  put32(b, static_cast<std::uint32_t>(14 + dib.size() + s.rows.size()));
  put32(b, 0);
  put32(b, static_cast<std::uint32_t>(14 + dib.size()));
  b.insert(b.end(), dib.begin(), dib.end());
  b.insert(b.end(), s.rows.begin(), s.rows.end());
  return b;
}

struct BmpCase {
  const char* name;
  BmpSpec spec;
  // 4 only where an alpha mask exists and some alpha is not zero; in the other cases a fourth byte
  // must not turn into a channel.
  int channels;
  Bytes pixels;  // top row first
};

// Palette entries are blue, green, red. In the 8-bit run-length case `3, 1` is three pixels of
// index 1 for the bottom row, `0, 0` ends the line, `0, 3, 0, 1, 2, 0` is three literal indices
// and a pad byte, and `0, 1` ends the bitmap. In the 4-bit case `4, 0x12` gives indices 1 2 1 2,
// `0, 2, 1, 0` moves one pixel right, and `0, 3, 0x21, 0x20` gives 2 1 2. The skipped pixel is
// black although palette entry 0 is (10, 20, 30).
const BmpCase kBmpCases[] = {
    {"24-bit bottom-up, padded rows",
     {40, 2, 2, 24, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
     3,
     {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
    {"24-bit top-down",
     {40, 2, -2, 24, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
     3,
     {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
    {"core header, 1-bit palette of 3-byte entries",
     {12, 3, 1, 1, 0, {}, {0, 0, 255, 0, 255, 0}, {0xA0, 0, 0, 0}},
     3,
     {0, 255, 0, 255, 0, 0, 0, 255, 0}},
    {"4-bit palette",
     {40, 3, 1, 4, 0, {}, {0, 0, 0, 0, 10, 20, 30, 0, 40, 50, 60, 0}, {0x12, 0x00, 0, 0}},
     3,
     {30, 20, 10, 60, 50, 40, 0, 0, 0}},
    {"8-bit palette, out-of-range index is black",
     {40, 2, 1, 8, 0, {}, {1, 2, 3, 0}, {0, 9, 0, 0}},
     3,
     {3, 2, 1, 0, 0, 0}},
    {"16-bit 5-6-5 bit fields",
     {40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {0x00, 0xF8, 0xE0, 0x07}},
     3,
     {255, 0, 0, 0, 255, 0}},
    {"32-bit bit fields with alpha in a 124-byte header",
     {124, 1, 1, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, {30, 20, 10, 128}},
     4,
     {10, 20, 30, 128}},
    {"8-bit run-length: runs, end of line, a padded literal run, end of bitmap",
     {40, 3, 2, 8, 1, {}, {30, 20, 10, 0, 0, 0, 255, 0, 0, 255, 0, 0}, {3, 1, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1}},
     3,
     {10, 20, 30, 255, 0, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}},
    {"4-bit run-length with a jump: skipped pixels are black",
     {40, 4, 2, 4, 2, {}, {30, 20, 10, 0, 0, 0, 255, 0, 0, 255, 0, 0}, {4, 0x12, 0, 0, 0, 2, 1, 0, 0, 3, 0x21, 0x20, 0, 1}},
     3,
     {0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0}},
    {"32-bit plain with every fourth byte zero is opaque",
     {40, 2, 1, 32, 0, {}, {}, {30, 20, 10, 0, 3, 2, 1, 0}},
     3,
     {10, 20, 30, 1, 2, 3}},
    {"32-bit plain ignores its fourth byte, whatever it holds",
     {40, 2, 1, 32, 0, {}, {}, {30, 20, 10, 128, 3, 2, 1, 7}},
     3,
     {10, 20, 30, 1, 2, 3}},
    {"32-bit plain in a V5 header without an alpha mask ignores its fourth byte",
     {124, 2, 1, 32, 0, {0, 0, 0, 0}, {}, {30, 20, 10, 128, 3, 2, 1, 255}},
     3,
     {10, 20, 30, 1, 2, 3}},
    {"32-bit alpha mask with every alpha zero is opaque",
     {56, 1, 1, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, {30, 20, 10, 0}},
     3,
     {10, 20, 30}},
};

TEST(Bmp, DecodesHeadersPalettesAndBitFields) {
  for (const auto& c : kBmpCases) {
    SCOPED_TRACE(c.name);
    auto p = decode_bytes(bmp_file(c.spec), ImageFormat::kBmp);
    ASSERT_TRUE(p.ok()) << p.error();
    // The height is not compared directly, since it is negative in the top-down case. The exact
    // comparison of `data` covers both the number of rows and their order.
    EXPECT_EQ(p->width, static_cast<std::uint32_t>(c.spec.width));
    EXPECT_EQ(p->channels, c.channels);
    EXPECT_EQ(p->data, c.pixels);
  }
}

TEST(Bmp, RefusesWhatItCannotReadWithAClearError) {
  // Each entry is broken in one way. `huge` also has no pixel data at all, so the size has to be
  // refused before the data is looked at; `truncated rows` needs 4 * 12 = 48 bytes and has 20.
  struct Case {
    const char* name;
    BmpSpec spec;
    const char* error;
  } cases[] = {
      {"run-length top-down", {40, 2, -2, 8, 1, {}, {0, 0, 0, 0}, {0, 1}}, "must be stored bottom-up"},
      {"run-length cut short", {40, 2, 2, 8, 1, {}, {0, 0, 0, 0}, {2, 0, 0, 0}}, "BMP: the pixel data is truncated"},
      {"run-length of 16 bits", {40, 2, 2, 16, 1, {}, {}, {0, 1}}, "needs 4 or 8 bits"},
      {"huge", {40, 100000, 100000, 24, 0, {}, {}, {}}, "too large"},
      {"truncated rows", {40, 4, 4, 24, 0, {}, {}, Bytes(20, 0)}, "BMP: the pixel data is truncated"},
      {"bit count", {40, 2, 2, 7, 0, {}, {}, Bytes(16, 0)}, "BMP: unsupported bit count 7"},
      {"zero width", {40, 0, 2, 24, 0, {}, {}, {}}, "BMP: invalid size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = decode_bytes(bmp_file(c.spec), ImageFormat::kBmp);
    ASSERT_FALSE(p.ok());
    // The expected text may stand anywhere in the message, so some entries give only its telling
    // part.
    EXPECT_NE(p.error().find(c.error), std::string::npos) << p.error();
  }
}

TEST(Ico, TakesTheLargestImageWithItsMask) {
  using test_support::dib_image;
  using test_support::ico_file;
  // 2 x 1, 24-bit: left pixel blue, right pixel red; the AND mask hides the right one.
  const auto small24 = dib_image(2, 1, 24, {255, 0, 0, 0, 0, 255}, {0, 1});
  // 3 x 2, 32-bit with alpha.
  Bytes bgra;
  // The alphas are 0, 40, 80, 120, 160 and 200: all different, so a misplaced pixel is noticed.
  for (int i = 0; i < 6; ++i) bgra.insert(bgra.end(), {10, 20, 30, static_cast<std::uint8_t>(40 * i)});
  // The mask would hide the whole picture, so any use of it would show in the result.
  const auto big32 = dib_image(3, 2, 32, bgra, {1, 1, 1, 1, 1, 1});
  // 3 x 2, 32-bit with every alpha 0: the AND mask decides.
  const auto big32_no_alpha = dib_image(3, 2, 32, Bytes(24, 0), {0, 1, 0, 1, 0, 1});
  // Colours 1 0 1 0 with mask 0 0 1 1 cover all four pairs of colour bit and mask bit.
  const auto mono = dib_image(4, 1, 1, {1, 0, 1, 0}, {0, 0, 1, 1});

  // The largest image stands second, so taking simply the first entry would fail.
  auto p = decode_bytes(ico_file({small24, big32}), ImageFormat::kIco);
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->width, 3u);
  EXPECT_EQ(p->height, 2u);
  ASSERT_EQ(p->channels, 4);
  EXPECT_EQ(Bytes(p->data.begin(), p->data.begin() + 8), (Bytes{30, 20, 10, 0, 30, 20, 10, 40}));
  // Pixel (2, 1) is number 1 * 3 + 2 = 5, with alpha 5 * 40 = 200.
  EXPECT_EQ(media_test::sample(*p, 2, 1, 3), 200u);  // the mask is ignored when alpha is present

  p = decode_bytes(ico_file({small24}), ImageFormat::kIco);
  ASSERT_TRUE(p.ok()) << p.error();
  // The hidden pixel keeps its red; only its alpha becomes 0.
  EXPECT_EQ(p->data, (Bytes{0, 0, 255, 255, 255, 0, 0, 0}));

  p = decode_bytes(ico_file({big32_no_alpha}), ImageFormat::kIco);
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(media_test::sample(*p, 0, 0, 3), 255u);
  EXPECT_EQ(media_test::sample(*p, 1, 0, 3), 0u);

  p = decode_bytes(ico_file({mono}), ImageFormat::kIco);
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->data, (Bytes{255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0}));
}

TEST(Ico, ReadsAPngEntryAndRefusesBrokenDirectories) {
  test_support::TempDir dir;
  ASSERT_TRUE(media::write_png(dir.path() / "e.png", media_test::gradient(40, 30, 4, 16)).ok());
  const Bytes png = media_test::read_bytes(dir.path() / "e.png");
  auto p = decode_bytes(test_support::ico_file({{40, 30, 32, png}}), ImageFormat::kIco);
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->width, 40u);
  EXPECT_EQ(p->depth, 16);  // a PNG entry decodes as it is stored

  Bytes outside = test_support::ico_file({{40, 30, 32, png}});
  // The directory header takes 6 bytes and the offset field begins 12 bytes into the entry, so 18
  // and 19 are its low bytes and the offset becomes at least 65535.
  outside[18] = 0xFF;  // offset far past the end
  outside[19] = 0xFF;
  // `no images` has a count of 0, and `short directory` promises 3 entries but ends after one byte
  // of the first.
  for (const auto& [name, bytes] : {std::pair{"outside", outside}, {"no images", Bytes{0, 0, 1, 0, 0, 0}},
                                    {"not an icon", Bytes{'B', 'M', 0, 0, 0, 0}}, {"short directory", Bytes{0, 0, 1, 0, 3, 0, 1}}}) {
    SCOPED_TRACE(name);
    auto bad = decode_bytes(bytes, ImageFormat::kIco);
    ASSERT_FALSE(bad.ok());
    // `rfind` with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(bad.error().rfind("ICO: ", 0), 0u) << bad.error();
  }
}

// A GIF of one image `w` x `h` at (`left`, `top`) on a screen of `sw` x `sh`; palette index 0
// black, 1 red, 2 green; index 2 transparent when `transparent`.
Bytes gif_file(int sw, int sh, int left, int top, int w, int h, bool interlace, bool transparent,
               const std::vector<std::vector<GifPixelType>>& rows) {
  Bytes out;
  int error = 0;
  // A lambda without captures converts to the C callback that giflib wants, and `out` reaches it
  // through `UserData`. Returning `n` reports all bytes as written.
  GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* d, int n) {
    auto* o = static_cast<Bytes*>(g->UserData);
    o->insert(o->end(), d, d + n);
    return n;
  }, &error);
  EXPECT_TRUE(gif);
  GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  // Selects GIF89a, which the transparency extension belongs to. It has to come before the screen
  // descriptor, because that call writes the version.
  EGifSetGifVersion(gif, true);
  EXPECT_EQ(EGifPutScreenDesc(gif, sw, sh, 2, 0, map), GIF_OK);
  // A graphics control extension applies to the image that follows it, so it is written before the
  // image descriptor.
  if (transparent) {
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, 2};
    GifByteType ext[4];
    const std::size_t len = EGifGCBToExtension(&gcb, ext);
    EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext), GIF_OK);
  }
  // No local palette is given, so the image uses that of the screen.
  EXPECT_EQ(EGifPutImageDesc(gif, left, top, w, h, interlace, nullptr), GIF_OK);
  std::vector<int> order;
  if (interlace) {
    // giflib only sets the interlace flag; the caller supplies the rows in stored order. For 11
    // rows that is 0 8, then 4, then 2 6 10, then 1 3 5 7 9.
    for (int pass = 0, starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2}; pass < 4; ++pass)
      for (int r = starts[pass]; r < h; r += steps[pass]) order.push_back(r);
  } else {
    for (int r = 0; r < h; ++r) order.push_back(r);
  }
  // `rows` is indexed by the row's place in the picture, whatever the order of writing, and each
  // row must hold at least `w` pixels.
  for (int r : order) EXPECT_EQ(EGifPutLine(gif, const_cast<GifPixelType*>(rows[static_cast<std::size_t>(r)].data()), w), GIF_OK);
  // Closing writes the trailer through the callback, so `out` is complete only after this call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

TEST(Gif, CompositesTheFirstImageOnItsScreenWithTransparency) {
  // A 2 x 2 image at (1, 1) on a 4 x 3 screen; its top-right pixel is transparent.
  auto p = decode_bytes(gif_file(4, 3, 1, 1, 2, 2, false, true, {{1, 2}, {3, 1}}), ImageFormat::kGif);
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->width, 4u);
  EXPECT_EQ(p->height, 3u);
  ASSERT_EQ(p->channels, 4);
  auto px = [&](std::uint32_t x, std::uint32_t y) {
    // Four pixels a row and four bytes a pixel: (2, 1) starts at byte (1 * 4 + 2) * 4 = 24.
    return Bytes(p->data.begin() + (y * 4 + x) * 4, p->data.begin() + (y * 4 + x) * 4 + 4);
  };
  EXPECT_EQ(px(0, 0), (Bytes{0, 0, 0, 0}));  // outside the image: transparent
  EXPECT_EQ(px(1, 1), (Bytes{255, 0, 0, 255}));
  EXPECT_EQ(px(2, 1), (Bytes{0, 0, 0, 0}));  // the transparent index
  EXPECT_EQ(px(1, 2), (Bytes{0, 0, 255, 255}));
  EXPECT_EQ(px(2, 2), (Bytes{255, 0, 0, 255}));
}

TEST(Gif, PutsInterlacedRowsInPlace) {
  std::vector<std::vector<GifPixelType>> rows;
  // Each row holds its number modulo 4 as its colour index, so a row left in stored order is
  // noticed: the second one stored is row 8, with index 0, while row 1 needs index 1.
  for (int r = 0; r < 11; ++r) rows.push_back({static_cast<GifPixelType>(r % 4)});
  auto p = decode_bytes(gif_file(1, 11, 0, 0, 1, 11, true, false, rows), ImageFormat::kGif);
  ASSERT_TRUE(p.ok()) << p.error();
  // Of the four palette colours only index 1 has red, so rows 1, 5 and 9 must give 255 and the
  // others 0.
  static const std::uint8_t kRed[] = {0, 255, 0, 0};
  for (std::uint32_t y = 0; y < 11; ++y) EXPECT_EQ(media_test::sample(*p, 0, y, 0), kRed[y % 4]) << y;
}

}  // namespace
