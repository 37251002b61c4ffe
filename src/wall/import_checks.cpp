#include "wall/import_checks.h"

#include <system_error>

#include "state/lang.h"
#include "wall/picture_check.h"
#include "wall/texts.h"
#include "wall/video_facts.h"

namespace wall {
namespace fs = std::filesystem;

ContentCheck check_content(platform::MediaFrames& frames, const fs::path& file, std::string_view kind,
                           std::string_view ext, std::string_view title) {
  ContentCheck out;
  if (kind != "video" && kind != "image") return out;
  // A file that is not there is left to the copy, which says so.
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return out;
  if (size == 0) {
    out.refusal = state::pick_text(text::kFileEmpty, {{"", title}});
    return out;
  }
  if (kind == "image") {
    if (auto why = picture_fault(file, ext)) out.refusal = state::pick_text(text::kPictureDamaged, {{"", title}, {"why", *why}});
    return out;
  }
  const VideoFacts facts = read_video_facts(frames, file);
  using Read = VideoFacts::Read;
  switch (facts.read) {
    case Read::kNotMedia: out.refusal = state::pick_text(text::kVideoUnreadable, {{"", title}}); return out;
    case Read::kNoVideo: out.refusal = state::pick_text(text::kVideoNoStream, {{"", title}}); return out;
    case Read::kNoFrame: out.refusal = state::pick_text(text::kVideoNoFrame, {{"", title}}); return out;
    case Read::kNoDecoder:
    case Read::kFrame: break;
  }
  // The web view decodes the codecs it plays itself, so a stream of one of them that the
  // system has no decoder for is taken on trust; should it not play, the page says so.
  if (!playable_codec(facts.codec)) {
    const std::string codec = facts.codec.empty() ? std::string() : codec_display_name(facts.codec);
    out.notice = codec.empty() ? state::pick_text(text::kUnplayable, {{"", title}})
                               : state::pick_text(text::kUnplayableCodec, {{"", title}, {"codec", codec}});
  }
  return out;
}

}  // namespace wall
