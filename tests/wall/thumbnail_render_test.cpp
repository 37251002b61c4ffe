/*
 * Checks how a thumbnail is made from a video, first with a scripted reader and then with real
 * encodings. In the first half a test fills a Script, hands it to FakeFrames and calls
 * wall::video_frame; reader, sample and buffer all refer to that one Script, which supplies their
 * answers and records the calls, so it must outlive them. In the second half the fixture encodes
 * videos once per suite and gives each test a fresh sim, and wall::thumbnail_picture and
 * wall::render_thumbnail run against it. There the results are judged by pixels, by the written
 * JPEG and by the sim's journal.
 */
#include "wall/thumbnail_render.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include "base/file.h"
#include "platform/sim/control.h"
#include "platform/sim/sim_platform.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using base::Json;
using Kind = platform::ReadSampleResult::Kind;
using Pixels = std::vector<std::uint8_t>;

// ---- a scripted frame reader

struct Script {
  // The flags each make one step fail, so a test can break a single link of the open, type, seek,
  // read and lock chain and leave the rest working.
  bool open_fails = false;
  std::optional<platform::VideoOutputType> type;  // none: GetCurrentMediaType fails
  Pixels bytes;                                    // the one sample's buffer
  bool lock_fails = false;
  bool seek_fails = false;
  std::vector<Kind> reads;  // then no samples for ever
  // what the reader was asked
  int read_calls = 0;
  // Every position asked for, in order, including a seek that is then refused; comparing the whole
  // list also proves that there was just one.
  std::vector<std::int64_t> seeks;
  // Set by FakeBuffer::unlock and never cleared, so a test can tell that a locked buffer was given
  // back, even when its bytes were of no use.
  bool unlocked = false;
};

// Lends the script's bytes without copying them. The span from lock() points into Script::bytes,
// so that vector must not be resized while the span is in use. A failed lock leaves `unlocked` as
// it was.
class FakeBuffer final : public platform::MediaBuffer {
 public:
  explicit FakeBuffer(Script& s) : s_(s) {}
  base::Result<std::span<const std::uint8_t>> lock() override {
    if (s_.lock_fails) return base::err("lock failed");
    return std::span<const std::uint8_t>(s_.bytes);
  }
  base::Status unlock() override {
    s_.unlocked = true;
    return {};
  }

 private:
  Script& s_;
};

// Holds no pixels of its own: each call makes a new buffer object over the same script bytes.
class FakeSample final : public platform::MediaSample {
 public:
  explicit FakeSample(Script& s) : s_(s) {}
  base::Result<std::unique_ptr<platform::MediaBuffer>> contiguous_buffer() override {
    return std::unique_ptr<platform::MediaBuffer>(std::make_unique<FakeBuffer>(s_));
  }

 private:
  Script& s_;
};

class FakeReader final : public platform::VideoFrameReader {
 public:
  explicit FakeReader(Script& s) : s_(s) {}
  base::Result<std::optional<platform::NativeVideoType>> native_video_type() override { return base::err("not asked"); }
  base::Status set_rgb32_output() override { return {}; }
  base::Result<platform::VideoOutputType> current_output_type() override {
    if (!s_.type) return base::err("no type");
    return *s_.type;
  }
  // The position is noted before the failure is given, so the attempt shows in the script either
  // way.
  base::Status set_position(std::int64_t p) override {
    s_.seeks.push_back(p);
    if (s_.seek_fails) return base::err("no seeking");
    return {};
  }
  // Plays `reads` one entry per call, then answers kNoSample without end. The count goes up on
  // every call, also past the end of the script, which is how the tests see where the search
  // stopped. Only kSample carries a sample; for the other kinds the pointer stays null.
  platform::ReadSampleResult read_sample() override {
    const std::size_t i = static_cast<std::size_t>(s_.read_calls++);
    platform::ReadSampleResult r;
    r.kind = i < s_.reads.size() ? s_.reads[i] : Kind::kNoSample;
    if (r.kind == Kind::kSample) r.sample = std::make_unique<FakeSample>(s_);
    return r;
  }

 private:
  Script& s_;
};

class FakeFrames final : public platform::MediaFrames {
 public:
  explicit FakeFrames(Script& s) : s_(s) {}
  base::Result<std::unique_ptr<platform::VideoFrameReader>> open_reader(const fs::path&) override {
    if (s_.open_fails) return base::err("cannot open");
    return std::unique_ptr<platform::VideoFrameReader>(std::make_unique<FakeReader>(s_));
  }
  base::Result<std::optional<std::int64_t>> media_duration(const fs::path&) override { return base::err("not asked"); }

 private:
  Script& s_;
};

// A 2 x 2 frame laid out with `stride`: top row red then green, bottom row blue then white, in
// BGRx with a fourth byte that must be ignored. Padding bytes are 7.
Script two_by_two(std::optional<std::int32_t> stride, std::int32_t layout_stride) {
  // In blue, green, red order, {0, 0, 255, 1} is red. The fourth byte is 1 and not 255, so copying
  // it into the alpha channel would show up in the comparison.
  const Pixels top = {0, 0, 255, 1, 0, 255, 0, 1}, bottom = {255, 0, 0, 1, 255, 255, 255, 1};
  // The size of the stride is the distance between rows; its sign only says which row is stored
  // first. With -12 the buffer has 24 bytes: the bottom row at 0 to 7, padding at 8 to 11, the top
  // row at 12 to 19 and padding again.
  const std::size_t step = static_cast<std::size_t>(std::abs(layout_stride));
  Pixels bytes(step * 2, 7);
  const bool bottom_up = layout_stride < 0;
  std::copy(top.begin(), top.end(), bytes.begin() + (bottom_up ? step : 0));
  std::copy(bottom.begin(), bottom.end(), bytes.begin() + (bottom_up ? 0 : step));
  Script s;
  // The reported stride is separate from the layout used above, so that a type with no stride can
  // go with rows that are really 8 bytes apart.
  s.type = platform::VideoOutputType{2, 2, stride};
  s.bytes = std::move(bytes);
  s.reads = {Kind::kSample};
  return s;
}

TEST(VideoFrame, RowsComeOutUprightWhateverTheStride) {
  // The same picture for every case, now in RGBA with the alpha set to 255: red, green, then blue,
  // white.
  const Pixels upright = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  struct Case {
    const char* name;
    std::optional<std::int32_t> stride;
    std::int32_t layout;
  };
  const Case cases[] = {{"top-down", 8, 8}, {"padded rows", 12, 12}, {"bottom-up", -8, -8}, {"padded bottom-up", -12, -12},
                        {"no stride given: width * 4", std::nullopt, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script s = two_by_two(c.stride, c.layout);
    FakeFrames frames(s);
    auto frame = wall::video_frame(frames, "clip.mp4");
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width, 2u);
    EXPECT_EQ(frame->height, 2u);
    EXPECT_EQ(frame->channels, 4);
    EXPECT_EQ(frame->data, upright);
    EXPECT_TRUE(s.unlocked);
    EXPECT_EQ(s.seeks, std::vector<std::int64_t>{15'000'000}) << "1.5 s in 100-ns units";
  }
}

TEST(VideoFrame, TheFrameIsTurnedAndStretchedAsItIsSeen) {
  // The upright 2 x 2 frame is red, green over blue, white (RGBA).
  const std::uint8_t R[] = {255, 0, 0, 255}, G[] = {0, 255, 0, 255}, B[] = {0, 0, 255, 255}, W[] = {255, 255, 255, 255};
  const auto pixels = [](std::initializer_list<const std::uint8_t*> list) {
    Pixels out;
    for (const auto* p : list) out.insert(out.end(), p, p + 4);
    return out;
  };
  // The rotation is clockwise. At 90 the left column, read from the bottom up, becomes the top
  // row: blue, red over white, green. 270 is the opposite turn and gives green, white over red,
  // blue.
  struct Case {
    std::uint32_t rotation;
    Pixels seen;
  } cases[] = {
      {90, pixels({B, R, W, G})}, {180, pixels({W, B, G, R})}, {270, pixels({G, W, R, B})}, {0, pixels({R, G, B, W})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    Script s = two_by_two(8, 8);
    s.type->shape.rotation = c.rotation;
    FakeFrames frames(s);
    auto frame = wall::video_frame(frames, "clip.mp4");
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->data, c.seen);
  }

  // A pixel aspect of 3 to 1 stretches the width, 2 * 3 = 6, and leaves the height alone.
  Script s = two_by_two(8, 8);
  s.type->shape.pixel_aspect = {3, 1};
  FakeFrames frames(s);
  auto frame = wall::video_frame(frames, "clip.mp4");
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->width, 6u) << "pixels three times as wide as high";
  EXPECT_EQ(frame->height, 2u);
}

// 1284 is over the 640 limit, so this frame must be scaled: 5 * 640 / 1284 is about 2.5, which
// gives 2 rows. The result must equal media::resize on the upright picture byte for byte, so a
// change that scales straight from the reader's buffer has to keep the same filter, channel order
// and row order.
TEST(VideoFrame, AWideFrameIsScaledAsItsUprightPictureWhateverTheStride) {
  // 1284 x 5 pixels of every colour, with a fourth byte that must not matter.
  const std::uint32_t w = 1284, h = 5;
  media::Picture upright{w, h, 4, 8, Pixels(std::size_t{w} * h * 4)};
  // 37 is odd, so i * 37 runs through all 256 values before it repeats, and the slow i / 4093 term
  // shifts that pattern along the picture. Alpha is held at 255, as a converted frame has it.
  for (std::size_t i = 0; i < upright.data.size(); ++i) upright.data[i] = i % 4 == 3 ? 255 : (i * 37 + i / 4093) % 256;
  const media::Picture expected = media::resize(upright, 640, 2, media::Filter::kTriangle);
  // Tight rows of 5136 bytes and padded ones of 5184, each stored from the top and from the
  // bottom.
  for (const std::int32_t layout : {static_cast<std::int32_t>(w * 4), static_cast<std::int32_t>(w * 4 + 48),
                                    -static_cast<std::int32_t>(w * 4), -static_cast<std::int32_t>(w * 4 + 48)}) {
    SCOPED_TRACE(layout);
    const std::size_t step = static_cast<std::size_t>(std::abs(layout));
    Script s;
    s.type = platform::VideoOutputType{w, h, layout};
    // Padding is 7, so a reader that steps by width * 4 instead of the stride picks up wrong
    // pixels.
    s.bytes.assign(step * h, 7);
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint8_t* px = &upright.data[(std::size_t{y} * w + x) * 4];
        // With a negative layout, picture row 0 goes to stored row 4 and row 4 to stored row 0.
        std::uint8_t* out = &s.bytes[(layout < 0 ? h - 1 - y : y) * step + x * 4];
        out[0] = px[2];
        out[1] = px[1];
        out[2] = px[0];
        // Varies along the row, so a fourth byte that leaked into the scaling would change the
        // output.
        out[3] = static_cast<std::uint8_t>(x);
      }
    s.reads = {Kind::kSample};
    FakeFrames frames(s);
    auto frame = wall::video_frame(frames, "clip.mp4");
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width, 640u);
    EXPECT_EQ(frame->height, 2u);
    EXPECT_EQ(frame->data, expected.data);
  }
}

// Two rows of 8 bytes need 16 and the buffer has 15. The first row is complete but is not used:
// all 16 output bytes are zero, alpha included. It still counts as a frame, and the buffer must
// still be unlocked.
TEST(VideoFrame, ABufferShorterThanTheFrameGivesBlack) {
  Script s = two_by_two(8, 8);
  s.bytes.resize(8 + 7);  // one byte short of the second row
  FakeFrames frames(s);
  auto frame = wall::video_frame(frames, "clip.mp4");
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->data, Pixels(16, 0));
  EXPECT_TRUE(s.unlocked);
}

// The call count matters as much as the result. With 89 empty reads the sample comes on read 90
// and is accepted; with an empty script the search gives up after the same 90. A failure or the
// end of the stream stops it at once, even though the script has a sample waiting behind it.
TEST(VideoFrame, TheFirstSampleIsTakenWithinNinetyReads) {
  struct Case {
    const char* name;
    std::vector<Kind> reads;
    bool frame;
    int calls;
  };
  const std::vector<Kind> gaps(89, Kind::kNoSample);
  std::vector<Kind> late = gaps;
  late.push_back(Kind::kSample);
  const Case cases[] = {
      {"after three reads without a sample", {Kind::kNoSample, Kind::kNoSample, Kind::kNoSample, Kind::kSample}, true, 4},
      {"on the ninetieth read", late, true, 90},
      {"never within ninety reads", {}, false, 90},
      {"a failing read ends the search", {Kind::kNoSample, Kind::kFailed, Kind::kSample}, false, 2},
      {"the end of the stream ends it", {Kind::kEndOfStream, Kind::kSample}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script s = two_by_two(8, 8);
    s.reads = c.reads;
    FakeFrames frames(s);
    EXPECT_EQ(wall::video_frame(frames, "clip.mp4").has_value(), c.frame);
    EXPECT_EQ(s.read_calls, c.calls);
  }
}

// Zero calls shows that opening, the output type and both dimensions are checked before anything
// is read.
TEST(VideoFrame, GivesNoFrameWhenTheReaderCannotGiveOne) {
  struct Case {
    const char* name;
    void (*change)(Script&);
    int calls;
  };
  const Case cases[] = {
      {"cannot open", [](Script& s) { s.open_fails = true; }, 0},
      {"no output type", [](Script& s) { s.type.reset(); }, 0},
      {"zero width", [](Script& s) { s.type->width = 0; }, 0},
      {"zero height", [](Script& s) { s.type->height = 0; }, 0},
      // The first sample is the one used, even when its buffer cannot be read.
      {"the sample cannot be locked",
       [](Script& s) {
         // The second sample could be reached by reading on; the expected single call proves that
         // it is not tried.
         s.lock_fails = true;
         s.reads = {Kind::kSample, Kind::kSample};
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script s = two_by_two(8, 8);
    c.change(s);
    FakeFrames frames(s);
    EXPECT_FALSE(wall::video_frame(frames, "clip.mp4").has_value());
    EXPECT_EQ(s.read_calls, c.calls);
  }

  // Unlike the cases above, a refused seek is not fatal: the frame is then taken from wherever the
  // reader stands.
  Script s = two_by_two(8, 8);
  s.seek_fails = true;
  FakeFrames frames(s);
  EXPECT_TRUE(wall::video_frame(frames, "clip.mp4").has_value()) << "a failed seek is ignored";
}

// ---- real videos through the sim

// Runs the ffmpeg program on generated input; false when it fails.
bool ffmpeg(const std::string& args) {
  // The shell splits `args`, so paths put into it must have no spaces or shell characters.
  const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

struct JpegInfo {
  // Set last in read_jpeg, so it is true only when the whole picture was decoded.
  bool ok = false;
  int width = 0, height = 0, components = 0;
  // Starts true because each component is and-ed into it; one component with a sampling factor
  // other than 1 makes it false for good.
  bool one_by_one = true;
  bool progressive = true;
  Pixels rgb;
};

// `mgr` must stay the first member: libjpeg hands back a pointer to it, and jpeg_error_exit casts
// that to the whole struct to reach `jump`.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg does not allow error_exit to return, and its default one ends the process. Jumping back
// to the setjmp in read_jpeg turns a broken JPEG into a failed test instead.
void jpeg_error_exit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// The locals are static because longjmp leaves ordinary locals changed since setjmp with no
// defined value. They are reset on every call and the result is returned as a copy, but two calls
// must not run at the same time.
JpegInfo read_jpeg(const fs::path& file) {
  static JpegInfo info;
  info = JpegInfo{};
  static std::string data;
  data = base::read_file(file).value_or("");
  static jpeg_decompress_struct cinfo{};
  static JpegError err{};
  // The error manager has to be in place before jpeg_create_decompress, which can already report
  // through it.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_error_exit;
  jpeg_create_decompress(&cinfo);
  if (setjmp(err.jump) == 0) {
    // libjpeg reads from this memory without copying it, so `data` must stay unchanged until
    // decoding ends.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg_read_header(&cinfo, TRUE);
    info.components = cinfo.num_components;
    for (int i = 0; i < cinfo.num_components; ++i)
      info.one_by_one &= cinfo.comp_info[i].h_samp_factor == 1 && cinfo.comp_info[i].v_samp_factor == 1;
    info.progressive = cinfo.progressive_mode;
    // Takes effect only between reading the header and starting to decompress. It makes libjpeg
    // give three bytes per pixel, which the size of `rgb` relies on.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    info.width = static_cast<int>(cinfo.output_width);
    info.height = static_cast<int>(cinfo.output_height);
    info.rgb.resize(static_cast<std::size_t>(info.width) * info.height * 3);
    // jpeg_read_scanlines moves output_scanline on, which ends the loop. Each row is decoded
    // straight into its place in `rgb`, and all rows must be read before jpeg_finish_decompress.
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = info.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * info.width * 3;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    info.ok = true;
  }
  // Reached after a jump as well as after success, so libjpeg's memory is freed on both paths.
  jpeg_destroy_decompress(&cinfo);
  return info;
}

// Shares the encoded videos between tests, as making them is slow, while the sim and the two
// folders are new for each test, so journals and handle counts start afresh.
class ThumbnailRender : public ::testing::Test {
 protected:
  // The videos are made once for the whole suite.
  static void SetUpTestSuite() {
    videos_ = new test_support::TempDir();
    const std::string d = videos_->path().string() + "/";
    const std::string x264 = " -c:v libx264 -preset ultrafast -pix_fmt yuv420p ";
    // The chain stops at the first failure. Order counts in one place: turned.mp4 is a stream copy
    // of stored.mp4, which must exist by then.
    made_ = ffmpeg("-f lavfi -i testsrc2=size=1920x1080:rate=5:duration=2" + x264 + d + "hd.mp4") &&
            ffmpeg("-f lavfi -i testsrc2=size=1080x1920:rate=5:duration=2" + x264 + d + "tall.mp4") &&
            // Red above, blue below.
            ffmpeg("-f lavfi -i color=c=red:size=300x100:rate=5:duration=2,pad=300:200:0:0:blue" + x264 + d + "small.mp4") &&
            ffmpeg("-f lavfi -i testsrc2=size=4000x3:rate=5:duration=2 -c:v ffv1 " + d + "wide.mkv") &&
            // Red in the top left corner of blue as stored, then a display matrix that turns it a
            // quarter counter-clockwise; and pixels twice as wide as high.
            ffmpeg("-f lavfi -i color=c=blue:size=640x360:rate=5:duration=2,drawbox=w=160:h=90:color=red:t=fill" + x264 +
                   d + "stored.mp4") &&
            ffmpeg("-i " + d + "stored.mp4 -c copy -metadata:s:v:0 rotate=90 " + d + "turned.mp4") &&
            ffmpeg("-f lavfi -i testsrc2=size=640x360:rate=5:duration=2,setsar=2" + x264 + d + "wide_pixels.mp4");
  }
  static void TearDownTestSuite() {
    delete videos_;
    videos_ = nullptr;
  }
  void SetUp() override {
    // Checked here so that each test fails with the real reason instead of on a missing video.
    ASSERT_TRUE(made_) << "ffmpeg could not make the test videos";
    auto made = sim::SimPlatform::create({dir.path(), std::nullopt});
    ASSERT_TRUE(made.ok()) << made.error();
    sim = std::move(*made);
    // The number of live handles before the test does anything; a later count equal to it means
    // that none was leaked.
    start = sim->live_gdi_objects();
  }
  static std::string video(const char* name) { return (videos_->path() / name).string(); }
  void control(const char* op, const Json& args) {
    auto r = sim::apply_control(*sim, op, args);
    ASSERT_TRUE(r.ok()) << r.error();
  }
  // The arguments of every journalled call named `op`, in journal order, so the size is the number
  // of calls.
  std::vector<Json> journal(const std::string& op) {
    std::vector<Json> out;
    for (const auto& r : sim->journal())
      if (r.op == op) out.push_back(r.args);
    return out;
  }

  static inline test_support::TempDir* videos_ = nullptr;
  static inline bool made_ = false;
  test_support::TempDir dir;  // the sim's drive
  test_support::TempDir files;
  std::unique_ptr<sim::SimPlatform> sim;
  std::size_t start = 0;
};

// Assumes four channels and does not check x and y. The pointer is good only while the picture
// lives.
const std::uint8_t* pixel(const media::Picture& p, std::uint32_t x, std::uint32_t y) {
  return &p.data[(std::size_t{y} * p.width + x) * 4];
}

TEST_F(ThumbnailRender, AVideoFrameIsAtMost640WideAndNeverZeroHigh) {
  struct Case {
    const char* file;
    std::uint32_t width, height;
  };
  // The height is rounded down: 1920 * 640 / 1080 = 1137.8 gives 1137. For 4000 x 3 it would be
  // 0.48, so it is raised to 1. A video of 300 is not enlarged.
  const Case cases[] = {{"hd.mp4", 640, 360}, {"tall.mp4", 640, 1137}, {"small.mp4", 300, 200}, {"wide.mkv", 640, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto picture = wall::thumbnail_picture(*sim, video(c.file));
    ASSERT_TRUE(picture.ok()) << picture.error();
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    ASSERT_EQ(picture->data.size(), std::size_t{c.width} * c.height * 4);
    EXPECT_EQ(pixel(*picture, c.width / 2, c.height / 2)[3], 255);
  }
  EXPECT_EQ(journal("shell_get_image").size(), 4u) << "the shell was asked first each time";
  EXPECT_EQ(journal("shell_get_image")[0]["flags"], 9);
}

TEST_F(ThumbnailRender, AFrameIsThePictureAsItPlays) {
  auto turned = wall::thumbnail_picture(*sim, video("turned.mp4"));
  ASSERT_TRUE(turned.ok()) << turned.error();
  EXPECT_EQ(turned->width, 360u) << "portrait, as the video plays";
  EXPECT_EQ(turned->height, 640u);
  // Where FFmpeg itself shows the red corner once it has turned the frame: bottom left.
  const std::uint8_t* corner = pixel(*turned, 20, 620);
  // The stored red block is 160 x 90. After the turn it covers x 0 to 89 and y 480 to 639, so (20,
  // 620) is inside it and (340, 20) is far out in the blue.
  const std::uint8_t* across = pixel(*turned, 340, 20);
  // Limits instead of exact values, because H.264 and the conversion to YUV shift the colours a
  // little.
  EXPECT_GT(corner[0], 200);
  EXPECT_LT(corner[2], 60);
  EXPECT_GT(across[2], 200);
  EXPECT_LT(across[0], 60);

  auto wide = wall::thumbnail_picture(*sim, video("wide_pixels.mp4"));
  ASSERT_TRUE(wide.ok()) << wide.error();
  EXPECT_EQ(wide->width, 640u);
  EXPECT_EQ(wide->height, 180u) << "1280 x 360 as it plays";
}

TEST_F(ThumbnailRender, AFrameKeepsItsColoursAndStaysUpright) {
  auto picture = wall::thumbnail_picture(*sim, video("small.mp4"));
  ASSERT_TRUE(picture.ok()) << picture.error();
  // Red meets blue at y = 100, and 300 pixels is too narrow to be scaled, so y = 20 and y = 180
  // are well inside their colours. A flipped frame would swap them.
  const std::uint8_t* top = pixel(*picture, 150, 20);
  const std::uint8_t* bottom = pixel(*picture, 150, 180);
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[2], 60);
  EXPECT_GT(bottom[2], 200);
  EXPECT_LT(bottom[0], 60);
}

TEST_F(ThumbnailRender, TheShellsThumbnailComesFirstAsItIs) {
  control("set_shell_thumbnail", {{"path", video("hd.mp4")}, {"width", 800}, {"height", 700}, {"colour", "#00ff80"}});
  auto picture = wall::thumbnail_picture(*sim, video("hd.mp4"));
  ASSERT_TRUE(picture.ok()) << picture.error();
  EXPECT_EQ(picture->width, 800u) << "not scaled to 640";
  EXPECT_EQ(picture->height, 700u);
  // #00ff80 is 0, 255, 128, so the shell's bitmap also comes out as RGBA with full alpha.
  EXPECT_EQ(Pixels(pixel(*picture, 0, 0), pixel(*picture, 0, 0) + 4), (Pixels{0, 255, 128, 255}));
  EXPECT_EQ(sim->live_gdi_objects(), start) << "the shell's bitmap is released";
  const auto asked = journal("shell_get_image");
  ASSERT_EQ(asked.size(), 1u);
  // The request is for 640 x 640, yet the larger 800 x 700 answer was kept: the size is a wish,
  // not a limit.
  EXPECT_EQ(asked[0]["width"], 640);
  EXPECT_EQ(asked[0]["height"], 640);

  // Any file the shell has a thumbnail of, video or not.
  const fs::path doc = files.path() / "notes.txt";
  ASSERT_TRUE(base::write_file_atomic(doc, "not a video").ok());
  control("set_shell_thumbnail", {{"path", doc.string()}, {"width", 96}, {"height", 128}});
  auto other = wall::thumbnail_picture(*sim, doc.string());
  ASSERT_TRUE(other.ok()) << other.error();
  EXPECT_EQ(other->width, 96u);
}

TEST_F(ThumbnailRender, SinMiniaturaWhenNothingGivesAPicture) {
  const fs::path garbage = files.path() / "broken.mp4";
  ASSERT_TRUE(base::write_file_atomic(garbage, std::string(4096, 'x')).ok());
  const fs::path no_factory = files.path() / "clip.mp4";
  fs::copy_file(video("small.mp4"), no_factory);
  // The copy is a video that plays, and small.mp4 gives a frame in other tests. With no factory
  // the answer is still an error, so this case does not fall back to decoding a frame.
  control("set_shell_thumbnail", {{"path", no_factory.string()}, {"factory", false}});
  for (const fs::path& f : {files.path() / "missing.mp4", garbage, no_factory}) {
    SCOPED_TRACE(f.filename().string());
    auto picture = wall::thumbnail_picture(*sim, f.string());
    ASSERT_FALSE(picture.ok());
    EXPECT_EQ(picture.error(), "sin miniatura");
    const fs::path out = files.path() / "out.jpg";
    // The error is passed on unchanged, and the output must not be created, not even empty.
    EXPECT_EQ(wall::render_thumbnail(*sim, f.string(), out).error(), "sin miniatura");
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(ThumbnailRender, WritesABaselineJpegWithoutChromaSubsamplingAndReplacesTheOldOne) {
  const fs::path out = files.path() / "v1.jpg";
  // An existing file makes the test cover replacement as well as creation.
  ASSERT_TRUE(base::write_file_atomic(out, "old").ok());
  auto s = wall::render_thumbnail(*sim, video("small.mp4"), out);
  ASSERT_TRUE(s.ok()) << s.error();
  const JpegInfo j = read_jpeg(out);
  ASSERT_TRUE(j.ok);
  EXPECT_EQ(j.width, 300);
  EXPECT_EQ(j.height, 200);
  EXPECT_EQ(j.components, 3);
  EXPECT_TRUE(j.one_by_one);
  EXPECT_FALSE(j.progressive);
  // FF C0 is the marker of a baseline frame; a progressive JPEG has FF C2 in its place.
  EXPECT_NE(base::read_file(out)->find("\xFF\xC0"), std::string::npos) << "a baseline frame header";
  EXPECT_GT(j.rgb[(20 * 300 + 150) * 3], 200) << "red on top";
  EXPECT_EQ(std::distance(fs::directory_iterator(files.path()), fs::directory_iterator()), 1) << "no temporary left";

  // A write failure must be told apart from having no picture, so its error text differs. The
  // missing folder is not created on the way.
  const fs::path nowhere = files.path() / "no-such-folder" / "v1.jpg";
  auto failed = wall::render_thumbnail(*sim, video("small.mp4"), nowhere);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error(), "sin miniatura");
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

}  // namespace
