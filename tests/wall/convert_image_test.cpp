// Pictures converted inside the process: every source format to every target, the icon and
// half-size boxes, alpha, and the error messages.
#include <array>
#include <fstream>
#include <future>

#include "convert_fixture.h"
#include "media/image.h"
#include "test_support/quadrants.h"
#include "wall/convert_image.h"

namespace {

using namespace wall_test;
using base::Json;

// Exercises the in-process picture converter at three levels: the box arithmetic alone, direct
// calls to convert_image, and whole runs through the shell that end in a final event. Sources are
// written into the home folder by FFmpeg or in-process, and the outputs appear beside them under
// names derived from the source. Results are decoded again to compare their size, and the format
// matrix also looks at the first bytes, because a right extension over wrong contents would
// otherwise go unnoticed.
TEST(ConvertImageBox, FitsTheBoxRoundingEachSide) {
  struct Case {
    std::uint32_t w, h, bw, bh, want_w, want_h;
  };
  // One scale serves both sides, then each side is rounded: 10 x 1000 in 256 x 256 scales by
  // 0.256, so 2.56 becomes 3. A side that would round to 0 stays at 1, as for 3000 x 1, and a
  // small picture is enlarged.
  const Case cases[] = {
      {100, 50, 256, 256, 256, 128}, {4000, 3000, 256, 256, 256, 192}, {1, 1, 1, 1, 1, 1},
      {5, 3, 2, 1, 2, 1},            {10, 1000, 256, 256, 3, 256},     {3000, 1, 256, 256, 256, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wall::fit_in_box(c.w, c.h, c.bw, c.bh), std::make_pair(c.want_w, c.want_h)) << c.w << "x" << c.h;
}

class ConvertImages : public ConvertTest {
 protected:
  // A solid RGBA picture written as PNG in-process (no program to start).
  fs::path solid_png(const std::string& name, std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba) {
    media::Picture p;
    p.width = w;
    p.height = h;
    p.channels = 4;
    // Pixels are packed without row padding, four bytes each. Widening w first does the
    // multiplication in size_t rather than in 32 bits.
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i) p.data.insert(p.data.end(), rgba.begin(), rgba.end());
    const fs::path file = home() / name;
    EXPECT_TRUE(media::write_png(file, p).ok());
    return file;
  }

  media::Picture decode(const fs::path& file) {
    // The decoder is picked by the extension without its dot, so the file must have one: substr(1)
    // throws on an empty string.
    auto format = media::image_format_for_extension(file.extension().string().substr(1));
    // ASSERT needs a function returning void, so this helper records the failure and hands back an
    // empty picture instead.
    EXPECT_TRUE(format.has_value()) << file;
    if (!format) return {};
    auto p = media::decode_image_file(file, *format);
    EXPECT_TRUE(p.ok()) << file << ": " << p.error();
    return p.ok() ? *p : media::Picture{};
  }
};

// What a file's first bytes say it is.
std::string signature(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(64, '\0');
  // A file shorter than 64 bytes sets the stream's fail state, but gcount still tells how much
  // arrived, and the resize cuts off the unused zeros.
  in.read(head.data(), 64);
  head.resize(static_cast<std::size_t>(in.gcount()));
  if (head.starts_with("\xFF\xD8\xFF")) return "jpeg";
  if (head.starts_with("\x89PNG\r\n\x1A\n")) return "png";
  // Bytes 4 to 7 hold the RIFF size and are passed over. The length test must come first, because
  // substr(8, 4) throws on a string shorter than 8.
  if (head.size() >= 12 && head.starts_with("RIFF") && head.substr(8, 4) == "WEBP") return "webp";
  if (head.starts_with("BM")) return "bmp";
  // An icon directory of one image whose data (at offset 22) is a PNG.
  if (head.size() > 30 && head.substr(0, 6) == std::string("\0\0\1\0\1\0", 6) && head.substr(22, 4) == "\x89PNG")
    return "ico";
  return "?";
}

TEST_F(ConvertImages, EverySourceFormatToEveryTarget) {
  // The sources, written by FFmpeg in one go.
  const std::vector<std::pair<std::string, std::vector<std::string>>> sources = {
      {"jpg", {}}, {"png", {}}, {"webp", {"-c:v", "libwebp", "-lossless", "1"}}, {"bmp", {}},
      {"gif", {}}, {"tiff", {}}, {"ico", {}},
  };
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc=size=40x30"};
  std::vector<std::string> paths;
  for (const auto& [ext, extra] : sources) {
    paths.push_back((home() / ("from_" + ext + "." + ext)).string());
    // FFmpeg applies output options to the next output alone, so the limit is repeated per file.
    // This testsrc has no duration and would otherwise never end.
    argv.insert(argv.end(), {"-frames:v", "1"});
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(paths.back());
  }
  run_tool(argv);

  struct Target {
    std::string format, kind;
    std::uint32_t width, height;
  };
  // The icon is enlarged to its box, 40 x 30 times 6.4 giving 256 x 192. Half has no fixed kind
  // because its file type follows the source.
  const Target targets[] = {
      {"jpg", "jpeg", 40, 30}, {"png", "png", 40, 30}, {"webp", "webp", 40, 30},
      {"ico", "ico", 256, 192}, {"bmp", "bmp", 40, 30}, {"half", "", 20, 15},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.format);
    const Json final = convert(paths, t.format);
    EXPECT_EQ(final["done"], 7);
    EXPECT_EQ(final["ok"], 7);
    EXPECT_EQ(final["error"], nullptr);
    for (const auto& [ext, _] : sources) {
      const std::string stem = "from_" + ext;
      fs::path out;
      std::string kind = t.kind;
      if (t.format == "half") {
        // JPEG and WebP sources keep their type when halved and the others become PNG, so
        // from_gif.gif gives "from_gif (mitad).png".
        const std::string out_ext = ext == "jpg" ? "jpg" : ext == "webp" ? "webp" : "png";
        kind = out_ext == "jpg" ? "jpeg" : out_ext;
        out = home() / (stem + " (mitad)." + out_ext);
      } else {
        // Converting to the source's own extension finds the name taken by the source itself,
        // hence from_png (2).png.
        out = home() / (stem + (ext == t.format ? " (2)." : ".") + t.format);
      }
      ASSERT_TRUE(fs::exists(out)) << out;
      EXPECT_EQ(signature(out), kind) << out;
      const media::Picture p = decode(out);
      EXPECT_EQ(p.width, t.width) << out;
      EXPECT_EQ(p.height, t.height) << out;
    }
  }
  // Read-backs by the decoders of another program.
  auto ico = std::async(std::launch::async, [&] { return probe(home() / "from_gif.ico"); });
  auto webp = std::async(std::launch::async, [&] { return probe(home() / "from_tiff.webp"); });
  // An icon shows up in ffprobe as a video stream coded as PNG, which agrees with the signature
  // check above.
  EXPECT_EQ(ico.get().streams, std::vector<std::string>{"video:png"});
  EXPECT_EQ(webp.get().width, 40);
}

TEST_F(ConvertImages, IconAndHalfBoxes) {
  struct Case {
    std::uint32_t w, h;
    std::string format;
    std::uint32_t want_w, want_h;
  };
  // Halving an odd side goes down, not up: 41 gives 20 and 5 gives 2, while a side of 1 stays 1.
  const Case cases[] = {
      {100, 50, "ico", 256, 128}, {2000, 1500, "ico", 256, 192}, {256, 256, "ico", 256, 256},
      {1, 1, "half", 1, 1},       {5, 3, "half", 2, 1},          {41, 30, "half", 20, 15},
  };
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    SCOPED_TRACE(size + " " + c.format);
    const fs::path source = solid_png("p" + size + ".png", c.w, c.h, {0, 0, 255, 255});
    auto out = wall::convert_image(source, c.format);
    ASSERT_TRUE(out.ok()) << out.error();
    const media::Picture p = decode(*out);
    EXPECT_EQ(p.width, c.want_w);
    EXPECT_EQ(p.height, c.want_h);
  }
}

TEST_F(ConvertImages, AlphaIsDroppedForJpegAndKeptForWebp) {
  const fs::path source = solid_png("glass.png", 8, 8, {255, 0, 0, 128});
  // Without alpha in the source, the JPEG check below would pass without proving anything.
  ASSERT_TRUE(decode(source).has_alpha());
  auto jpg = wall::convert_image(source, "jpg");
  ASSERT_TRUE(jpg.ok()) << jpg.error();
  EXPECT_FALSE(decode(*jpg).has_alpha());
  auto webp = wall::convert_image(source, "webp");
  ASSERT_TRUE(webp.ok()) << webp.error();
  const media::Picture w = decode(*webp);
  ASSERT_TRUE(w.has_alpha());
  // The conversion fixes the layout at four bytes per pixel, so index 3 is the first pixel's alpha
  // and index 0 its red.
  const media::Picture rgba = media::to_rgba8(w);
  ASSERT_FALSE(rgba.data.empty());
  EXPECT_NEAR(rgba.data[3], 128, 2) << "the half-transparent alpha survives";
  EXPECT_GT(rgba.data[0], 200);
}

TEST_F(ConvertImages, APhotoTakenSidewaysConvertsUpright) {
  // As a phone stores a photo taken upright: turned a quarter anticlockwise, tagged 6.
  const test_support::StoredTurned& stored = test_support::kStoredTurned[5];
  ASSERT_EQ(stored.orientation, 6);
  const fs::path photo = home() / "photo.jpg";
  ASSERT_TRUE(media::write_jpeg(photo, test_support::quadrant_picture(32, 48, stored.stored), 95).ok());
  // The -n switch makes exiftool take 6 as the raw tag value. The pixels stay turned, so just the
  // tag tells the converter to rotate.
  run_tool({"exiftool", "-n", "-q", "-overwrite_original", "-Orientation=6", photo.string()});

  struct Case {
    std::string format, out;
    std::uint32_t width, height;
  };
  const Case cases[] = {{"png", "photo.png", 48, 32}, {"half", "photo (mitad).jpg", 24, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const Json final = convert({photo.string()}, c.format);
    ASSERT_EQ(final["ok"], 1) << final.dump();
    const media::Picture p = decode(home() / c.out);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    // A turn in the wrong direction would give the same width and height, so the position of the
    // quadrants is compared as well.
    EXPECT_EQ(test_support::quadrant_layout(p), test_support::kUprightLayout);
  }
}

TEST_F(ConvertImages, DecodingComesBeforeTheFormatCheck) {
  const fs::path good = solid_png("good.png", 4, 4, {0, 255, 0, 255});
  std::ofstream(home() / "bad.png", std::ios::binary) << "not a picture";
  EXPECT_EQ(wall::convert_image(good, "gif").error(), "Unknown format");
  EXPECT_EQ(wall::convert_image(good, "mp3").error(), "Unknown format");
  // Both the file and the format are bad here. Getting the decode error shows that the picture is
  // read before the format is looked up.
  const auto bad = wall::convert_image(home() / "bad.png", "gif");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().rfind("Couldn't open: ", 0), 0u) << bad.error();
  state::set_ui_lang(state::UiLang::kFrench);
  EXPECT_EQ(wall::convert_image(home() / "bad.png", "png").error().rfind("Impossible d'ouvrir: ", 0), 0u);
  EXPECT_FALSE(fs::exists(home() / "bad (2).png"));

  // Through a run: the failed picture is remembered, the good one converted.
  state::set_ui_lang(state::UiLang::kEnglish);
  const Json final = convert({(home() / "bad.png").string(), good.string()}, "bmp");
  EXPECT_EQ(final["done"], 2);
  EXPECT_EQ(final["ok"], 1);
  // The final event can carry an error from one file and an output from another. A rfind from
  // position 0 that returns 0 is a prefix test.
  EXPECT_EQ(final["error"].get<std::string>().rfind("Couldn't open: ", 0), 0u);
  EXPECT_EQ(final["out"], (home() / "good.bmp").string());
}

}  // namespace
