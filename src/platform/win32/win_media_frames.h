// Media Foundation's source reader (mfreadwrite.dll): each reader starts Media Foundation for as
// long as it, or a sample it gave, lives; each failure is the call's HRESULT as a text.
#pragma once

#include "platform/media_frames.h"

namespace win32 {

class WinMediaFrames final : public platform::MediaFrames {
 public:
  base::Result<std::unique_ptr<platform::VideoFrameReader>> open_reader(const std::filesystem::path& file) override;
  base::Result<std::optional<std::int64_t>> media_duration(const std::filesystem::path& file) override;
};

}  // namespace win32
