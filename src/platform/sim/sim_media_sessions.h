// The media sessions of the sim computer: at most one current session, the application that
// plays with its list of tracks, playing or paused, its playhead running on the sim's clock.
// Every call the core can make can be set to fail, and the asynchronous ones to answer late or
// never. The core's play, pause and skip requests change the session and are journalled.
//
// Control operations (apply_media_control):
//   media_start  {title, artist?, app?, cover?, coverType?, coverSize?, duration?, position?,
//                 playing?, queue?: [{title, artist?, cover?, coverType?, coverSize?, duration?}]}
//                a new current session; cover is Base64, coverSize the size its stream claims,
//                duration and position in seconds; next and previous go round the tracks
//   media_play_pause / media_next / media_previous {}   what the application's own buttons do
//   media_stop   {}                                    the session goes away
//   media_fault  {call, kind: "fail"|"delay"|"hang"|"none", ms?, count?}   count: every call
//                when left out; delay and hang only for the asynchronous calls
//   media_state  {} -> the session {app, title, artist, playing, position, duration, track} or null
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "base/result.h"
#include "platform/devices.h"
#include "platform/sim/core.h"

namespace sim {

class SimPlatform;

struct SimTrack {
  std::u16string title;
  std::u16string artist;
  std::vector<std::uint8_t> cover;  // empty: no thumbnail
  std::u16string cover_type;
  std::optional<std::uint64_t> cover_size;  // what the stream reports, when not the cover's own size
  std::int64_t duration_ticks = 0;          // 100-ns ticks
};

struct SimSessionSpec {
  std::u16string app_id;
  std::vector<SimTrack> tracks;  // at least one
  bool playing = true;
  std::int64_t position_ticks = 0;
};

// How the calls of one name behave for the next `count` calls (every call when negative).
struct MediaFault {
  enum class Kind { kFail, kDelay, kHang };
  Kind kind = Kind::kFail;
  std::chrono::milliseconds delay{0};
  int count = -1;
};

class SimMedia final : public platform::Media {
 public:
  // The calls a fault can be set on; the first ones are asynchronous.
  static constexpr std::string_view kAsyncCalls[] = {"request_manager", "media_properties", "open_read", "load",
                                                     "next", "previous", "toggle"};
  // The skips and the toggle can also fail at once, as "next_call" and so on.
  static constexpr std::string_view kCalls[] = {"current_session", "title", "artist", "app_id", "playback",
                                                "timeline", "thumbnail", "size", "content_type",
                                                "next_call", "previous_call", "toggle_call"};

  SimMedia(Core& core, base::Clock& clock) : core_(core), clock_(clock) {}

  platform::Async<std::unique_ptr<platform::MediaSessionManager>> request_manager() override;

  void start(SimSessionSpec spec);
  base::Status act(platform::MediaSession::Action action);
  void stop();
  base::Status set_fault(std::string_view call, std::optional<MediaFault> fault);
  base::Json state_json();

  // ---- for the session objects
  struct Track {
    std::uint64_t session = 0;
    SimTrack track;
  };
  // A fault's error for `call`, taken now.
  base::Status fail_now(std::string_view call);
  // The operation of an asynchronous call, `make` giving its result unless a fault stops it.
  template <class T>
  platform::Async<T> operation(std::string_view call, std::function<base::Result<T>()> make);
  std::optional<std::uint64_t> current_id();
  std::optional<Track> current_track(std::uint64_t session);
  std::optional<bool> playing(std::uint64_t session);
  std::optional<platform::MediaTimeline> timeline(std::uint64_t session);
  std::optional<std::u16string> app_id(std::uint64_t session);
  // The core's request on a session; false when it has gone.
  bool request(std::uint64_t session, platform::MediaSession::Action action);

 private:
  struct Session {
    std::uint64_t id = 0;
    SimSessionSpec spec;
    std::size_t index = 0;
    std::int64_t position_at = 0;     // playhead at `since`
    std::chrono::nanoseconds since{};  // on the sim clock
  };
  // Under core_.mu.
  std::optional<MediaFault> take_fault(std::string_view call);
  std::int64_t position_locked(const Session& s) const;
  void act_locked(Session& s, platform::MediaSession::Action action);
  Session* find_locked(std::uint64_t id);

  Core& core_;
  base::Clock& clock_;
  std::optional<Session> session_;  // under core_.mu
  std::map<std::string, MediaFault, std::less<>> faults_;
  std::uint64_t next_id_ = 1;
};

// The media operations above; nullopt for any other operation.
std::optional<base::Result<base::Json>> apply_media_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
