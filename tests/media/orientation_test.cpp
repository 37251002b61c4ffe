// Pictures stored turned or mirrored, with a tag that says how to show them: the decoders give
// them upright, as the web view shows them. The pictures come from our writers and the ffmpeg
// program, the tags from exiftool (EXIF) and tiffset (TIFF's own orientation).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "media/image.h"
#include "media_support.h"
#include "test_support/quadrants.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using media::ImageFormat;
using test_support::kStoredTurned;
using test_support::kUprightLayout;

// The sides differ, so a quarter turn left undone shows at once as 32 x 48 instead of 48 x 32.
constexpr std::uint32_t kWidth = 48, kHeight = 32;  // of the upright picture

// Draws the quadrants as the file holds them, not as they should be seen. A sideways orientation
// swaps the sides: it is stored as 32 x 48, and the decoder's quarter turn brings it back to 48 x
// 32.
media::Picture stored_picture(const test_support::StoredTurned& s) {
  return test_support::quadrant_picture(s.sideways ? kHeight : kWidth, s.sideways ? kWidth : kHeight, s.stored);
}

// True only when the command ends with status 0. With `command -v` it doubles as the check that a
// program is installed.
bool run_quietly(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// The quotes keep spaces and shell signs in the path literal; the path must hold no single quote
// of its own.
std::string shell_quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(Orientation, ExifTurnsJpegWebpAndPngUpright) {
  if (!run_quietly("command -v exiftool")) GTEST_SKIP() << "no exiftool program";
  struct Kind {
    const char* name;
    const char* ext;
    ImageFormat format;
    const char* exif_option;  // an extra exiftool argument, or ""
  };
  // JPEG stands here twice because EXIF numbers come in either byte order and the reader has to
  // handle both.
  const Kind kinds[] = {
      {"JPEG, big-endian EXIF", "jpg", ImageFormat::kJpeg, ""},
      {"JPEG, little-endian EXIF", "jpg", ImageFormat::kJpeg, "-ExifByteOrder=II"},
      {"WebP", "webp", ImageFormat::kWebp, ""},
      {"PNG", "png", ImageFormat::kPng, ""},
  };
  test_support::TempDir dir;
  // The kind's index is part of the name since two kinds share the extension jpg: orientation 6
  // gives k0o6.jpg and k1o6.jpg, which would otherwise overwrite each other.
  auto file = [&](std::size_t kind, int orientation) {
    return dir.path() / ("k" + std::to_string(kind) + "o" + std::to_string(orientation) + "." + kinds[kind].ext);
  };
  // One exiftool run tags every file, a command of its own for each (-execute between them).
  std::ofstream args(dir.path() / "args");
  for (const auto& s : kStoredTurned) {
    const media::Picture stored = stored_picture(s);
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
      const fs::path f = file(k, s.orientation);
      // JPEG is lossy even at quality 95, so the check further down compares the layout of the
      // quadrants, not exact samples.
      base::Status written = kinds[k].format == ImageFormat::kJpeg   ? media::write_jpeg(f, stored, 95)
                             : kinds[k].format == ImageFormat::kWebp ? media::write_webp_lossless(f, stored)
                                                                     : media::write_png(f, stored);
      ASSERT_TRUE(written.ok()) << written.error();
      // The separator goes before each command but the first: tellp is still 0 only while nothing
      // has been written.
      if (args.tellp() > 0) args << "-execute\n";
      // An argument file holds one argument a line, and options given before -execute don't carry
      // over, so each command repeats them. -n makes exiftool take the orientation as a number
      // instead of a description.
      args << "-n\n-q\n-overwrite_original\n-Orientation=" << s.orientation << "\n";
      if (*kinds[k].exif_option) args << kinds[k].exif_option << "\n";
      args << f.string() << "\n";
    }
  }
  // Closing flushes the stream; exiftool would otherwise read a file cut short.
  args.close();
  ASSERT_TRUE(run_quietly("exiftool -@ " + shell_quoted(dir.path() / "args")));

  for (const auto& s : kStoredTurned) {
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
      SCOPED_TRACE(testing::Message() << kinds[k].name << ", orientation " << s.orientation);
      auto p = media::decode_image_file(file(k, s.orientation), kinds[k].format);
      ASSERT_TRUE(p.ok()) << p.error();
      EXPECT_EQ(p->width, kWidth);
      EXPECT_EQ(p->height, kHeight);
      // The size alone can't tell a half turn or a mirroring from the upright picture, as both
      // keep 48 x 32; the places of the quadrants can.
      EXPECT_EQ(test_support::quadrant_layout(*p), kUprightLayout);
    }
  }
}

TEST(Orientation, TiffTurnsUprightByItsOwnTag) {
  if (!media_test::have_ffmpeg() || !run_quietly("command -v tiffset")) GTEST_SKIP() << "no ffmpeg or tiffset program";
  struct Kind {
    const char* name;
    const char* pix_fmt;  // as ffmpeg writes it
    int depth;
  };
  const Kind kinds[] = {
      {"8-bit RGB, read line by line", "rgb24", 8},
      {"16-bit RGB, read line by line", "rgb48le", 16},
      {"palette, read by libtiff's RGBA reader", "pal8", 8},
  };
  test_support::TempDir dir;
  auto file = [&](std::size_t kind, int orientation) {
    return dir.path() / ("k" + std::to_string(kind) + "o" + std::to_string(orientation) + ".tiff");
  };
  // One ffmpeg run turns the stored pictures into every kind of TIFF; tiffset then tags them.
  std::string convert = "ffmpeg -nostdin -v error -y", outputs, tag = "true";
  // `i` is also the number ffmpeg gives this input, so the inputs must be added in the order of
  // the table. Inputs and outputs are gathered apart because every -i has to come before the first
  // output.
  for (std::size_t i = 0; i < std::size(kStoredTurned); ++i) {
    const auto& s = kStoredTurned[i];
    const fs::path png = dir.path() / ("stored" + std::to_string(s.orientation) + ".png");
    ASSERT_TRUE(media::write_png(png, stored_picture(s)).ok());
    convert += " -i " + shell_quoted(png);
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
      // -map ties the output to its own stored picture; left to itself ffmpeg would choose one
      // input for all the outputs.
      outputs += " -map " + std::to_string(i) + " -pix_fmt " + kinds[k].pix_fmt + " " + shell_quoted(file(k, s.orientation));
      // Tag 274 is TIFF's orientation. The chain starts with `true`, so every step can be added
      // with &&, and the first tiffset that fails fails the whole command.
      tag += " && tiffset -s 274 " + std::to_string(s.orientation) + " " + shell_quoted(file(k, s.orientation));
    }
  }
  ASSERT_TRUE(run_quietly(convert + outputs));
  ASSERT_TRUE(run_quietly(tag));

  for (const auto& s : kStoredTurned) {
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
      SCOPED_TRACE(testing::Message() << kinds[k].name << ", orientation " << s.orientation);
      auto p = media::decode_image_file(file(k, s.orientation), ImageFormat::kTiff);
      ASSERT_TRUE(p.ok()) << p.error();
      EXPECT_EQ(p->width, kWidth);
      EXPECT_EQ(p->height, kHeight);
      // Turning must not narrow the samples: the rgb48le files come back with 16 bits, while
      // palette entries come back as 8-bit colours.
      EXPECT_EQ(p->depth, kinds[k].depth);
      EXPECT_EQ(test_support::quadrant_layout(*p), kUprightLayout);
    }
  }
}

}  // namespace
