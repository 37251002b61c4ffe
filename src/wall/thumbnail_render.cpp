#include "wall/thumbnail_render.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "base/path_text.h"
#include "wall/shell_pictures.h"
#include "wall/video_facts.h"

namespace wall {
namespace fs = std::filesystem;
namespace {

constexpr int kShellSize = 640;
constexpr std::uint32_t kMaxWidth = 640;
constexpr std::int64_t kSeekTo = 15'000'000;  // 1.5 s in 100-ns units
constexpr int kMaxReads = 90;
constexpr int kThumbnailQuality = 75;
// Larger than any video frame (8K is 33 M pixels); guards the buffer against a bad frame size.
constexpr std::uint64_t kMaxFramePixels = std::uint64_t{1} << 26;

std::optional<media::Picture> shell_picture(platform::Gdi& gdi, platform::ShellImageFactory& factory) {
  auto bitmap = factory.get_image(kShellSize, kShellSize, platform::siigbf::kBiggerSizeOk | platform::siigbf::kThumbnailOnly);
  if (!bitmap) return std::nullopt;
  auto image = bitmap_to_rgba(gdi, *bitmap);
  if (!image) return std::nullopt;
  return media::Picture{image->width, image->height, 4, 8, std::move(image->rgba)};
}

// The size of the thumbnail of a frame: at most kMaxWidth wide, never zero high.
std::pair<std::uint32_t, std::uint32_t> thumbnail_size(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t w = std::min(width, kMaxWidth);
  return {w, static_cast<std::uint32_t>(std::max<std::uint64_t>(1, std::uint64_t{height} * w / width))};
}

// The picture turned clockwise by a quarter (90), half (180) or three quarters (270) turn.
media::Picture turned(media::Picture p, std::uint32_t rotation) {
  if (rotation != 90 && rotation != 180 && rotation != 270) return p;
  const bool sideways = rotation != 180;
  media::Picture out{sideways ? p.height : p.width, sideways ? p.width : p.height, 4, 8,
                     std::vector<std::uint8_t>(p.data.size())};
  for (std::uint32_t y = 0; y < out.height; ++y)
    for (std::uint32_t x = 0; x < out.width; ++x) {
      std::uint32_t sx = 0, sy = 0;
      if (rotation == 90) sx = y, sy = p.height - 1 - x;
      else if (rotation == 180) sx = p.width - 1 - x, sy = p.height - 1 - y;
      else sx = p.width - 1 - y, sy = x;
      std::copy_n(&p.data[(std::size_t{sy} * p.width + sx) * 4], 4, &out.data[(std::size_t{y} * out.width + x) * 4]);
    }
  return out;
}

// The sample's pixels as the frame is seen (upright rows, the pixel aspect and the rotation of
// its type applied), as RGBA of the thumbnail's size; black when its buffer is too short for the
// frame. Scaled straight from the sample's buffer to the stored frame's share of the thumbnail,
// then the small picture's blue and red swapped (every channel is filtered alike, so it is the
// same as swapping first, without a full-size copy of the frame) and turned.
std::optional<media::Picture> sample_picture(platform::MediaSample& sample, const platform::VideoOutputType& type,
                                             std::int64_t stride) {
  auto buffer = sample.contiguous_buffer();
  if (!buffer) return std::nullopt;
  auto bytes = (*buffer)->lock();
  if (!bytes) return std::nullopt;
  const std::uint32_t width = type.width, height = type.height;
  const DisplaySize seen = display_size(width, height, type.shape);
  const auto [tw, th] = thumbnail_size(seen.width, seen.height);
  const bool sideways = type.shape.rotation % 180 == 90;
  const std::uint32_t w = sideways ? th : tw, h = sideways ? tw : th;
  media::Picture p{w, h, 4, 8, {}};
  const std::uint64_t step = static_cast<std::uint64_t>(std::llabs(stride));
  const std::uint64_t row_bytes = std::uint64_t{width} * 4;
  if (bytes->size() >= (height - 1) * step + row_bytes) {
    const std::uint8_t* top = bytes->data() + (stride >= 0 ? 0 : (height - 1) * step);
    const media::PixelRows rows{top, static_cast<std::ptrdiff_t>(stride >= 0 ? step : -step), width, height, 4, 8};
    p = media::resize(rows, w, h, media::Filter::kTriangle);
    for (std::size_t i = 0; i < p.data.size(); i += 4) {
      std::swap(p.data[i], p.data[i + 2]);
      p.data[i + 3] = 255;
    }
  } else {
    p.data.assign(std::size_t{w} * h * 4, 0);
  }
  (void)(*buffer)->unlock();
  return turned(std::move(p), type.shape.rotation);
}

}  // namespace

std::optional<media::Picture> video_frame(platform::MediaFrames& frames, const fs::path& source) {
  auto reader = frames.open_reader(source);
  if (!reader) return std::nullopt;
  platform::VideoFrameReader& r = **reader;
  if (!r.set_rgb32_output()) return std::nullopt;
  auto type = r.current_output_type();
  if (!type || type->width == 0 || type->height == 0) return std::nullopt;
  if (std::uint64_t{type->width} * type->height > kMaxFramePixels) return std::nullopt;
  const std::int64_t stride = type->default_stride ? *type->default_stride : std::int64_t{type->width} * 4;
  (void)r.set_position(kSeekTo);

  for (int i = 0; i < kMaxReads; ++i) {
    auto read = r.read_sample();
    using Kind = platform::ReadSampleResult::Kind;
    if (read.kind == Kind::kNoSample) continue;
    if (read.kind == Kind::kSample && read.sample) return sample_picture(*read.sample, *type, stride);
    break;
  }
  return std::nullopt;
}

base::Status write_thumbnail_jpeg(const media::Picture& rgba, const fs::path& out) {
  // Written beside the old file and renamed over it, so a failure leaves the old one whole.
  static std::atomic<std::uint64_t> counter{std::random_device{}()};
  const fs::path temp = out.parent_path() / base::to_path("." + base::path_text(out.filename()) + "." + std::to_string(counter++) + ".tmp");
  if (auto s = media::write_jpeg(temp, media::to_rgb8(rgba), kThumbnailQuality); !s) {
    std::error_code ec;
    fs::remove(temp, ec);
    return s;
  }
  std::error_code ec;
  fs::rename(temp, out, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return base::err(base::path_text(out) + ": " + ec.message());
  }
  return {};
}

base::Result<media::Picture> thumbnail_picture(platform::Platform& platform, const std::string& source) {
  const fs::path src = base::to_path(source);
  auto item = shell_item_from_path(platform.shell_items(), source);
  if (!item) return base::err(kNoThumbnail);
  auto factory = item->image_factory();
  if (!factory) return base::err(kNoThumbnail);
  auto picture = shell_picture(platform.gdi(), *factory);
  if (!picture) picture = video_frame(platform.media_frames(), src);
  if (!picture) return base::err(kNoThumbnail);
  return std::move(*picture);
}

base::Status render_thumbnail(platform::Platform& platform, const std::string& source, const fs::path& out) {
  QB_TRY(picture, thumbnail_picture(platform, source));
  return write_thumbnail_jpeg(*picture, out);
}

}  // namespace wall
