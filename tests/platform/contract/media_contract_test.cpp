// What the core relies on from the source reader: a file that is missing or no media is refused,
// and a short clip opens with its size and duration and gives a first frame as RGB32 that shows
// the clip's picture the right way up.
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include "platform/contract/contract.h"

namespace contract {
namespace {

class MediaContract : public Contract {};
class ClipContract : public Contract, public ::testing::WithParamInterface<const char*> {};

TEST_F(MediaContract, MissingAndNonMediaFilesAreRefused) {
  const auto dir = t_->scratch();
  std::ofstream(dir / "notes.avi") << "These are notes, not a video; the name says otherwise.\n";
  std::ofstream(dir / "empty.avi");
  for (const char* name : {"absent.avi", "notes.avi", "empty.avi"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(t_->media_frames().open_reader(dir / name));
    EXPECT_FALSE(t_->media_frames().media_duration(dir / name));
  }
}

// One second of a 64x48 picture, red above and blue below, at 5 frames a second (media.cmake).
TEST_P(ClipContract, GivesItsSizeDurationAndAFirstFrame) {
  constexpr std::uint32_t kWidth = 64, kHeight = 48;
  constexpr std::int64_t kSecond = 10'000'000;
  const std::string name = GetParam();
  CONTRACT_SKIP_IF_GAP("media_" + name);
  const auto file = t_->media_file(name);
  auto& frames = t_->media_frames();

  auto duration = frames.media_duration(file);
  ASSERT_TRUE(duration) << duration.error();
  ASSERT_TRUE(*duration);
  EXPECT_NEAR(static_cast<double>(**duration), kSecond, kSecond / 5) << "within a frame of one second";

  auto reader = frames.open_reader(file);
  ASSERT_TRUE(reader) << reader.error();
  auto& r = **reader;
  auto native = r.native_video_type();
  ASSERT_TRUE(native) << native.error();
  ASSERT_TRUE(*native) << "the clip has a video stream";
  EXPECT_EQ((*native)->width, kWidth);
  EXPECT_EQ((*native)->height, kHeight);
  EXPECT_EQ((*native)->shape.rotation, 0u);

  auto set = r.set_rgb32_output();
  ASSERT_TRUE(set) << set.error();
  auto type = r.current_output_type();
  ASSERT_TRUE(type) << type.error();
  EXPECT_EQ(type->width, kWidth);
  EXPECT_EQ(type->height, kHeight);
  EXPECT_EQ(type->shape.pixel_aspect.numerator, type->shape.pixel_aspect.denominator) << "square pixels";
  const std::int64_t stride = type->default_stride ? *type->default_stride : std::int64_t{kWidth} * 4;
  const std::int64_t row = stride < 0 ? -stride : stride;
  SCOPED_TRACE("stride " + (type->default_stride ? std::to_string(*type->default_stride) : std::string("absent")));
  EXPECT_GE(row, std::int64_t{kWidth} * 4);

  platform::ReadSampleResult read;
  for (int i = 0; i < 20; ++i) {
    read = r.read_sample();
    if (read.kind != platform::ReadSampleResult::Kind::kNoSample) break;
  }
  ASSERT_EQ(read.kind, platform::ReadSampleResult::Kind::kSample) << read.error;
  auto buffer = read.sample->contiguous_buffer();
  ASSERT_TRUE(buffer) << buffer.error();
  auto bytes = (*buffer)->lock();
  ASSERT_TRUE(bytes) << bytes.error();
  ASSERT_GE(bytes->size(), static_cast<std::size_t>(row * (kHeight - 1) + kWidth * 4));
  // Blue, green, red, unused; the rows run as the stride's sign says. A JPEG's colours are a
  // little off.
  struct Point {
    std::uint32_t x, y;
    bool red;
  };
  for (const Point p : {Point{0, 0, true}, Point{kWidth - 1, kHeight / 4, true}, Point{kWidth / 2, kHeight - 1, false},
                        Point{0, kHeight * 3 / 4, false}}) {
    const std::int64_t line = stride < 0 ? kHeight - 1 - p.y : p.y;
    const std::uint8_t* px = bytes->data() + row * line + p.x * 4;
    const int want_blue = p.red ? 0 : 255, want_red = p.red ? 255 : 0;
    EXPECT_NEAR(px[0], want_blue, 24) << p.x << "," << p.y;
    EXPECT_NEAR(px[1], 0, 24) << p.x << "," << p.y;
    EXPECT_NEAR(px[2], want_red, 24) << p.x << "," << p.y;
  }
  EXPECT_TRUE((*buffer)->unlock());
}

INSTANTIATE_TEST_SUITE_P(Avi, ClipContract, ::testing::Values("raw.avi", "mjpeg.avi"), [](const auto& clip) {
  const std::string file = clip.param;
  return file.substr(0, file.find('.'));
});

}  // namespace
}  // namespace contract
