#include "platform/sim/frame_memory.h"

#include <sys/mman.h>

namespace sim {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// FFmpeg's widest vectors: every plane starts on such a boundary and may be read this far past
// its end, as in FFmpeg's own pool.
constexpr std::size_t kAlign = 64;
constexpr std::size_t kPlanePadding = 16 + kAlign - 1;

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

void release(void* memory, std::uint8_t*) { delete static_cast<FrameMemory*>(memory); }

}  // namespace

std::unique_ptr<FrameMemory> FrameMemory::map(std::size_t size, std::size_t slack) {
  // One large page more than needed, so that the frame can start on a large-page boundary.
  const std::size_t length = round_up(size + slack, kLargePage) + kLargePage;
  void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  auto* data = reinterpret_cast<std::uint8_t*>(round_up(reinterpret_cast<std::uintptr_t>(base), kLargePage));
  (void)::madvise(data, length - kLargePage, MADV_HUGEPAGE);  // a hint: small pages work too
  return std::unique_ptr<FrameMemory>(new FrameMemory(base, length, data, size));
}

FrameMemory::~FrameMemory() { ::munmap(base_, length_); }

int frame_memory_get_buffer(AVCodecContext* codec, AVFrame* frame, int flags) {
  const auto& av = *static_cast<const AvLibrary*>(codec->opaque);
  const auto format = static_cast<AVPixelFormat>(frame->format);
  const AVPixFmtDescriptor* desc = av.av_pix_fmt_desc_get(format);
  if (codec->codec_type != AVMEDIA_TYPE_VIDEO || !(codec->codec->capabilities & AV_CODEC_CAP_DR1) || !desc ||
      (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
    return av.avcodec_default_get_buffer2(codec, frame, flags);

  int width = frame->width, height = frame->height;
  int align[AV_NUM_DATA_POINTERS] = {};
  av.avcodec_align_dimensions2(codec, &width, &height, align);
  // Widened until every plane's rows are aligned; the rows are not padded one by one, since
  // some decoders rely on the ratios of the planes' row lengths.
  int linesize[4] = {};
  for (;;) {
    if (av.av_image_fill_linesizes(linesize, format, width) < 0) return av.avcodec_default_get_buffer2(codec, frame, flags);
    bool aligned = true;
    for (int i = 0; i < 4; ++i) aligned &= align[i] <= 0 || linesize[i] % align[i] == 0;
    if (aligned) break;
    width += width & ~(width - 1);
  }
  const std::ptrdiff_t strides[4] = {linesize[0], linesize[1], linesize[2], linesize[3]};
  std::size_t sizes[4] = {};
  if (av.av_image_fill_plane_sizes(sizes, format, height, strides) < 0)
    return av.avcodec_default_get_buffer2(codec, frame, flags);
  std::size_t offsets[4] = {}, total = 0;
  for (int i = 0; i < 4; ++i) {
    offsets[i] = total;
    if (sizes[i]) total = round_up(total + sizes[i] + kPlanePadding, kAlign);
  }

  auto memory = FrameMemory::map(total);
  if (!memory) return AVERROR(ENOMEM);
  AVBufferRef* buffer = av.av_buffer_create(memory->data(), total, release, memory.get(), 0);
  if (!buffer) return AVERROR(ENOMEM);
  std::uint8_t* data = memory.release()->data();
  for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
    frame->data[i] = i < 4 && sizes[i] ? data + offsets[i] : nullptr;
    frame->linesize[i] = i < 4 && sizes[i] ? linesize[i] : 0;
    frame->buf[i] = nullptr;
  }
  frame->buf[0] = buffer;
  frame->extended_data = frame->data;
  return 0;
}

}  // namespace sim
