// Now playing: the current media session read as the pages see it, the last value sent, and the
// play, pause and skip requests. Every wait on an application's answer has a time limit, so an
// application that never answers costs a reading at most that long and is then taken as silent.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "shell/shell.h"
#include "state/payloads.h"

namespace isla {

// How long one wait on the media sessions may take.
inline constexpr std::chrono::milliseconds kMediaWait{1500};
// The largest cover that is read.
inline constexpr std::uint64_t kMaxCoverBytes = 4'000'000;

// The display name of a playing application from its application user model id
// ("Spotify.exe" gives "Spotify", "Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic" the
// Media Player in the UI language).
std::string media_app_name(std::string_view app_id);

// The cover as a data URL; none when it is missing, empty, larger than kMaxCoverBytes or fails
// to read.
std::optional<std::string> read_cover(platform::MediaThumbnail& thumbnail, std::chrono::milliseconds limit);

// Equal in every field the pages see.
bool same_now_playing(const std::optional<state::NowPlaying>& a, const std::optional<state::NowPlaying>& b);

// Reads the current media session. Keeps its session manager and the cover of the last track,
// read again only when the title or the artist changes. One per reading thread.
class NowPlayingReader {
 public:
  NowPlayingReader(platform::Media& media, std::chrono::milliseconds limit) : media_(media), limit_(limit) {}
  // Asks for the session manager; read() asks again while there is none.
  void request_manager();
  std::optional<state::NowPlaying> read();

 private:
  platform::Media& media_;
  std::chrono::milliseconds limit_;
  std::unique_ptr<platform::MediaSessionManager> manager_;
  std::string art_key_;
  std::optional<std::string> art_;
};

// The value the media feed sent last, for media_now. Its lock is held for a copy only.
class NowPlayingCache {
 public:
  std::optional<state::NowPlaying> get() const;
  void set(const std::optional<state::NowPlaying>& value);

 private:
  mutable std::mutex mu_;
  std::optional<state::NowPlaying> value_;
};

// Registered with the shell at set-up (once; a second registration returns the first).
std::shared_ptr<NowPlayingCache> register_now_playing_cache(shell::Shell& shell);
// The registered cache, or nullptr.
std::shared_ptr<NowPlayingCache> find_now_playing_cache(shell::Shell& shell);

// "next", "prev" or "toggle" on the current session; waits for the application's answer at
// most `limit` per step. Whether the application took the request is not looked at.
base::Status control_media_session(platform::Media& media, std::string_view action,
                                   std::chrono::milliseconds limit = kMediaWait);

}  // namespace isla
