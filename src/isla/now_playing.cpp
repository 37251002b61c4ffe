/*
 * Turns the system's media session into the record the pages show, and sends playback requests the
 * other way. NowPlayingReader::read goes from the manager to the session, its properties and the
 * cover, and gives nullopt as soon as one of the first three or the title is missing.
 * control_media_session takes the same path with a manager of its own. Both wait through await,
 * whose limit holds for one wait, not for the whole path. NowPlayingCache, kept by the shell,
 * holds a last value under its own lock.
 */
#include "isla/now_playing.h"

#include <cmath>

#include "base/base64.h"
#include "base/unicode.h"
#include "base/utf16.h"
#include "state/lang.h"

namespace isla {

namespace {

constexpr state::TextTriple kNothingPlaying{"Nothing is playing", "No hay nada sonando", "Rien en lecture"};
// Put before the application's or the platform's own text when a request fails.
constexpr state::TextTriple kNotControlled{"Couldn't control the playback", "No se pudo controlar la reproducción",
                                           "Impossible de contrôler la lecture"};
constexpr state::TextTriple kMediaPlayer{"Media Player", "Reproductor multimedia", "Lecteur multimédia"};

// An empty operation becomes an error here, so callers have only the Result to test.
template <class T>
base::Result<T> await(platform::Async<T> op, std::chrono::milliseconds limit) {
  if (!op) return base::err("the call gave no operation");
  return op->wait_for(limit);
}

// The whole text comes back when the character is not in it, and an empty text when it is the last
// one.
std::string_view after_last(std::string_view s, char c) {
  const auto at = s.rfind(c);
  return at == std::string_view::npos ? s : s.substr(at + 1);
}

// Takes off repeated suffixes too, so "a.exe.exe" gives "a". The suffix must not be empty, or the
// loop would not end.
void strip_all(std::string_view& s, std::string_view suffix) {
  while (s.ends_with(suffix)) s.remove_suffix(suffix.size());
}

// Whole seconds of a tick count, 0 when it could not be read.
double whole_seconds(const std::optional<std::int64_t>& ticks) {
  // Ten million ticks make a second: 25,000,000 gives 2. Dropping the fraction makes two readings
  // within the same second equal for same_now_playing.
  return ticks ? std::floor(static_cast<double>(*ticks) / 10'000'000.0) : 0.0;
}

}  // namespace

// The ".exe" goes before the cut at the last dot; otherwise "Spotify.exe" would come out as "exe".
// A packaged id is cut twice: after "!" it is "Microsoft.ZuneMusic", after the dot "ZuneMusic",
// which in lower case matches the Media Player.
std::string media_app_name(std::string_view app_id) {
  std::string_view name = after_last(app_id, '!');
  strip_all(name, ".exe");
  strip_all(name, ".EXE");
  name = after_last(name, '.');
  const std::string lower = base::to_lower_full(name);
  if (lower == "msedge") return "Edge";
  if (lower == "chrome") return "Chrome";
  if (lower == "firefox") return "Firefox";
  if (lower == "zunemusic") return std::string(state::pick_text(kMediaPlayer));
  return base::upper_first(name);
}

std::optional<std::string> read_cover(platform::MediaThumbnail& thumbnail, std::chrono::milliseconds limit) {
  auto stream = await(thumbnail.open_read(), limit);
  if (!stream || !*stream) return std::nullopt;
  // The size is checked whole: cut to 32 bits first, 4 GiB and one byte would pass as one byte.
  auto size = (*stream)->size();
  if (!size || *size < 1 || *size > kMaxCoverBytes) return std::nullopt;
  // The cast loses nothing, as the size has just been held to 4,000,000.
  const auto count = static_cast<std::uint32_t>(*size);
  auto bytes = await((*stream)->load(count), limit);
  // A short read counts as a failure, so a picture cut off halfway gives no cover.
  if (!bytes || bytes->size() != count) return std::nullopt;
  std::string mime = "image/png";
  if (auto type = (*stream)->content_type()) {
    std::string t = base::utf16_to_utf8(*type);
    if (t.size() >= 6 && t.starts_with("image/")) mime = std::move(t);
  }
  return "data:" + mime + ";base64," + base::encode_base64(*bytes);
}

bool same_now_playing(const std::optional<state::NowPlaying>& a, const std::optional<state::NowPlaying>& b) {
  // Two empty values are equal and an empty one differs from any track; below this line both hold
  // a value.
  if (!a || !b) return !a && !b;
  // The position counts, so the same track a second further on is a different value. The cover,
  // usually the longest text, is compared only when all the rest matches.
  return a->playing == b->playing && a->position == b->position && a->duration == b->duration && a->title == b->title &&
         a->artist == b->artist && a->app == b->app && a->art == b->art;
}

// On failure manager_ stays as it was, which lets read() ask again on its next call.
void NowPlayingReader::request_manager() {
  auto manager = await(media_.request_manager(), limit_);
  if (manager) manager_ = std::move(*manager);
}

// Up to four waits can follow one another here: manager, properties, opening the cover and loading
// it. With a limit of 1.5 s that is 6 s at worst.
std::optional<state::NowPlaying> NowPlayingReader::read() {
  if (!manager_) request_manager();
  if (!manager_) return std::nullopt;
  auto session = manager_->current_session();
  if (!session || !*session) return std::nullopt;
  platform::MediaSession& s = **session;
  auto props = await(s.media_properties(), limit_);
  if (!props || !*props) return std::nullopt;
  auto title = (*props)->title();
  if (!title) return std::nullopt;
  state::NowPlaying np;
  np.title = base::utf16_to_utf8(*title);
  // A blank title means nothing is playing. The artist, application, status and timeline below may
  // each fail, and then leave their fields at the record's defaults.
  if (base::trim_unicode_space(np.title).empty()) return std::nullopt;
  if (auto artist = (*props)->artist()) np.artist = base::utf16_to_utf8(*artist);
  if (auto app = s.source_app_id()) np.app = media_app_name(base::utf16_to_utf8(*app));
  auto status = s.playback_status();
  np.playing = status && *status == platform::kPlaybackPlaying;
  if (auto timeline = s.timeline()) {
    np.position = whole_seconds(timeline->position);
    np.duration = whole_seconds(timeline->end_time);
  }
  std::string key = np.title + "|" + np.artist;
  if (key != art_key_) {
    // The key is stored before the cover is read, so a failed read is remembered as no cover and
    // costs no more waits during the same track.
    art_key_ = std::move(key);
    auto thumbnail = (*props)->thumbnail();
    art_ = thumbnail ? read_cover(*thumbnail, limit_) : std::nullopt;
  }
  np.art = art_;
  return np;
}

// The copy is made before the lock is released, so the caller's value is not touched by a later
// set().
std::optional<state::NowPlaying> NowPlayingCache::get() const {
  std::lock_guard lock(mu_);
  return value_;
}

void NowPlayingCache::set(const std::optional<state::NowPlaying>& value) {
  std::lock_guard lock(mu_);
  value_ = value;
}

// The cache is read back from the shell after manage, so the caller holds the same object that
// find_now_playing_cache gives.
std::shared_ptr<NowPlayingCache> register_now_playing_cache(shell::Shell& shell) {
  if (auto existing = shell.state<NowPlayingCache>()) return existing;
  shell.manage<NowPlayingCache>(std::make_shared<NowPlayingCache>());
  return shell.state<NowPlayingCache>();
}

std::shared_ptr<NowPlayingCache> find_now_playing_cache(shell::Shell& shell) { return shell.state<NowPlayingCache>(); }

base::Status control_media_session(platform::Media& media, std::string_view action, std::chrono::milliseconds limit) {
  auto manager = await(media.request_manager(), limit);
  if (!manager || !*manager) return state::text_error(kNothingPlaying);
  auto session = (*manager)->current_session();
  if (!session || !*session) return state::text_error(kNothingPlaying);
  using Action = platform::MediaSession::Action;
  // The action is looked at only once there is a session: an unknown one with nothing playing
  // fails with the nothing-playing text.
  Action a;
  if (action == "next") a = Action::kNext;
  else if (action == "prev") a = Action::kPrevious;
  else if (action == "toggle") a = Action::kTogglePlayPause;
  else return base::err("acción desconocida");
  auto failed = [](const std::string& detail) {
    return base::err(std::string(state::pick_text(kNotControlled)) + ": " + detail);
  };
  // The request can fail at once or while its answer is awaited; both give the same translated
  // words followed by the detail.
  auto request = (*session)->request(a);
  if (!request) return failed(request.error());
  if (auto done = await(std::move(*request), limit); !done) return failed(done.error());
  return {};
}

}  // namespace isla
