/*
 * Checks the JPEG writer and decoder from both sides. Files from the writer are taken apart into
 * marker segments, to check the frame header and quantisation tables byte by byte, and are also
 * decoded again, to compare the pixels with the picture that went in. The decoder is then given
 * files the writer does not make: a non-JPEG, one from the ffmpeg program, and grey and CMYK ones
 * that libjpeg writes into memory. JPEG is lossy, so pixel comparisons allow a small difference,
 * while headers, tables and error texts must match exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include <jpeglib.h>

#include "media/image.h"
#include "media_support.h"
#include "test_support/temp_dir.h"

namespace {

using media_test::Bytes;

// The marker segments of a JPEG up to its first scan: marker -> payload (after the length).
std::multimap<int, Bytes> segments(const Bytes& b) {
  // A multimap, because a marker may occur more than once: the quantisation tables can be spread
  // over several segments.
  std::multimap<int, Bytes> out;
  // Skips the two bytes of the start marker, which has no length.
  std::size_t i = 2;
  while (i + 4 <= b.size() && b[i] == 0xFF) {
    const int marker = b[i + 1];
    const std::size_t len = std::size_t{b[i + 2]} << 8 | b[i + 3];
    // The stored length counts its own two bytes, so a length of 67 means 65 bytes of payload,
    // beginning 4 bytes after the marker's 0xFF.
    out.emplace(marker, Bytes(b.begin() + i + 4, b.begin() + i + 2 + len));
    // Compressed data follows the scan header and has no marker and length to step over.
    if (marker == 0xDA) break;
    i += 2 + len;
  }
  return out;
}

// Luminance and chrominance tables of ITU-T T.81 Annex K, and the zigzag order of a DQT.
constexpr int kLuma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                           14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                           18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                           49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int kChroma[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
                             99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                             99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Maps a position in the stored table to the index in the row-by-row tables above: the third
// stored value, k = 2, is element 8, the first of the second row.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                             41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                             30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

TEST(JpegWriter, BaselineAtQuality75WithoutChromaSubsampling) {
  test_support::TempDir dir;
  const auto file = dir.path() / "t.jpg";
  // Neither 37 nor 21 is a multiple of 8, so the header has to give the true size and not that of
  // the padded blocks.
  ASSERT_TRUE(media::write_jpeg(file, media_test::gradient(37, 21, 3), 75).ok());
  const Bytes b = media_test::read_bytes(file);
  ASSERT_GE(b.size(), 4u);
  EXPECT_EQ(b[0], 0xFF);
  EXPECT_EQ(b[1], 0xD8);
  EXPECT_EQ(b[b.size() - 2], 0xFF);
  EXPECT_EQ(b[b.size() - 1], 0xD9);

  const auto seg = segments(b);
  EXPECT_EQ(seg.count(0xC2), 0u) << "progressive";
  EXPECT_EQ(seg.count(0xC1), 0u) << "extended sequential";
  ASSERT_EQ(seg.count(0xC0), 1u) << "no baseline frame header";
  const Bytes& sof = seg.find(0xC0)->second;
  EXPECT_EQ(sof[0], 8);                                 // precision
  EXPECT_EQ(sof[1] << 8 | sof[2], 21);                  // height
  EXPECT_EQ(sof[3] << 8 | sof[4], 37);                  // width
  ASSERT_EQ(sof[5], 3);                                 // components
  // Each component takes three bytes from offset 6: id, sampling factors, table number. 0x11 is 1
  // x 1, and with all three alike no component is stored at a lower resolution.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(sof[6 + c * 3 + 1], 0x11) << "component " << c;

  // The tables of Annex K scaled to 50 %: (v * 50 + 50) / 100.
  std::map<int, Bytes> tables;
  for (auto [it, end] = seg.equal_range(0xDB); it != end; ++it) {
    const Bytes& d = it->second;
    // One segment may hold several tables of 65 bytes each: a byte with the table number in its
    // low four bits, then 64 values.
    for (std::size_t i = 0; i + 65 <= d.size(); i += 65) tables[d[i] & 15] = Bytes(d.begin() + i + 1, d.begin() + i + 65);
  }
  ASSERT_EQ(tables.size(), 2u);
  for (int k = 0; k < 64; ++k) {
    // With luminance 16 the result is (800 + 50) / 100 = 8, and with 11 it is 600 / 100 = 6.
    EXPECT_EQ(tables[0][k], (kLuma[kZigzag[k]] * 50 + 50) / 100) << "luminance " << k;
    EXPECT_EQ(tables[1][k], (kChroma[kZigzag[k]] * 50 + 50) / 100) << "chrominance " << k;
  }
}

TEST(JpegWriter, DecodesBackAsRgbWhateverTheInputLayout) {
  test_support::TempDir dir;
  struct Case {
    // The layouts include alpha, grey and 16-bit samples, none of which the file keeps: all of
    // them must come back as three channels of 8 bits.
    int channels, depth;
  } cases[] = {{3, 8}, {4, 8}, {1, 8}, {2, 16}, {4, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.depth << " bits");
    const auto in = media_test::gradient(64, 48, c.channels, c.depth);
    const auto file = dir.path() / "out.jpg";
    ASSERT_TRUE(media::write_jpeg(file, in, 75).ok());
    auto back = media::decode_image_file(file, media::ImageFormat::kJpeg);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->width, 64u);
    EXPECT_EQ(back->height, 48u);
    EXPECT_EQ(back->channels, 3);
    EXPECT_EQ(back->depth, 8);
    // The input is reduced to 8-bit RGB by `to_rgb8`, so this also checks that the writer treats
    // alpha, grey and depth in the same way.
    EXPECT_LE(media_test::max_difference(*back, media::to_rgb8(in)), 12u);
  }
}

TEST(JpegWriter, ReportsTheSystemErrorAndRefusesBrokenPictures) {
  test_support::TempDir dir;
  auto s = media::write_jpeg(dir.path() / "missing" / "t.jpg", media_test::gradient(4, 4, 3), 75);
  ASSERT_FALSE(s.ok());
  // The directory `missing` is never created, and the message must be the bare system text with
  // nothing added.
  EXPECT_EQ(s.error(), "No such file or directory");

  media::Picture short_data = media_test::gradient(4, 4, 3);
  // A 4 x 4 picture of three channels needs 48 bytes; with 10 the size no longer fits the stated
  // dimensions.
  short_data.data.resize(10);
  EXPECT_FALSE(media::write_jpeg(dir.path() / "t.jpg", short_data, 75).ok());
  EXPECT_FALSE(media::write_jpeg(dir.path() / "t.jpg", media::Picture{}, 75).ok());
}

TEST(JpegWriter, LargePicturesGoThroughTheBufferWhole) {
  test_support::TempDir dir;
  const auto file = dir.path() / "big.jpg";
  const auto in = media_test::gradient(800, 600, 3);
  ASSERT_TRUE(media::write_jpeg(file, in, 75).ok());
  // Makes sure that the file is larger than 8 KiB; the comparison below then covers the whole
  // picture, so a lost or repeated piece of output would show.
  EXPECT_GT(std::filesystem::file_size(file), 8u * 1024);
  auto back = media::decode_image_file(file, media::ImageFormat::kJpeg);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_LE(media_test::max_difference(*back, in), 8u);
}

TEST(JpegDecoder, ReadsFilesOfTheFfmpegProgramAndRefusesOthers) {
  test_support::TempDir dir;
  const auto not_jpeg = dir.path() / "x.jpg";
  // The start of a PNG signature. This part stands before the skip, so it also runs where there is
  // no ffmpeg program.
  media_test::write_bytes(not_jpeg, {0x89, 0x50, 0x4E, 0x47, 0, 0, 0, 0});
  auto bad = media::decode_image_file(not_jpeg, media::ImageFormat::kJpeg);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "Not a JPEG file: starts with 0x89 0x50");

  if (!media_test::have_ffmpeg()) GTEST_SKIP() << "no ffmpeg program";
  const auto file = dir.path() / "f.jpg";
  ASSERT_TRUE(media_test::ffmpeg_image(file, "testsrc=size=64x48"));
  auto p = media::decode_image_file(file, media::ImageFormat::kJpeg);
  ASSERT_TRUE(p.ok()) << p.error();
  EXPECT_EQ(p->width, 64u);
  EXPECT_EQ(p->height, 48u);
  EXPECT_EQ(p->channels, 3);
}

// A JPEG of one colour written by libjpeg itself in `space` (grey, or CMYK with its Adobe
// marker, whose samples are stored inverted).
media_test::Bytes plain_jpeg(J_COLOR_SPACE space, int components, const std::uint8_t* colour) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  // libjpeg reports errors through this structure, even those of `jpeg_create_compress`, so it is
  // set first. The standard handler ends the process on a fatal error.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0 libjpeg allocates the memory itself and leaves it to the caller
  // to free.
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = 8;
  cinfo.image_height = 8;
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  // Derives the colour space of the file from `in_color_space`, which therefore has to be set
  // before this call; the quality comes after, or the defaults would replace it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(8 * static_cast<std::size_t>(components));
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = colour[i % static_cast<std::size_t>(components)];
  while (cinfo.next_scanline < 8) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  // `out` and `size` are final only after this call. Destroying the compressor does not release
  // the buffer, so it is copied and then freed by hand.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  media_test::Bytes b(out, out + size);
  std::free(out);
  return b;
}

TEST(JpegDecoder, KeepsGreyAndTurnsCmykIntoRgb) {
  test_support::TempDir dir;
  const auto file = dir.path() / "x.jpg";
  const std::uint8_t grey[] = {90};
  // Inverted, 255 means no ink, so each colour is its sample times the black sample over 255: red
  // is 255 * 255 / 255 = 255 and green 0. In the next line all three become 255 * 127 / 255 = 127.
  const std::uint8_t red_inverted_cmyk[] = {255, 0, 0, 255};   // no cyan, full magenta and yellow, no black
  const std::uint8_t dark_inverted_cmyk[] = {255, 255, 255, 127};  // half black
  struct Case {
    const char* name;
    media_test::Bytes bytes;
    int channels;
    std::vector<int> pixel;
  } cases[] = {
      {"grey", plain_jpeg(JCS_GRAYSCALE, 1, grey), 1, {90}},
      {"CMYK red", plain_jpeg(JCS_CMYK, 4, red_inverted_cmyk), 3, {255, 0, 0}},
      {"CMYK half black", plain_jpeg(JCS_CMYK, 4, dark_inverted_cmyk), 3, {127, 127, 127}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    media_test::write_bytes(file, c.bytes);
    auto p = media::decode_image_file(file, media::ImageFormat::kJpeg);
    ASSERT_TRUE(p.ok()) << p.error();
    ASSERT_EQ(p->channels, c.channels);
    for (int k = 0; k < c.channels; ++k) EXPECT_NEAR(media_test::sample(*p, 4, 4, k), c.pixel[static_cast<std::size_t>(k)], 3) << k;
  }
}

}  // namespace
