// The media transcoder of this machine: the FFmpeg libraries (loaded when a source is first
// described) describe a source (size, frame rate, codec), a fixed set of codecs counts as
// convertible, and the real ffmpeg program writes the H.264/AAC MP4. That ffmpeg is found once,
// when the sim is made, and does not depend on PATH afterwards. Each preparation and
// transcoding is journalled ("transcode").
#pragma once

#include <filesystem>
#include <optional>

#include "platform/sim/av_library.h"
#include "platform/sim/core.h"
#include "platform/sim/process_runner.h"
#include "platform/transcoding.h"

namespace sim {

// The codecs (FFmpeg's names) the transcoder takes as sources.
bool transcodable_codec(const std::string& codec);

class SimTranscoding final : public platform::Transcoding {
 public:
  // `loader`: the FFmpeg libraries that read sources. `ffmpeg`: the program used to write
  // outputs; none makes create_transcoder fail.
  SimTranscoding(Core& core, AvLoader& loader, std::optional<std::filesystem::path> ffmpeg);
  // Looks ffmpeg up on PATH as it is now, then in /usr/bin.
  SimTranscoding(Core& core, AvLoader& loader);

  void init_apartment() override {}
  base::Result<std::unique_ptr<platform::StorageFile>> file_from_path(const std::string& path) override;
  base::Result<std::unique_ptr<platform::StorageFolder>> folder_from_path(const std::string& path) override;
  base::Result<std::unique_ptr<platform::EncodingProfile>> profile_from_file(platform::StorageFile& file) override;
  base::Result<std::unique_ptr<platform::EncodingProfile>> create_mp4(platform::VideoEncodingQuality quality) override;
  base::Result<std::unique_ptr<platform::MediaTranscoder>> create_transcoder() override;

 private:
  Core& core_;
  AvLoader& loader_;
  std::optional<std::filesystem::path> ffmpeg_;
  ProcessRunner runner_;
};

}  // namespace sim
