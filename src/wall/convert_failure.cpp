#include "wall/convert_failure.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

#include "base/unicode.h"
#include "state/lang.h"
#include "wall/convert_texts.h"

namespace wall {

namespace {

constexpr std::size_t kMaxMessage = 120;

// The lines of the text without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

// Lines that say nothing of the cause: blank ones, FFmpeg's count of repeats, its closing words,
// and the muxer's complaints about timestamps that follow broken input.
bool is_noise(std::string_view line) {
  const std::string_view t = base::trim_unicode_space(line);
  return t.empty() || t.starts_with("Last message repeated") || t == "Conversion failed!" ||
         t.find("non monotonically increasing dts") != std::string_view::npos;
}

bool mentions_any(std::string_view line, std::initializer_list<std::string_view> signs) {
  std::string lower(line);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
  return std::any_of(signs.begin(), signs.end(),
                     [&](std::string_view s) { return lower.find(s) != std::string::npos; });
}

// The last line that shows one of the signs (lower case), if any.
std::optional<std::string_view> last_showing(const std::vector<std::string_view>& lines,
                                             std::initializer_list<std::string_view> signs) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (!is_noise(*it) && mentions_any(*it, signs)) return *it;
  return std::nullopt;
}

std::string cause_with_line(const state::TextTriple& cause, std::string_view line) {
  const std::string message = std::string(state::pick_text(cause)) + ": " + std::string(line);
  return std::string(base::first_chars(message, kMaxMessage));
}

}  // namespace

std::string ffmpeg_failure_message(std::string_view error_text, bool audio_only) {
  const std::vector<std::string_view> lines = lines_of(error_text);
  // A format without the picture, from a source without sound, leaves FFmpeg nothing to write.
  if (audio_only && last_showing(lines, {"does not contain any stream"}))
    return std::string(state::pick_text(convert_text::kNoAudio));
  // The encoders' own words for sizes they refuse.
  if (auto line = last_showing(lines, {"not divisible by", "picture size"}))
    return cause_with_line(convert_text::kSizeUnsupported, *line);
  // What the demuxers and decoders say of broken or cut-off input.
  if (auto line = last_showing(lines, {"invalid data found when processing input", "error while decoding",
                                       "error while opening decoder", "moov atom not found", "partial file",
                                       "corrupt", "header missing"}))
    return cause_with_line(convert_text::kDamaged, *line);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (!is_noise(*it)) return cause_with_line(convert_text::kCantConvert, *it);
  return std::string(state::pick_text(convert_text::kFfmpegError));
}

}  // namespace wall
