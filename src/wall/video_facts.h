// What the system's media reader tells of a video file: the codec of its first video stream and
// whether a frame of it decodes; the size a frame is seen at; and which codecs the wallpaper page
// (a Chromium web view) plays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/media_frames.h"

namespace wall {

struct DisplaySize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The size a stored frame of `width` x `height` is seen at: its width stretched by the pixel
// aspect (rounded, at least 1), then both turned by a quarter or three quarters turn.
DisplaySize display_size(std::uint32_t width, std::uint32_t height, const platform::VideoShape& shape);

// FFmpeg's name of the codec a media subtype stands for ("H264" is "h264", "MP4V" "mpeg4"); any
// other code in lower case.
std::string codec_of_subtype(std::string_view subtype);

// Whether the web view plays video of this codec (FFmpeg's name): H.264, HEVC, VP8, VP9, AV1.
bool playable_codec(std::string_view codec);

// The codec's name as people know it ("ProRes", "MPEG-4 Part 2"); an unknown one in capitals.
std::string codec_display_name(std::string_view codec);

struct VideoFacts {
  enum class Read {
    kNotMedia,   // the reader cannot open the file
    kNoVideo,    // a media file without a video stream
    kNoDecoder,  // the system has no decoder for the stream
    kNoFrame,    // the decoder gives no frame
    kFrame,      // a frame decodes
  };
  Read read = Read::kNotMedia;
  std::string codec;  // FFmpeg's name; from kNoDecoder on
};

// Opens the file with the system's reader, reads the first video stream's native type and
// decodes from the start until a frame comes, within 90 reads.
VideoFacts read_video_facts(platform::MediaFrames& frames, const std::filesystem::path& file);

}  // namespace wall
