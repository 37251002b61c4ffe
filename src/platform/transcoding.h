// The system's media transcoder and the storage objects it works on: files and folders opened
// by path, encoding profiles read from a file or made for MP4, and a transcoder that prepares a
// job (which says whether it can convert the source at all) and runs it. Every operation blocks
// until the system has finished it; failures carry the system's own text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/result.h"

namespace platform {

// A file of the storage API, opened from a full path.
class StorageFile {
 public:
  virtual ~StorageFile() = default;
  virtual std::filesystem::path path() const = 0;
};

enum class CreationCollision { kGenerateUniqueName, kReplaceExisting, kFailIfExists, kOpenIfExists };

class StorageFolder {
 public:
  virtual ~StorageFolder() = default;
  virtual base::Result<std::unique_ptr<StorageFile>> create_file(const std::string& name, CreationCollision collision) = 0;
};

struct FrameRate {
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 0;
};

// A media encoding profile; the accessors are those of its video encoding properties, and fail
// when the profile has no video.
class EncodingProfile {
 public:
  virtual ~EncodingProfile() = default;
  virtual base::Result<std::uint32_t> video_width() = 0;
  virtual base::Result<std::uint32_t> video_height() = 0;
  virtual base::Result<FrameRate> video_frame_rate() = 0;
  virtual base::Status set_video_width(std::uint32_t width) = 0;
  virtual base::Status set_video_height(std::uint32_t height) = 0;
  virtual base::Status set_video_bitrate(std::uint32_t bits_per_second) = 0;
  virtual base::Status set_video_frame_rate(FrameRate rate) = 0;
};

enum class VideoEncodingQuality { kAuto, kHD1080p, kHD720p, kWvga, kNtsc, kPal, kVga, kQvga, kUhd2160p, kUhd4320p };

// A prepared transcoding job.
class PreparedTranscode {
 public:
  virtual ~PreparedTranscode() = default;
  // False when the transcoder cannot convert this source (for example an unsupported codec).
  virtual bool can_transcode() const = 0;
  // Writes the destination; blocks until it is done.
  virtual base::Status transcode() = 0;
};

class MediaTranscoder {
 public:
  virtual ~MediaTranscoder() = default;
  virtual base::Status set_hardware_acceleration_enabled(bool on) = 0;
  virtual base::Result<std::unique_ptr<PreparedTranscode>> prepare_file_transcode(StorageFile& source,
                                                                                  StorageFile& destination,
                                                                                  EncodingProfile& profile) = 0;
};

class Transcoding {
 public:
  virtual ~Transcoding() = default;
  // Joins the calling thread to the multithreaded apartment; harmless when it already is.
  virtual void init_apartment() = 0;
  virtual base::Result<std::unique_ptr<StorageFile>> file_from_path(const std::string& path) = 0;
  virtual base::Result<std::unique_ptr<StorageFolder>> folder_from_path(const std::string& path) = 0;
  // The profile that describes an existing media file.
  virtual base::Result<std::unique_ptr<EncodingProfile>> profile_from_file(StorageFile& file) = 0;
  // An H.264/AAC MP4 profile with the defaults of `quality`.
  virtual base::Result<std::unique_ptr<EncodingProfile>> create_mp4(VideoEncodingQuality quality) = 0;
  virtual base::Result<std::unique_ptr<MediaTranscoder>> create_transcoder() = 0;
};

}  // namespace platform
