// The still picture of a library video: the shell's own thumbnail of the file when it has one,
// else a frame decoded at 1.5 s as it is seen when it plays, written as a JPEG file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "media/image.h"
#include "platform/platform.h"

namespace wall {

// The error of every way of finding no picture.
inline constexpr const char* kNoThumbnail = "sin miniatura";

// Makes the thumbnail of `source` at `out` (replaced as a whole, never left half written).
// Errors: kNoThumbnail, the file system's or the encoder's description.
base::Status render_thumbnail(platform::Platform& platform, const std::string& source, const std::filesystem::path& out);

// The picture render_thumbnail writes: the shell's thumbnail as it comes, else the video frame.
base::Result<media::Picture> thumbnail_picture(platform::Platform& platform, const std::string& source);

// The frame at 1.5 s as RGBA as it is seen (pixel aspect and rotation of the reader's output
// type applied), at most 640 pixels wide; none when the reader gives none.
std::optional<media::Picture> video_frame(platform::MediaFrames& frames, const std::filesystem::path& source);

// The picture (RGBA) as a baseline JPEG at quality 75, alpha dropped.
base::Status write_thumbnail_jpeg(const media::Picture& rgba, const std::filesystem::path& out);

}  // namespace wall
