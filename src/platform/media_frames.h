// Video frames and durations: the Media Foundation source reader as the core uses it to take one
// still frame of a video or to learn how long a video or audio file plays. Opening a reader starts
// Media Foundation (MFStartup, version 0x20070, full start-up) and the reader's end shuts it down
// again (MFShutdown), once per reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace platform {

// IMFMediaBuffer of a sample, made contiguous.
class MediaBuffer {
 public:
  virtual ~MediaBuffer() = default;
  // Lock: the buffer's bytes, valid until unlock. May be shorter than a whole frame.
  virtual base::Result<std::span<const std::uint8_t>> lock() = 0;
  // Unlock.
  virtual base::Status unlock() = 0;
};

// IMFSample.
class MediaSample {
 public:
  virtual ~MediaSample() = default;
  // ConvertToContiguousBuffer.
  virtual base::Result<std::unique_ptr<MediaBuffer>> contiguous_buffer() = 0;
};

// A ratio as MFGetAttributeRatio reads it.
struct Ratio {
  std::uint32_t numerator = 1;
  std::uint32_t denominator = 1;
};

// How a frame is meant to be seen, as a media type describes it; the reader turns and stretches
// nothing itself:
//   rotation      MF_MT_VIDEO_ROTATION (MFVideoRotationFormat): how far the stored frame is turned
//                 counter-clockwise, 0, 90, 180 or 270; it is seen turned that far clockwise.
//   pixel_aspect  MF_MT_PIXEL_ASPECT_RATIO: the width of one pixel to its height; 1:1 when absent.
struct VideoShape {
  std::uint32_t rotation = 0;
  Ratio pixel_aspect;
};

// The output type of the first video stream as GetCurrentMediaType gives it.
struct VideoOutputType {
  std::uint32_t width = 0;   // MF_MT_FRAME_SIZE
  std::uint32_t height = 0;
  // MF_MT_DEFAULT_STRIDE, or when the type has none MFGetStrideForBitmapInfoHeader of its subtype;
  // negative for bottom-up rows.
  std::optional<std::int32_t> default_stride;
  VideoShape shape;
};

// The first video stream's native media type, GetNativeMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM,
// 0): what the file holds, before any decoder.
struct NativeVideoType {
  // MF_MT_SUBTYPE as the FourCC its GUID is made from: "H264" for MFVideoFormat_H264, "HEVC",
  // "VP80", "VP90", "AV01", "MP4V" (MPEG-4 Part 2), or the sample entry's own code ("apch" for
  // ProRes 422 HQ) where the system has no name for it; empty for a subtype that is no FourCC.
  std::string subtype;
  std::uint32_t width = 0;  // MF_MT_FRAME_SIZE
  std::uint32_t height = 0;
  VideoShape shape;
};

// What one ReadSample call gives.
struct ReadSampleResult {
  enum class Kind {
    kFailed,       // the call failed (`error`)
    kEndOfStream,  // MF_SOURCE_READERF_ENDOFSTREAM
    kNoSample,     // success without a sample (a gap or a stream tick)
    kSample,
  };
  Kind kind = Kind::kFailed;
  std::unique_ptr<MediaSample> sample;  // kSample only
  std::string error;
};

// IMFSourceReader on the first video stream (MF_SOURCE_READER_FIRST_VIDEO_STREAM).
class VideoFrameReader {
 public:
  virtual ~VideoFrameReader() = default;
  // GetNativeMediaType of the first video stream, type 0; none when the file has no video stream
  // (MF_E_INVALIDSTREAMNUMBER).
  virtual base::Result<std::optional<NativeVideoType>> native_video_type() = 0;
  // SetCurrentMediaType with major type MFMediaType_Video and subtype MFVideoFormat_RGB32: four
  // bytes per pixel, blue, green, red and one unused byte. This loads the stream's decoder, so it
  // fails for a file without video and for a codec the system cannot decode.
  virtual base::Status set_rgb32_output() = 0;
  // GetCurrentMediaType.
  virtual base::Result<VideoOutputType> current_output_type() = 0;
  // SetCurrentPosition(GUID_NULL, VT_I8 position), in 100-nanosecond units.
  virtual base::Status set_position(std::int64_t position_100ns) = 0;
  // ReadSample with no control flags.
  virtual ReadSampleResult read_sample() = 0;
};

class MediaFrames {
 public:
  virtual ~MediaFrames() = default;
  // MFStartup, then MFCreateSourceReaderFromURL with the file as a plain path and attributes
  // that enable MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING (so that it converts to RGB32). Fails
  // for a file that is no media (empty, or of no container the system reads).
  virtual base::Result<std::unique_ptr<VideoFrameReader>> open_reader(const std::filesystem::path& file) = 0;
  // A source reader on the file (video or audio alone), then its GetPresentationAttribute
  // (MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION): the duration in 100-nanosecond units; none
  // when the source does not know it. Fails when the file cannot be opened as media.
  virtual base::Result<std::optional<std::int64_t>> media_duration(const std::filesystem::path& file) = 0;
};

}  // namespace platform
