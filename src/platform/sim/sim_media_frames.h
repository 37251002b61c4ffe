// The video frame reader of this machine: the FFmpeg libraries decode the first video stream
// and convert each frame to RGB32 (blue, green, red, 255) with rows top to bottom, name the
// stream's codec as the system's subtype, give its display matrix as a rotation and its sample
// aspect ratio as the pixel aspect, and read a file's duration from its container. Either loads the libraries when nothing has yet, and fails
// with the loader's error when they cannot be loaded.
#pragma once

#include "platform/media_frames.h"
#include "platform/sim/av_library.h"

namespace sim {

class SimMediaFrames final : public platform::MediaFrames {
 public:
  explicit SimMediaFrames(AvLoader& loader) : loader_(loader) {}
  base::Result<std::unique_ptr<platform::VideoFrameReader>> open_reader(const std::filesystem::path& file) override;
  base::Result<std::optional<std::int64_t>> media_duration(const std::filesystem::path& file) override;

 private:
  AvLoader& loader_;
};

}  // namespace sim
