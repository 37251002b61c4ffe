// The video frame reader of this machine: the FFmpeg libraries decode the first video stream
// and convert each frame to RGB32 (blue, green, red, 255) with rows top to bottom.
#pragma once

#include "platform/media_frames.h"

namespace sim {

class SimMediaFrames final : public platform::MediaFrames {
 public:
  base::Result<std::unique_ptr<platform::VideoFrameReader>> open_reader(const std::filesystem::path& file) override;
};

}  // namespace sim
