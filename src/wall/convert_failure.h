// What the person is told when FFmpeg fails on a file: the likely cause in their language, then
// the line of FFmpeg's error text that shows it.
#pragma once

#include <string>
#include <string_view>

namespace wall {

// From FFmpeg's error text; `audio_only` for the formats that keep only the sound. The cause and,
// where it tells more, ": " and FFmpeg's line for it (noise such as "Last message repeated"
// skipped), at most 120 characters; "FFmpeg error" when FFmpeg said nothing.
std::string ffmpeg_failure_message(std::string_view error_text, bool audio_only);

}  // namespace wall
