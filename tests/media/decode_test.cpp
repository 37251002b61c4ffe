// Every decoder against files made by the ffmpeg program, compared with ffmpeg's own decoding of
// the same files. Two ffmpeg runs in all: one writes every file, one decodes them all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <tuple>
#include <string>
#include <vector>

#include "media/image.h"
#include "media_support.h"
#include "test_support/temp_dir.h"

namespace {

using media::ImageFormat;

// One row is one file to make and check. `args` goes straight into the ffmpeg command, while
// `channels` and `depth` are what our decoder must report, which may differ from what `args` asks
// for: `pal8` expects 3 channels because the palette is resolved.
struct FfmpegCase {
  const char* ext;
  ImageFormat format;
  bool alpha_source;  // half-transparent test pattern instead of the opaque one
  const char* args;   // output options
  int channels, depth;
  bool lossy;        // compared on average: ffmpeg's decoder rounds and upsamples differently
  // Counted in 8-bit steps, because both pictures are brought to 8-bit RGBA before they are
  // compared. That is why the 16-bit rows allow 1: the two reductions to 8 bits may round apart.
  double tolerance;  // the largest difference of a sample, or the mean one when lossy
};

// A row's position decides its file names, its ffmpeg run and its input number there, and all of
// these are computed from the index, so rows can be added or moved freely.
const FfmpegCase kCases[] = {
    {"png", ImageFormat::kPng, false, "-pix_fmt rgb24", 3, 8, false, 0},
    {"png", ImageFormat::kPng, true, "-pix_fmt rgba", 4, 8, false, 0},
    {"png", ImageFormat::kPng, false, "-pix_fmt rgb48be", 3, 16, false, 1},
    {"png", ImageFormat::kPng, true, "-pix_fmt rgba64be", 4, 16, false, 1},
    {"png", ImageFormat::kPng, false, "-pix_fmt gray", 1, 8, false, 0},
    {"png", ImageFormat::kPng, false, "-pix_fmt gray16be", 1, 16, false, 1},
    {"png", ImageFormat::kPng, true, "-pix_fmt ya8", 2, 8, false, 0},
    {"png", ImageFormat::kPng, false, "-pix_fmt pal8", 3, 8, false, 0},
    {"png", ImageFormat::kPng, false, "-pix_fmt monob", 1, 8, false, 0},
    {"gif", ImageFormat::kGif, false, "", 4, 8, false, 0},
    {"tiff", ImageFormat::kTiff, false, "-pix_fmt rgb24", 3, 8, false, 0},
    {"tiff", ImageFormat::kTiff, false, "-pix_fmt rgb24 -compression_algo lzw", 3, 8, false, 0},
    {"tiff", ImageFormat::kTiff, false, "-pix_fmt rgb24 -compression_algo deflate", 3, 8, false, 0},
    {"tiff", ImageFormat::kTiff, true, "-pix_fmt rgba", 4, 8, false, 0},
    {"tiff", ImageFormat::kTiff, false, "-pix_fmt rgb48le", 3, 16, false, 1},
    {"tiff", ImageFormat::kTiff, true, "-pix_fmt rgba64le", 4, 16, false, 1},
    {"tiff", ImageFormat::kTiff, false, "-pix_fmt gray", 1, 8, false, 0},
    {"tiff", ImageFormat::kTiff, false, "-pix_fmt gray16le", 1, 16, false, 1},
    {"tiff", ImageFormat::kTiff, false, "-pix_fmt pal8", 3, 8, false, 0},
    {"tiff", ImageFormat::kTiff, false, "-pix_fmt monob", 3, 8, false, 0},
    {"tiff", ImageFormat::kTiff, false, "-pix_fmt yuv444p", 3, 8, true, 3},
    {"webp", ImageFormat::kWebp, false, "-c:v libwebp -lossless 1", 3, 8, false, 0},
    {"webp", ImageFormat::kWebp, true, "-c:v libwebp -lossless 1 -pix_fmt bgra", 4, 8, false, 0},
    {"webp", ImageFormat::kWebp, false, "-c:v libwebp -quality 90", 3, 8, true, 10},
    {"bmp", ImageFormat::kBmp, false, "-pix_fmt bgr24", 3, 8, false, 0},
    // The fourth byte of these 32-bit pixels is padding: the picture is opaque.
    {"bmp", ImageFormat::kBmp, false, "-pix_fmt bgra", 3, 8, false, 0},
    {"bmp", ImageFormat::kBmp, false, "-pix_fmt rgb565le", 3, 8, false, 1},
    {"bmp", ImageFormat::kBmp, false, "-pix_fmt rgb555le", 3, 8, false, 1},
    // ffmpeg widens 4-bit fields by a shift (15 -> 240); we scale them to the full range (255).
    {"bmp", ImageFormat::kBmp, false, "-pix_fmt rgb444le", 3, 8, false, 15},
    {"bmp", ImageFormat::kBmp, false, "-pix_fmt pal8", 3, 8, false, 0},
    {"bmp", ImageFormat::kBmp, false, "-pix_fmt rgb4_byte", 3, 8, false, 0},
    {"bmp", ImageFormat::kBmp, false, "-pix_fmt monob", 3, 8, false, 0},
    {"jpg", ImageFormat::kJpeg, false, "-q:v 2", 3, 8, true, 3},
    {"jpg", ImageFormat::kJpeg, false, "-q:v 2 -pix_fmt yuvj444p", 3, 8, true, 3},
    {"ico", ImageFormat::kIco, true, "-c:v png -pix_fmt rgba", 4, 8, false, 0},
    {"ico", ImageFormat::kIco, true, "-c:v bmp -pix_fmt bgra", 4, 8, false, 0},
};

// True only when the shell reports exit status 0. Output is discarded, so a failing command shows
// up as a failed assertion without ffmpeg's message.
bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

TEST(Decoders, AgreeWithTheFfmpegProgramOnItsFiles) {
  if (!media_test::have_ffmpeg()) GTEST_SKIP() << "no ffmpeg program";
  test_support::TempDir dir;
  // The quotes are for the shell. The decoder gets the same path built again without them further
  // down, so both places must form the name alike.
  auto file = [&](std::size_t i, const char* ext) { return "'" + (dir.path() / (std::to_string(i) + "." + ext)).string() + "'"; };

  // A few ffmpeg runs side by side, each writing (then decoding) a share of the cases.
  constexpr std::size_t kRuns = 4;
  std::vector<std::string> make(kRuns), decode(kRuns), raw(kRuns);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const auto& c = kCases[i];
    // Cases are dealt out in turn: case 9 goes to run 9 % 4 = 1, behind cases 1 and 5, and is
    // therefore input 9 / 4 = 2 of that run's decode command.
    const std::size_t r = i % kRuns;
    // An empty command marks a run that has no case yet. Its first case adds the two sources once:
    // input 0 is opaque, input 1 has its alpha scaled to one half.
    if (make[r].empty()) {
      make[r] = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48 -f lavfi -i "
                "testsrc=size=64x48,format=rgba,colorchannelmixer=aa=0.5";
      decode[r] = "ffmpeg -nostdin -v error -y";
    }
    make[r] += c.alpha_source ? " -map 1" : " -map 0";
    // ffmpeg applies output options to the next output file only, so each case repeats its own
    // `-map` and `-frames:v`.
    make[r] += " -frames:v 1 " + std::string(c.args) + " " + file(i, c.ext);
    decode[r] += " -i " + file(i, c.ext);
    // Outputs are collected apart from the inputs, since the command has to list every input
    // before the first output.
    raw[r] += " -map " + std::to_string(i / kRuns) + " -frames:v 1 -f rawvideo -pix_fmt rgba " + file(i, "rgba");
  }
  auto run_all = [](const std::vector<std::string>& cmds) {
    std::vector<std::future<bool>> runs;
    for (const auto& cmd : cmds) runs.push_back(std::async(std::launch::async, run, cmd));
    bool ok = true;
    // `get()` stands left of `&&`, so each run is waited for even after an earlier one failed.
    for (auto& r : runs) ok = r.get() && ok;
    return ok;
  };
  // The decode commands read what these runs write, so the two rounds must not overlap.
  ASSERT_TRUE(run_all(make));
  for (std::size_t r = 0; r < kRuns; ++r) decode[r] += raw[r];
  ASSERT_TRUE(run_all(decode));

  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const auto& c = kCases[i];
    SCOPED_TRACE(testing::Message() << c.ext << " " << c.args);
    auto p = media::decode_image_file(dir.path() / (std::to_string(i) + "." + c.ext), c.format);
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(p->width, 64u);
    EXPECT_EQ(p->height, 48u);
    // Checked on the decoder's own picture, because the conversion to RGBA below wipes out the
    // differences in layout.
    EXPECT_EQ(p->channels, c.channels);
    EXPECT_EQ(p->depth, c.depth);

    const media::Picture want{64, 48, 4, 8, media_test::read_bytes(dir.path() / (std::to_string(i) + ".rgba"))};
    // 64 * 48 * 4 = 12288 bytes. A short or missing reference stops here, before any sample is
    // compared.
    ASSERT_EQ(want.data.size(), 64u * 48 * 4);
    const media::Picture got = media::to_rgba8(*p);
    if (c.lossy) {
      EXPECT_LE(media_test::mean_difference(got, want), c.tolerance);
    } else {
      EXPECT_LE(media_test::max_difference(got, want), c.tolerance);
    }
  }
}

}  // namespace

namespace {

TEST(Decoders, AnAnimationGivesItsFirstFrame) {
  if (!media_test::have_ffmpeg()) GTEST_SKIP() << "no ffmpeg program";
  test_support::TempDir dir;
  const auto p = [&](const char* name) { return "'" + (dir.path() / name).string() + "'"; };
  // One command writes both files, each with two frames, so that the decoder has a second picture
  // to leave out.
  ASSERT_TRUE(run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48:rate=2 -frames:v 2 -c:v libwebp_anim "
                  "-lossless 1 -pix_fmt bgra " + p("a.webp") + " -frames:v 2 " + p("a.gif")));
  // ffmpeg cannot read animated WebP; its frame is the source's first one.
  ASSERT_TRUE(run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48 -i " + p("a.gif") +
                  " -map 0 -frames:v 1 -f rawvideo -pix_fmt rgba " + p("src.rgba") +
                  " -map 1 -frames:v 1 -f rawvideo -pix_fmt rgba " + p("gif.rgba")));
  // Only the first entry spells out `std::tuple`: it fixes the element type, and the braces of the
  // second convert to it.
  for (const auto& [name, format, raw] : {std::tuple{"a.webp", ImageFormat::kWebp, "src.rgba"}, {"a.gif", ImageFormat::kGif, "gif.rgba"}}) {
    SCOPED_TRACE(name);
    auto pic = media::decode_image_file(dir.path() / name, format);
    ASSERT_TRUE(pic.ok()) << pic.error();
    const media::Picture want{64, 48, 4, 8, media_test::read_bytes(dir.path() / raw)};
    ASSERT_EQ(pic->data.size(), want.data.size());
    // Compared without `to_rgba8`, so the decoder itself must deliver 8-bit RGBA for both formats.
    EXPECT_EQ(media_test::max_difference(*pic, want), 0u);
  }
}

}  // namespace
