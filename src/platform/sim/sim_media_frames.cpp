#include "platform/sim/sim_media_frames.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/sim/frame_memory.h"

namespace sim {
namespace {

using platform::ReadSampleResult;

using FrameBytes = std::shared_ptr<const FrameMemory>;

std::string error_text(const AvLibrary& av, int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av.av_strerror(code, buf, sizeof buf);
  return buf;
}

// The file's container opened: a plain local file, no other protocol whatever the name looks like.
base::Result<AvPtr<AVFormatContext>> open_local_media(const AvLibrary& av, const std::filesystem::path& file) {
  const std::string url = "file:" + std::filesystem::absolute(file).string();
  AVDictionary* options = nullptr;
  av.av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* raw = nullptr;
  const int r = av.avformat_open_input(&raw, url.c_str(), nullptr, &options);
  av.av_dict_free(&options);
  if (r < 0) return base::err("cannot open " + file.string() + ": " + error_text(av, r));
  return AvPtr<AVFormatContext>(raw, {&av});
}

class FrameBuffer final : public platform::MediaBuffer {
 public:
  explicit FrameBuffer(FrameBytes bytes) : bytes_(std::move(bytes)) {}
  base::Result<std::span<const std::uint8_t>> lock() override {
    if (locked_) return base::err("the buffer is already locked");
    locked_ = true;
    return std::span<const std::uint8_t>(bytes_->data(), bytes_->size());
  }
  base::Status unlock() override {
    if (!locked_) return base::err("the buffer is not locked");
    locked_ = false;
    return {};
  }

 private:
  FrameBytes bytes_;
  bool locked_ = false;
};

class FrameSample final : public platform::MediaSample {
 public:
  explicit FrameSample(FrameBytes bytes) : bytes_(std::move(bytes)) {}
  base::Result<std::unique_ptr<platform::MediaBuffer>> contiguous_buffer() override {
    return std::unique_ptr<platform::MediaBuffer>(std::make_unique<FrameBuffer>(bytes_));
  }

 private:
  FrameBytes bytes_;
};

class FfmpegFrameReader final : public platform::VideoFrameReader {
 public:
  static base::Result<std::unique_ptr<platform::VideoFrameReader>> open(std::shared_ptr<const AvLibrary> lib,
                                                                        const std::filesystem::path& file) {
    auto r = std::unique_ptr<FfmpegFrameReader>(new FfmpegFrameReader(std::move(lib)));
    QB_TRY_OK(r->init(file));
    return std::unique_ptr<platform::VideoFrameReader>(std::move(r));
  }

  base::Result<std::optional<platform::NativeVideoType>> native_video_type() override {
    if (stream_ < 0) return std::optional<platform::NativeVideoType>();
    platform::NativeVideoType t;
    t.subtype = subtype_of(*format_->streams[stream_]->codecpar);
    t.width = static_cast<std::uint32_t>(width_);
    t.height = static_cast<std::uint32_t>(height_);
    t.shape = shape();
    return std::optional<platform::NativeVideoType>(std::move(t));
  }

  base::Status set_rgb32_output() override {
    if (stream_ < 0) return base::err("The stream number provided was invalid. (0xC00D36B3)");
    if (!codec_) QB_TRY_OK(open_decoder());
    rgb32_ = true;
    return {};
  }

  base::Result<platform::VideoOutputType> current_output_type() override {
    if (stream_ < 0) return base::err("The stream number provided was invalid. (0xC00D36B3)");
    platform::VideoOutputType t;
    t.width = static_cast<std::uint32_t>(width_);
    t.height = static_cast<std::uint32_t>(height_);
    // Rows come top to bottom, padded to whole 64-byte lines.
    if (rgb32_) t.default_stride = stride();
    t.shape = shape();
    return t;
  }

  base::Status set_position(std::int64_t position_100ns) override {
    if (!codec_) return base::err("no output type set");
    const AVStream* st = format_->streams[stream_];
    std::int64_t ts = av.av_rescale_q(position_100ns, AVRational{1, 10'000'000}, st->time_base);
    if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
    const int r = av.av_seek_frame(format_.get(), stream_, ts, AVSEEK_FLAG_BACKWARD);
    if (r < 0) return base::err("seek: " + text(r));
    av.avcodec_flush_buffers(codec_.get());
    draining_ = false;
    ended_ = false;
    return {};
  }

  ReadSampleResult read_sample() override {
    ReadSampleResult out;
    if (!rgb32_) {
      out.error = "no output type set";
      return out;
    }
    if (ended_) {
      out.kind = ReadSampleResult::Kind::kEndOfStream;
      return out;
    }
    // One call gives a frame, or feeds one packet of the stream to the decoder and reports no
    // sample when that was not yet enough for a frame.
    bool fed = false;
    for (;;) {
      int r = av.avcodec_receive_frame(codec_.get(), frame_.get());
      if (r == 0) return take_frame();
      if (r == AVERROR_EOF) {
        ended_ = true;
        out.kind = ReadSampleResult::Kind::kEndOfStream;
        return out;
      }
      if (r != AVERROR(EAGAIN) || draining_) {
        out.error = "decode: " + text(r);
        return out;
      }
      if (fed) {
        out.kind = ReadSampleResult::Kind::kNoSample;
        return out;
      }
      r = av.av_read_frame(format_.get(), packet_.get());
      if (r == AVERROR_EOF) {
        av.avcodec_send_packet(codec_.get(), nullptr);
        draining_ = true;
        continue;
      }
      if (r < 0) {
        out.error = "read: " + text(r);
        return out;
      }
      const bool ours = packet_->stream_index == stream_;
      if (ours) {
        // A damaged packet is skipped; the caller's limit on calls ends a run of them.
        (void)av.avcodec_send_packet(codec_.get(), packet_.get());
        fed = true;
      }
      av.av_packet_unref(packet_.get());
    }
  }

 private:
  explicit FfmpegFrameReader(std::shared_ptr<const AvLibrary> lib)
      : av_(std::move(lib)), format_(nullptr, {av_.get()}), codec_(nullptr, {av_.get()}),
        packet_(nullptr, {av_.get()}), frame_(nullptr, {av_.get()}), sws_(nullptr, {av_.get()}) {}

  std::string text(int code) const { return error_text(av, code); }

  // The container and its first video stream; a file without one opens too, as an audio file
  // does for the system's reader.
  base::Status init(const std::filesystem::path& file) {
    QB_TRY(opened, open_local_media(av, file));
    format_ = std::move(*opened);
    AVFormatContext* raw = format_.get();
    // Most containers name the codec and the frame size in their header; only the others are
    // probed, which decodes frames and takes far longer.
    stream_ = first_video_stream();
    if (stream_ < 0) {
      if (const int r = av.avformat_find_stream_info(raw, nullptr); r < 0)
        return base::err("no stream information: " + text(r));
      stream_ = first_video_stream();
    }
    if (stream_ >= 0) {
      width_ = raw->streams[stream_]->codecpar->width;
      height_ = raw->streams[stream_]->codecpar->height;
    }
    return {};
  }

  // The decoder of the video stream, as setting an uncompressed output type loads it.
  base::Status open_decoder() {
    const AVCodecParameters* par = format_->streams[stream_]->codecpar;
    const AVCodec* decoder = av.avcodec_find_decoder(par->codec_id);
    if (!decoder) return base::err("No suitable transform was found to encode or decode the content. (0xC00D5212)");
    int r = 0;
    codec_.reset(av.avcodec_alloc_context3(decoder));
    if (!codec_) return base::err("out of memory");
    if ((r = av.avcodec_parameters_to_context(codec_.get(), par)) < 0) {
      codec_.reset();
      return base::err("decoder: " + text(r));
    }
    // One thread: a single frame is wanted, and starting a pool costs more than it saves.
    codec_->thread_count = 1;
    codec_->thread_type = 0;  // else FFmpeg warns that our frame allocator would be shared between threads
    codec_->opaque = const_cast<AvLibrary*>(av_.get());
    codec_->get_buffer2 = frame_memory_get_buffer;
    if ((r = av.avcodec_open2(codec_.get(), decoder, nullptr)) < 0) {
      codec_.reset();
      return base::err("decoder: " + text(r));
    }
    packet_.reset(av.av_packet_alloc());
    frame_.reset(av.av_frame_alloc());
    if (!packet_ || !frame_) {
      codec_.reset();
      return base::err("out of memory");
    }
    return {};
  }

  // The turn of the stream's display matrix, counter-clockwise as FFmpeg gives it, as the
  // clockwise-seen rotation of the system's media type; the pixel shape from the stream's
  // sample aspect ratio.
  platform::VideoShape shape() const {
    platform::VideoShape s;
    const AVStream* st = format_->streams[stream_];
    std::size_t size = 0;
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av.av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (matrix && size >= 9 * sizeof(std::int32_t)) {
      const double ccw = av.av_display_rotation_get(matrix);
      if (std::isfinite(ccw)) {
        const long quarter = std::lround(-ccw / 90.0);
        s.rotation = static_cast<std::uint32_t>(((quarter % 4) + 4) % 4 * 90);
      }
    }
    AVRational sar = st->codecpar->sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0) sar = st->sample_aspect_ratio;
    if (sar.num > 0 && sar.den > 0)
      s.pixel_aspect = {static_cast<std::uint32_t>(sar.num), static_cast<std::uint32_t>(sar.den)};
    return s;
  }

  // The system's FourCC for the codecs it names; else the container's own code for the stream.
  static std::string subtype_of(const AVCodecParameters& par) {
    switch (par.codec_id) {
      case AV_CODEC_ID_H264: return "H264";
      case AV_CODEC_ID_HEVC: return "HEVC";
      case AV_CODEC_ID_VP8: return "VP80";
      case AV_CODEC_ID_VP9: return "VP90";
      case AV_CODEC_ID_AV1: return "AV01";
      case AV_CODEC_ID_MPEG4: return "MP4V";
      case AV_CODEC_ID_MJPEG: return "MJPG";
      case AV_CODEC_ID_MPEG2VIDEO: return {};  // MFVideoFormat_MPEG2 is no FourCC
      default: break;
    }
    std::string code;
    for (int i = 0; i < 4; ++i) {
      const char c = static_cast<char>((par.codec_tag >> (8 * i)) & 0xFF);
      if (c < 0x20 || c > 0x7E) return {};
      code += c;
    }
    return code;
  }

  // The first video stream that is not cover art and whose codec and size are known; -1 for none.
  int first_video_stream() const {
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      const AVStream* st = format_->streams[i];
      const AVCodecParameters* par = st->codecpar;
      if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return par->codec_id != AV_CODEC_ID_NONE && par->width > 0 && par->height > 0 ? static_cast<int>(i) : -1;
    }
    return -1;
  }

  static constexpr std::size_t kSlack = 256;
  int stride() const { return (width_ * 4 + 63) / 64 * 64; }

  ReadSampleResult take_frame() {
    ReadSampleResult out;
    const auto format = static_cast<AVPixelFormat>(frame_->format);
    sws_.reset(av.sws_getCachedContext(sws_.release(), frame_->width, frame_->height, format, width_, height_,
                                    AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws_) {
      av.av_frame_unref(frame_.get());
      out.error = "no conversion to RGB32";
      return out;
    }
    // The converter writes whole vectors, past the last pixel of a row; the slack at the end is
    // not part of the sample.
    FrameBytes bytes = FrameMemory::map(static_cast<std::size_t>(stride()) * height_, kSlack);
    if (!bytes) {
      av.av_frame_unref(frame_.get());
      out.error = "out of memory";
      return out;
    }
    std::uint8_t* dst[4] = {bytes->data(), nullptr, nullptr, nullptr};
    int dst_stride[4] = {stride(), 0, 0, 0};
    av.sws_scale(sws_.get(), frame_->data, frame_->linesize, 0, frame_->height, dst, dst_stride);
    av.av_frame_unref(frame_.get());
    out.kind = ReadSampleResult::Kind::kSample;
    out.sample = std::make_unique<FrameSample>(std::move(bytes));
    return out;
  }

  std::shared_ptr<const AvLibrary> av_;  // first: outlives the objects made by it
  const AvLibrary& av = *av_;
  AvPtr<AVFormatContext> format_;
  AvPtr<AVCodecContext> codec_;
  AvPtr<AVPacket> packet_;
  AvPtr<AVFrame> frame_;
  AvPtr<SwsContext> sws_;
  int stream_ = -1;
  int width_ = 0;
  int height_ = 0;
  bool rgb32_ = false;
  bool draining_ = false;
  bool ended_ = false;
};

}  // namespace

base::Result<std::unique_ptr<platform::VideoFrameReader>> SimMediaFrames::open_reader(const std::filesystem::path& file) {
  QB_TRY(lib, loader_.get());
  return FfmpegFrameReader::open(std::move(*lib), file);
}

base::Result<std::optional<std::int64_t>> SimMediaFrames::media_duration(const std::filesystem::path& file) {
  QB_TRY(lib, loader_.get());
  const AvLibrary& av = **lib;
  QB_TRY(format, open_local_media(av, file));
  // Most containers say how long they play in their header; only the others are probed, which
  // reads and decodes the start of every stream.
  if ((*format)->duration == AV_NOPTS_VALUE)
    if (const int r = av.avformat_find_stream_info(format->get(), nullptr); r < 0)
      return base::err("no stream information: " + error_text(av, r));
  const std::int64_t us = (*format)->duration;
  if (us == AV_NOPTS_VALUE || us < 0 || us > INT64_MAX / 10) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(us * 10);
}

}  // namespace sim
