/*
 * Works out what a set of files can be converted to, and serves the file picker and Explorer
 * around that choice. convert_options drops the paths that are not files, sorts the rest into
 * kinds by extension, reduces the kinds to one for the whole set and takes that kind's menu.
 * convert_options_json then shapes the answer for a page. Contents are not opened: the extension
 * alone decides the kind.
 */
#include "wall/convert_choices.h"

#include <array>
#include <optional>

#include "base/path_text.h"
#include "base/unicode.h"
#include "base/win_command_line.h"
#include "wall/convert_texts.h"
#include "wall/ffmpeg_find.h"

namespace wall {
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 9> kImageExtensions = {"jpg", "jpeg", "png", "webp", "bmp",
                                                                "gif", "tif", "tiff", "ico"};
constexpr std::array<std::string_view, 12> kVideoExtensions = {"mp4", "mov", "m4v", "mkv", "webm", "avi",
                                                                "wmv", "flv", "mpg", "mpeg", "3gp", "ts"};
constexpr std::array<std::string_view, 10> kAudioExtensions = {"mp3", "wav", "m4a", "aac", "flac",
                                                                "ogg", "opus", "wma", "aiff", "aif"};

// The comparison is exact, so both the lists and `ext` must be lower-case and without the dot.
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view ext) {
  for (auto e : list)
    if (e == ext) return true;
  return false;
}

// The texts run English, Spanish, French; state::pick_text chooses one when the menu is built.
// `id` is the same in every language.
struct MenuRow {
  std::string_view id;
  state::TextTriple label;
  state::TextTriple hint;
};

// For names that need no translation, such as MP4.
constexpr state::TextTriple same(std::string_view t) { return {t, t, t}; }

// Rows appear in the menu in this order. An id need not be a file extension: "small" here and
// "half" among the images name a variant of the result.
constexpr std::array<MenuRow, 6> kVideoMenu = {{
    {"mp4", same("MP4"), same("Compatible")},
    {"small", {"Light", "Ligero", "Léger"}, {"720p, smaller file", "720p, pesa menos", "720p, plus léger"}},
    {"webm", same("WebM"), {"For the web", "Para web", "Pour le web"}},
    {"gif", same("GIF"), {"Animated", "Animado", "Animé"}},
    {"mov", same("MOV"), same("Apple")},
    {"mp3", same("MP3"), {"Audio only", "Solo audio", "Audio seul"}},
}};

constexpr std::array<MenuRow, 6> kAudioMenu = {{
    {"mp3", same("MP3"), same("Compatible")},
    {"m4a", same("M4A"), same("Apple")},
    {"wav", same("WAV"), {"Lossless", "Sin pérdida", "Sans perte"}},
    {"flac", same("FLAC"), {"Lossless, light", "Sin pérdida, ligero", "Sans perte, léger"}},
    {"ogg", same("OGG"), {"Open", "Libre", "Libre"}},
    {"opus", same("Opus"), {"Voice and web", "Voz y web", "Voix et web"}},
}};

constexpr std::array<MenuRow, 6> kImageMenu = {{
    {"jpg", same("JPG"), {"Light photo", "Foto ligera", "Photo légère"}},
    {"png", same("PNG"), {"Lossless", "Sin pérdida", "Sans perte"}},
    {"webp", same("WebP"), {"For the web", "Para web", "Pour le web"}},
    {"ico", same("ICO"), {"Icon", "Icono", "Icône"}},
    {"bmp", same("BMP"), {"Uncompressed", "Sin comprimir", "Non compressé"}},
    {"half", same("½"), {"Half size", "Mitad de tamaño", "Moitié de taille"}},
}};

}  // namespace

// Bytes that are not valid UTF-8 are replaced, because these texts end up in JSON; such a text may
// no longer name the same file.
std::string lossy_text(const fs::path& path) { return base::utf8_lossy(base::path_text(path)); }

std::string lower_extension(const fs::path& path) {
  const std::string name = lossy_text(path.filename());
  if (name == "." || name == "..") return "";
  const auto dot = name.rfind('.');
  // A leading dot belongs to the name: ".png" has no extension, while "a.tar.PNG" gives "png". A
  // name ending in a dot gives an empty text too.
  if (dot == std::string::npos || dot == 0) return "";
  return base::to_lower_full(std::string_view(name).substr(dot + 1));
}

// The answers are views of literals, so callers may keep them after `path` is gone.
std::string_view file_kind(const fs::path& path) {
  const std::string ext = lower_extension(path);
  if (ext.empty()) return "none";
  if (listed(kImageExtensions, ext)) return "image";
  if (listed(kVideoExtensions, ext)) return "video";
  if (listed(kAudioExtensions, ext)) return "audio";
  return "none";
}

bool is_existing_file(const fs::path& path) {
  std::error_code ec;
  // The error_code form makes a missing or unreachable path answer false rather than throw.
  // Folders answer false as well.
  return !path.empty() && fs::is_regular_file(path, ec);
}

std::vector<ConvertFormat> convert_menu(std::string_view kind) {
  // One pointer type serves the three menus only because each has six rows; a menu of another
  // length needs this changed.
  const std::array<MenuRow, 6>* menu = kind == "video"   ? &kVideoMenu
                                       : kind == "audio" ? &kAudioMenu
                                       : kind == "image" ? &kImageMenu
                                                         : nullptr;
  std::vector<ConvertFormat> out;
  // "none" and "mixed" have no menu and give an empty list.
  if (!menu) return out;
  for (const auto& row : *menu)
    out.push_back({std::string(row.id), std::string(state::pick_text(row.label)), std::string(state::pick_text(row.hint))});
  return out;
}

// Reduces the kinds of a set to the one whose menu fits them all. Two videos give "video", a video
// with a song gives "audio", and an image with either gives "mixed".
std::string set_kind(const std::vector<std::string_view>& kinds) {
  if (kinds.empty()) return "none";
  bool all_same = true, any_image = false;
  for (auto k : kinds) {
    all_same = all_same && k == kinds.front();
    any_image = any_image || k == "image";
  }
  if (all_same) return std::string(kinds.front());
  // Without an image the set holds video and audio, and sound is what both can be turned into.
  return any_image ? "mixed" : "audio";
}

// The name and the count follow different rules. For notes.txt, a.png and b.gif, the name is
// "notes.txt", the first file that exists, but the count is 2 and the kind "image", since files of
// no known kind are left out of both.
ConvertOptions convert_options(platform::Platform& platform, const std::vector<std::string>& paths) {
  ConvertOptions o;
  std::vector<std::string_view> kinds;
  bool first = true;
  for (const auto& text : paths) {
    const fs::path p = base::to_path(text);
    if (!is_existing_file(p)) continue;
    if (first) o.name = lossy_text(p.filename());
    first = false;
    if (auto k = file_kind(p); k != "none") kinds.push_back(k);
  }
  o.count = kinds.size();
  o.kind = set_kind(kinds);
  o.formats = convert_menu(o.kind);
  // The search for FFmpeg runs only for the kinds whose menus depend on it; otherwise the field
  // keeps its initial value.
  if (o.kind == "video" || o.kind == "audio") o.needs_ffmpeg = !find_ffmpeg(platform).has_value();
  return o;
}

base::Json convert_options_json(const ConvertOptions& o) {
  base::Json formats = base::Json::array();
  // A braced list of pairs that each start with a string becomes a JSON object, not an array.
  for (const auto& f : o.formats) formats.push_back(base::Json{{"id", f.id}, {"label", f.label}, {"hint", f.hint}});
  return base::Json{{"kind", o.kind},
                    {"count", o.count},
                    {"name", o.name},
                    {"formats", std::move(formats)},
                    {"needsFfmpeg", o.needs_ffmpeg}};
}

void convert_pick(shell::Shell& shell, std::function<void(std::vector<std::string>)> done) {
  shell::OpenDialog d;
  d.title = state::pick_text(convert_text::kPickTitle);
  d.multiple = true;
  // A dialog closed without a choice gives no paths, and `done` is still called, with an empty
  // list, so the caller is not left waiting.
  shell.open_files(std::move(d), [done = std::move(done)](std::optional<std::vector<fs::path>> paths) {
    std::vector<std::string> out;
    for (const auto& p : paths.value_or(std::vector<fs::path>{}))
      if (!p.empty()) out.push_back(lossy_text(p));
    done(std::move(out));
  });
}

base::Status reveal_file(platform::Processes& processes, const std::string& path) {
  // Explorer reads its own command line: the quotes around the path keep one with spaces or
  // parentheses whole, and any escaping added to them would reach it as part of the path.
  const auto select = base::explorer_select_argument(path);
  // A path that cannot be put into Explorer's argument is refused before anything is started.
  if (!select) return state::text_error(convert_text::kUnsafeRevealPath);
  QB_TRY_OK(processes.spawn_detached_verbatim("explorer", *select));
  // Success means Explorer was started; it runs detached, so whether it found the file is not
  // known here.
  return {};
}

}  // namespace wall
