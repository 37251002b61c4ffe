/*
 * Simulates a computer's current media session, with faults that can be set on its calls. SimMedia
 * holds the live state under `core_.mu`, while the manager and session objects keep only a
 * reference to it and, for a session, an id that is looked up again on each call. Properties,
 * thumbnails and streams carry their own copy of the track, so later skips don't alter them. A
 * call first takes any fault set on its name, through `fail_now` when it answers at once or
 * `operation` when it is asynchronous. `apply_media_control` drives the same state from JSON,
 * checking the arguments before it changes anything.
 */
#include "platform/sim/sim_media_sessions.h"

#include <algorithm>
#include <cmath>

#include "base/base64.h"
#include "base/utf16.h"
#include "platform/sim/json_util.h"
#include "platform/sim/sim_platform.h"

namespace sim {
using base::Json;
using platform::MediaSession;
using Action = platform::MediaSession::Action;
using Lock = std::unique_lock<std::mutex>;

namespace {

// Ticks are 100 ns long, so 2.5 seconds is 25,000,000 ticks.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

// An operation whose outcome is settled when it is built; only the waiting is simulated, with no
// thread behind it.
template <class T>
class SimOperation final : public platform::AsyncOperation<T> {
 public:
  // `ready_after` nullopt: the operation never completes.
  SimOperation(base::Clock& clock, std::optional<std::chrono::milliseconds> ready_after, base::Result<T> result)
      : clock_(clock), ready_after_(ready_after), result_(std::move(result)) {}

  // Compares the whole delay with each limit afresh. With a delay of 300 ms, a limit of 200 ms
  // sleeps 200 ms and fails, while a limit of 300 ms sleeps 300 ms and succeeds. A timeout leaves
  // the result in place, so a later wait with a longer limit can still get it.
  base::Result<T> wait_for(std::chrono::milliseconds limit) override {
    if (taken_) return base::err("the operation's result was already taken");
    if (!ready_after_ || *ready_after_ > limit) {
      clock_.sleep_for(limit, {});
      return base::err("the application did not answer in time");
    }
    if (ready_after_->count() > 0) clock_.sleep_for(*ready_after_, {});
    // The result is moved out below, so this flag keeps a second wait from returning an emptied
    // value.
    taken_ = true;
    return std::move(result_);
  }

 private:
  base::Clock& clock_;
  std::optional<std::chrono::milliseconds> ready_after_;
  base::Result<T> result_;
  bool taken_ = false;
};

constexpr const char* kSessionGone = "the media session has closed";

class SimStream final : public platform::MediaStream {
 public:
  SimStream(SimMedia& media, SimTrack track) : media_(media), track_(std::move(track)) {}
  base::Result<std::uint64_t> size() override {
    QB_TRY_OK(media_.fail_now("size"));
    // The claimed size wins over the real one. With a claim of 5000 and a cover of 100 bytes this
    // returns 5000, and a `load` of that many bytes then fails.
    return track_.cover_size.value_or(track_.cover.size());
  }
  base::Result<std::u16string> content_type() override {
    QB_TRY_OK(media_.fail_now("content_type"));
    return track_.cover_type;
  }
  // Each load starts at the first byte, since the stream keeps no read position. Asking for fewer
  // bytes than the cover has gives its beginning; asking for more is an error, not a short read.
  platform::Async<std::vector<std::uint8_t>> load(std::uint32_t count) override {
    return media_.operation<std::vector<std::uint8_t>>("load", [&]() -> base::Result<std::vector<std::uint8_t>> {
      if (count > track_.cover.size()) return base::err("the stream ended early");
      return std::vector<std::uint8_t>(track_.cover.begin(), track_.cover.begin() + count);
    });
  }

 private:
  SimMedia& media_;
  SimTrack track_;
};

class SimThumbnail final : public platform::MediaThumbnail {
 public:
  SimThumbnail(SimMedia& media, SimTrack track) : media_(media), track_(std::move(track)) {}
  // The lambda may capture by reference because `operation` runs it before returning and never
  // stores it.
  platform::Async<std::unique_ptr<platform::MediaStream>> open_read() override {
    return media_.operation<std::unique_ptr<platform::MediaStream>>(
        "open_read", [&] { return base::Result<std::unique_ptr<platform::MediaStream>>(std::make_unique<SimStream>(media_, track_)); });
  }

 private:
  SimMedia& media_;
  SimTrack track_;
};

// The properties as they were when they were asked for.
class SimProperties final : public platform::MediaProperties {
 public:
  SimProperties(SimMedia& media, SimTrack track) : media_(media), track_(std::move(track)) {}
  base::Result<std::u16string> title() override {
    QB_TRY_OK(media_.fail_now("title"));
    return track_.title;
  }
  base::Result<std::u16string> artist() override {
    QB_TRY_OK(media_.fail_now("artist"));
    return track_.artist;
  }
  std::unique_ptr<platform::MediaThumbnail> thumbnail() override {
    // The empty cover is tested first, so a track without one doesn't use up a counted "thumbnail"
    // fault. Both cases give null, as this method has no way to return an error.
    if (track_.cover.empty() || !media_.fail_now("thumbnail").ok()) return nullptr;
    return std::make_unique<SimThumbnail>(media_, track_);
  }

 private:
  SimMedia& media_;
  SimTrack track_;
};

class SimSession final : public MediaSession {
 public:
  SimSession(SimMedia& media, std::uint64_t id) : media_(media), id_(id) {}

  // The track is copied while the operation is being made. If the session has gone by then, the
  // operation completes with an error instead of properties.
  platform::Async<std::unique_ptr<platform::MediaProperties>> media_properties() override {
    using R = base::Result<std::unique_ptr<platform::MediaProperties>>;
    return media_.operation<std::unique_ptr<platform::MediaProperties>>("media_properties", [&]() -> R {
      auto track = media_.current_track(id_);
      if (!track) return base::err(kSessionGone);
      return std::unique_ptr<platform::MediaProperties>(std::make_unique<SimProperties>(media_, std::move(track->track)));
    });
  }
  base::Result<std::u16string> source_app_id() override {
    QB_TRY_OK(media_.fail_now("app_id"));
    auto id = media_.app_id(id_);
    if (!id) return base::err(kSessionGone);
    return *id;
  }
  base::Result<int> playback_status() override {
    QB_TRY_OK(media_.fail_now("playback"));
    auto playing = media_.playing(id_);
    if (!playing) return base::err(kSessionGone);
    return *playing ? platform::kPlaybackPlaying : 5;
  }
  base::Result<platform::MediaTimeline> timeline() override {
    QB_TRY_OK(media_.fail_now("timeline"));
    auto t = media_.timeline(id_);
    if (!t) return base::err(kSessionGone);
    return *t;
  }
  // There are two places to fail. A fault on "next_call" makes this method itself return an error,
  // while one on "next" gives back an operation that fails, is late or never completes. A session
  // that has gone is neither: the operation succeeds with false.
  base::Result<platform::Async<bool>> request(Action action) override {
    const std::string call = action == Action::kNext ? "next" : action == Action::kPrevious ? "previous" : "toggle";
    QB_TRY_OK(media_.fail_now(call + "_call"));
    return media_.operation<bool>(call, [&] { return base::Result<bool>(media_.request(id_, action)); });
  }

 private:
  SimMedia& media_;
  std::uint64_t id_;
};

class SimManager final : public platform::MediaSessionManager {
 public:
  explicit SimManager(SimMedia& media) : media_(media) {}
  // No session is a success holding a null pointer, so callers must test the pointer as well as
  // the result.
  base::Result<std::unique_ptr<MediaSession>> current_session() override {
    QB_TRY_OK(media_.fail_now("current_session"));
    auto id = media_.current_id();
    if (!id) return std::unique_ptr<MediaSession>();
    return std::unique_ptr<MediaSession>(std::make_unique<SimSession>(media_, *id));
  }

 private:
  SimMedia& media_;
};

bool is_async(std::string_view call) {
  return std::find(std::begin(SimMedia::kAsyncCalls), std::end(SimMedia::kAsyncCalls), call) != std::end(SimMedia::kAsyncCalls);
}

}  // namespace

// Takes at most one fault for the call, then decides whether `make` runs at all. A delayed call
// still runs `make` now: a skip delayed by 500 ms changes the track at once and only its answer is
// late.
template <class T>
platform::Async<T> SimMedia::operation(std::string_view call, std::function<base::Result<T>()> make) {
  std::optional<MediaFault> fault;
  {
    // The lock ends with this block because `make` may call `current_track` or `request`, which
    // lock the same mutex; holding it across `make` would deadlock.
    Lock l(core_.mu);
    fault = take_fault(call);
  }
  // A call that fails or never completes has no effect.
  if (!fault) return std::make_unique<SimOperation<T>>(clock_, std::chrono::milliseconds(0), make());
  if (fault->kind == MediaFault::Kind::kFail)
    return std::make_unique<SimOperation<T>>(clock_, std::chrono::milliseconds(0), base::err(std::string(call) + " failed"));
  if (fault->kind == MediaFault::Kind::kHang)
    return std::make_unique<SimOperation<T>>(clock_, std::nullopt, base::err("never answered"));
  return std::make_unique<SimOperation<T>>(clock_, fault->delay, make());
}

platform::Async<std::unique_ptr<platform::MediaSessionManager>> SimMedia::request_manager() {
  return operation<std::unique_ptr<platform::MediaSessionManager>>("request_manager", [this] {
    return base::Result<std::unique_ptr<platform::MediaSessionManager>>(std::make_unique<SimManager>(*this));
  });
}

// The kind of the fault isn't looked at, because `set_fault` accepts only kFail for the calls that
// answer at once. Asking counts as a use, so call this once for each simulated call.
base::Status SimMedia::fail_now(std::string_view call) {
  Lock l(core_.mu);
  if (auto f = take_fault(call)) return base::err(std::string(call) + " failed");
  return {};
}

// Uses up one count and forgets the fault when none is left. With a count of 2, the first call
// leaves 1, the second reaches 0 and erases the entry, and the third finds nothing. A negative
// count is never lowered, so that fault stays until it is replaced or cleared.
std::optional<MediaFault> SimMedia::take_fault(std::string_view call) {
  auto it = faults_.find(call);
  if (it == faults_.end()) return std::nullopt;
  // Copied before the erase below, which would leave `it` dangling.
  MediaFault f = it->second;
  if (it->second.count > 0 && --it->second.count == 0) faults_.erase(it);
  return f;
}

// A session object made before the latest `start` has an older id, so it finds null here even
// though another session is playing. The pointer is good only while the lock is held.
SimMedia::Session* SimMedia::find_locked(std::uint64_t id) { return session_ && session_->id == id ? &*session_ : nullptr; }

// The playhead is worked out on demand from the last fixed point. If `position_at` is 20,000,000
// and 1.5 s have passed while playing, 1,500,000,000 ns / 100 adds 15,000,000 ticks, giving
// 35,000,000. It stops at the track's end and doesn't move on to the next track; a duration of 0
// sets no end.
std::int64_t SimMedia::position_locked(const Session& s) const {
  std::int64_t pos = s.position_at;
  if (s.spec.playing) pos += (clock_.monotonic() - s.since).count() / 100;
  const std::int64_t end = s.spec.tracks[s.index].duration_ticks;
  return end > 0 ? std::min(pos, end) : pos;
}

// Needs at least one track, as `n` is a divisor; `start` ensures that. Skipping leaves playing or
// paused as it was.
void SimMedia::act_locked(Session& s, Action action) {
  const std::size_t n = s.spec.tracks.size();
  if (action == Action::kTogglePlayPause) {
    // The elapsed time must be folded in before the flag flips, because `position_locked` adds it
    // only while playing. Flipping first would lose the time played since `since`.
    s.position_at = position_locked(s);
    s.spec.playing = !s.spec.playing;
  } else {
    // Adding `n - 1` steps back without taking an unsigned index below zero: from 0 of 3 tracks,
    // (0 + 2) % 3 is 2. With a single track both skips restart it.
    s.index = action == Action::kNext ? (s.index + 1) % n : (s.index + n - 1) % n;
    s.position_at = 0;
  }
  // Both branches have just set `position_at`, so the time it belongs to must move with it, or the
  // elapsed time would be counted again.
  s.since = clock_.monotonic();
}

// Replaces any current session. Ids only go up, so objects of the replaced session report it as
// closed instead of acting on the new one.
void SimMedia::start(SimSessionSpec spec) {
  if (spec.tracks.empty()) spec.tracks.push_back({});
  Lock l(core_.mu);
  session_ = Session{next_id_++, std::move(spec), 0, 0, clock_.monotonic()};
  // Read from the stored session, since `spec` has been moved from.
  session_->position_at = session_->spec.position_ticks;
  core_.journal.add("media_start", {{"app", base::utf16_to_utf8(session_->spec.app_id)}});
}

// Unlike `request`, this writes nothing to the journal, which keeps the application's own buttons
// apart from requests made through a session object.
base::Status SimMedia::act(Action action) {
  Lock l(core_.mu);
  if (!session_) return base::err("no media session");
  act_locked(*session_, action);
  return {};
}

void SimMedia::stop() {
  Lock l(core_.mu);
  session_.reset();
  core_.journal.add("media_stop", Json::object());
}

// The change and its journal entry share one lock, so entries stand in the order in which the
// requests took effect. A request on a session that has gone leaves no entry.
bool SimMedia::request(std::uint64_t session, Action action) {
  Lock l(core_.mu);
  Session* s = find_locked(session);
  if (!s) return false;
  act_locked(*s, action);
  const char* name = action == Action::kNext ? "next" : action == Action::kPrevious ? "previous" : "toggle";
  core_.journal.add("media_request", {{"action", name}, {"app", base::utf16_to_utf8(s->spec.app_id)}});
  return true;
}

std::optional<std::uint64_t> SimMedia::current_id() {
  Lock l(core_.mu);
  if (!session_) return std::nullopt;
  return session_->id;
}

// Gives out a copy, so the caller can use the track after the lock is released and the session has
// moved on.
std::optional<SimMedia::Track> SimMedia::current_track(std::uint64_t session) {
  Lock l(core_.mu);
  Session* s = find_locked(session);
  if (!s) return std::nullopt;
  return Track{s->id, s->spec.tracks[s->index]};
}

std::optional<bool> SimMedia::playing(std::uint64_t session) {
  Lock l(core_.mu);
  Session* s = find_locked(session);
  if (!s) return std::nullopt;
  return s->spec.playing;
}

std::optional<platform::MediaTimeline> SimMedia::timeline(std::uint64_t session) {
  Lock l(core_.mu);
  Session* s = find_locked(session);
  if (!s) return std::nullopt;
  // Both values are read under one lock, so the position can't belong to one track and the
  // duration to another.
  return platform::MediaTimeline{position_locked(*s), s->spec.tracks[s->index].duration_ticks};
}

std::optional<std::u16string> SimMedia::app_id(std::uint64_t session) {
  Lock l(core_.mu);
  Session* s = find_locked(session);
  if (!s) return std::nullopt;
  return s->spec.app_id;
}

// A fault replaces the earlier one for that name, count included. Either nullopt or a count of 0
// clears it, so no stored fault has a count of 0, which `take_fault` relies on.
base::Status SimMedia::set_fault(std::string_view call, std::optional<MediaFault> fault) {
  const bool async = is_async(call);
  const bool known = async || std::find(std::begin(kCalls), std::end(kCalls), call) != std::end(kCalls);
  if (!known) return base::err("no media call `" + std::string(call) + "`");
  if (fault && fault->kind != MediaFault::Kind::kFail && !async)
    return base::err("`" + std::string(call) + "` answers at once: it can only fail");
  Lock l(core_.mu);
  if (fault && fault->count != 0)
    faults_.insert_or_assign(std::string(call), *fault);
  else
    faults_.erase(std::string(call));
  return {};
}

Json SimMedia::state_json() {
  Lock l(core_.mu);
  if (!session_) return nullptr;
  const auto& s = *session_;
  const SimTrack& t = s.spec.tracks[s.index];
  return Json{{"app", base::utf16_to_utf8(s.spec.app_id)},
              {"title", base::utf16_to_utf8(t.title)},
              {"artist", base::utf16_to_utf8(t.artist)},
              {"playing", s.spec.playing},
              {"position", static_cast<double>(position_locked(s)) / kTicksPerSecond},
              {"duration", static_cast<double>(t.duration_ticks) / kTicksPerSecond},
              {"track", s.index}};
}

namespace {

// Turns seconds into ticks, rounded to the nearest: 1.25 becomes 12,500,000. A key left out counts
// as 0.
base::Result<std::int64_t> seconds_arg(const Json& args, const char* key) {
  if (!args.contains(key)) return std::int64_t{0};
  const Json& v = args[key];
  // Written as a negated `>=` so that NaN is refused too. The upper limit of 1e9 seconds gives
  // 1e16 ticks, well inside 64 bits.
  if (!v.is_number() || !(v.get<double>() >= 0) || v.get<double>() > 1e9)
    return base::err(std::string("`") + key + "` must be a number of seconds");
  return static_cast<std::int64_t>(std::llround(v.get<double>() * kTicksPerSecond));
}

base::Result<SimTrack> track_arg(const Json& j) {
  if (!j.is_object()) return base::err("a track must be an object");
  SimTrack t;
  QB_TRY(title, get_string(j, "title"));
  t.title = base::utf8_to_utf16(*title);
  QB_TRY(artist, get_opt_string(j, "artist"));
  t.artist = base::utf8_to_utf16(artist->value_or(""));
  QB_TRY(cover, get_opt_string(j, "cover"));
  if (*cover) {
    QB_TRY(bytes, base::decode_base64(**cover));
    t.cover.assign(bytes->begin(), bytes->end());
  }
  QB_TRY(type, get_opt_string(j, "coverType"));
  t.cover_type = base::utf8_to_utf16(type->value_or("image/png"));
  if (j.contains("coverSize")) {
    if (!j["coverSize"].is_number_unsigned()) return base::err("`coverSize` must be a count of bytes");
    t.cover_size = j["coverSize"].get<std::uint64_t>();
  }
  QB_TRY(duration, seconds_arg(j, "duration"));
  t.duration_ticks = *duration;
  return t;
}

// The top-level fields describe the first track and `queue` adds the ones after it, so the list is
// never empty. One bad entry fails the whole request.
base::Result<SimSessionSpec> session_arg(const Json& args) {
  SimSessionSpec spec;
  QB_TRY(first, track_arg(args));
  spec.tracks.push_back(std::move(*first));
  if (args.contains("queue")) {
    if (!args["queue"].is_array()) return base::err("`queue` must be a list of tracks");
    for (const Json& j : args["queue"]) {
      QB_TRY(t, track_arg(j));
      spec.tracks.push_back(std::move(*t));
    }
  }
  QB_TRY(app, get_opt_string(args, "app"));
  spec.app_id = base::utf8_to_utf16(app->value_or("Spotify.exe"));
  QB_TRY(playing, get_bool_or(args, "playing", true));
  spec.playing = *playing;
  QB_TRY(position, seconds_arg(args, "position"));
  // Not compared with the duration here; `position_locked` caps it on reading when the duration is
  // known.
  spec.position_ticks = *position;
  return spec;
}

base::Result<std::optional<MediaFault>> fault_arg(const Json& args) {
  QB_TRY(kind, get_string(args, "kind"));
  // A success holding nullopt, which `set_fault` takes as a request to clear. It returns before
  // `ms` and `count` are read, so those are ignored.
  if (*kind == "none") return std::optional<MediaFault>();
  MediaFault f;
  if (*kind == "fail") f.kind = MediaFault::Kind::kFail;
  else if (*kind == "delay") f.kind = MediaFault::Kind::kDelay;
  else if (*kind == "hang") f.kind = MediaFault::Kind::kHang;
  else return base::err("`kind` must be fail, delay, hang or none");
  if (args.contains("ms")) {
    QB_TRY(ms, get_int(args, "ms"));
    if (*ms < 0 || *ms > 600000) return base::err("`ms` must be from 0 to 600000");
    // Only a delay uses this value. A delay without `ms` keeps 0 and so answers at once.
    f.delay = std::chrono::milliseconds(*ms);
  }
  if (args.contains("count")) {
    QB_TRY(count, get_int(args, "count"));
    if (*count < 0 || *count > 1000000) return base::err("`count` must not be negative");
    f.count = static_cast<int>(*count);
  }
  return std::optional(f);
}

}  // namespace

// The outer optional says whether the operation belongs here, the inner result whether it worked.
// The cast is to a reference, so it throws if the platform's media isn't a SimMedia.
std::optional<base::Result<Json>> apply_media_control(SimPlatform& sim, std::string_view op, const Json& args) {
  auto& media = dynamic_cast<SimMedia&>(sim.media());
  auto done = [](const base::Status& s) -> base::Result<Json> {
    if (!s) return base::err(s.error());
    return Json::object();
  };
  if (op == "media_start") {
    // Parsed in full before `start`, so bad arguments leave the current session as it was.
    auto spec = session_arg(args);
    if (!spec) return base::Result<Json>(base::err(spec.error()));
    media.start(std::move(*spec));
    return Json::object();
  }
  if (op == "media_play_pause") return done(media.act(Action::kTogglePlayPause));
  if (op == "media_next") return done(media.act(Action::kNext));
  if (op == "media_previous") return done(media.act(Action::kPrevious));
  if (op == "media_stop") {
    media.stop();
    return Json::object();
  }
  if (op == "media_fault") {
    auto call = get_string(args, "call");
    if (!call) return base::Result<Json>(base::err(call.error()));
    auto fault = fault_arg(args);
    if (!fault) return base::Result<Json>(base::err(fault.error()));
    return done(media.set_fault(*call, *fault));
  }
  if (op == "media_state") return media.state_json();
  return std::nullopt;
}

}  // namespace sim
