// Damaged files end in an error, never in a crash or a picture made up of what was missing.
#include <gtest/gtest.h>

#include <string>

#include "media/image.h"
#include "media_support.h"
#include "test_support/temp_dir.h"

namespace {

using media::ImageFormat;
using media_test::Bytes;

// The intact bytes stay in memory, so each kind of damage starts from the whole file although the
// tests keep overwriting one file on disk.
struct Sample {
  const char* name;
  ImageFormat format;
  Bytes bytes;
};

// A valid file of every format: ours where we write the format, the ffmpeg program's for GIF
// and TIFF.
std::vector<Sample> samples(const std::filesystem::path& dir) {
  media::Picture pic = media_test::gradient(48, 40, 4, 8, 180);
  std::uint32_t noise = 12345;  // so that no format squeezes the file to a few bytes
  // The shift leaves the top four bits of the generator, a value from 0 to 15, so only the low
  // half of each sample changes. The seed is fixed and unsigned arithmetic wraps, so the noise is
  // the same on every run.
  for (auto& v : pic.data) v = static_cast<std::uint8_t>(v ^ ((noise = noise * 1103515245 + 12345) >> 28));
  std::vector<Sample> out;
  // The writer runs as an argument of the call, so its file is already there when the body reads
  // it back.
  auto add = [&](const char* name, ImageFormat f, const base::Status& written) {
    EXPECT_TRUE(written.ok()) << name << ": " << written.error();
    out.push_back({name, f, media_test::read_bytes(dir / name)});
  };
  add("a.jpg", ImageFormat::kJpeg, media::write_jpeg(dir / "a.jpg", pic, 75));
  add("a.png", ImageFormat::kPng, media::write_png(dir / "a.png", pic));
  add("a.webp", ImageFormat::kWebp, media::write_webp_lossless(dir / "a.webp", pic));
  add("a.bmp", ImageFormat::kBmp, media::write_bmp(dir / "a.bmp", pic));
  add("a.ico", ImageFormat::kIco, media::write_ico(dir / "a.ico", pic));
  // Without the program these two formats are left out and the tests run on the other five.
  if (media_test::have_ffmpeg()) {
    // One run writes both files. The frame limit is given twice because ffmpeg applies output
    // options only to the next output named.
    const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=48x40 -frames:v 1 '" + (dir / "a.gif").string() +
                            "' -frames:v 1 -pix_fmt rgb24 '" + (dir / "a.tiff").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    out.push_back({"a.gif", ImageFormat::kGif, media_test::read_bytes(dir / "a.gif")});
    out.push_back({"a.tiff", ImageFormat::kTiff, media_test::read_bytes(dir / "a.tiff")});
  }
  return out;
}

TEST(DamagedFiles, TruncatedEmptyOrForeignInputIsAnError) {
  test_support::TempDir dir;
  // The name has no extension, and the format is passed along with it, so only the content can
  // make the decoder refuse the file.
  const auto file = dir.path() / "damaged";
  const Bytes foreign = {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
  for (const auto& s : samples(dir.path())) {
    SCOPED_TRACE(s.name);
    // Enough for the cuts and the scrambling below: at 101 bytes the scrambled range is 33 to 72,
    // still inside the file.
    ASSERT_GT(s.bytes.size(), 100u);
    media_test::write_bytes(file, s.bytes);
    // Without this, a decoder that refused everything would pass the checks on damaged input.
    ASSERT_TRUE(media::decode_image_file(file, s.format).ok()) << "the intact file must decode";

    const std::pair<const char*, Bytes> damaged[] = {
        {"empty", {}},
        {"header only", Bytes(s.bytes.begin(), s.bytes.begin() + 12)},
        {"half", Bytes(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(s.bytes.size() / 2))},
        {"text", foreign},
    };
    for (const auto& [what, bytes] : damaged) {
      SCOPED_TRACE(what);
      media_test::write_bytes(file, bytes);
      auto p = media::decode_image_file(file, s.format);
      // The size is read only when the check fails, which is just when there is a picture to read
      // it from.
      EXPECT_FALSE(p.ok()) << p->width << "x" << p->height;
      if (!p.ok()) {
        EXPECT_FALSE(p.error().empty());
      }
    }

    // Scrambled bytes in the middle may decode to noise or fail, but must not crash.
    Bytes scrambled = s.bytes;
    // XOR with a value other than zero changes each of the 40 bytes for certain, whatever it held.
    for (std::size_t i = scrambled.size() / 3; i < scrambled.size() / 3 + 40; ++i) scrambled[i] ^= 0x5A;
    media_test::write_bytes(file, scrambled);
    (void)media::decode_image_file(file, s.format);
  }
}

TEST(DamagedFiles, MissingFilesAndFoldersAreSystemErrors) {
  test_support::TempDir dir;
  auto missing = media::decode_image_file(dir.path() / "none.png", ImageFormat::kPng);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");
  // On Linux a folder can be opened for reading and it is the read that fails, so checking only
  // the opening would miss this error.
  auto folder = media::decode_image_file(dir.path(), ImageFormat::kPng);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "Is a directory");
}

// The CRC-32 that PNG uses, worked out bit by bit from the low end, needed to sign a forged
// header.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

TEST(DamagedFiles, ForgedHugeSizesAreRefusedBeforeAllocating) {
  test_support::TempDir dir;
  const auto file = dir.path() / "x";

  // A PNG whose header claims 20000 x 20000 pixels, with a valid checksum.
  ASSERT_TRUE(media::write_png(file, media_test::gradient(8, 8, 3)).ok());
  Bytes png = media_test::read_bytes(file);
  // The width starts at byte 16, after the 8-byte signature and the chunk's length and type, and
  // the height at 20. Both are stored high byte first: 0x4E20 is 20000.
  for (int at : {16, 20}) png[at] = 0, png[at + 1] = 0, png[at + 2] = 0x4E, png[at + 3] = 0x20;
  // The checksum covers the 4 bytes of the type and 13 of data, so it starts at 12 and is stored
  // at 12 + 17 = 29, high byte first. With the old one, the file could be refused for its checksum
  // and the size never be tested.
  const std::uint32_t crc = crc32(png.data() + 12, 17);
  for (int k = 0; k < 4; ++k) png[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
  media_test::write_bytes(file, png);
  auto p = media::decode_image_file(file, ImageFormat::kPng);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error(), "Invalid IHDR data");  // libpng refuses it at our side limit

  // A GIF whose logical screen is 60000 x 60000 pixels.
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x60, 0xEA, 0x60, 0xEA, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, ',', 0, 0, 0, 0, 1, 0,
                     1, 0, 0, 2, 2, 0x44, 0x01, 0, ';'};
  media_test::write_bytes(file, gif);
  p = media::decode_image_file(file, ImageFormat::kGif);
  ASSERT_FALSE(p.ok());
  EXPECT_NE(p.error().find("too large"), std::string::npos) << p.error();
}

}  // namespace
