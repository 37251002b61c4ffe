// Now playing over the sim's media sessions: what a reading gives, when the feed sends, the
// cover rules, media control, and an application that never answers.
#include "base/utf16.h"
#include "isla/media_feed.h"
#include "isla_fixture.h"
#include "platform/sim/control.h"
#include "platform/sim/sim_media_sessions.h"

namespace {
using namespace isla_test;

// Checks how an application id becomes a readable name, then drives the now-playing feed by hand
// over the sim's media sessions. A test sets up a session or a fault, ticks the feed, and compares
// the events sent with what media_now answers. The feed remembers its last value between ticks, so
// the order of steps within a test matters: a payload is expected when the value changed or when
// media_resend asks for one. The UI language is set outside the fixture and outlasts a test, so
// the tests that change it put English back.
TEST(MediaAppName, ComesFromTheLastPartOfTheApplicationId) {
  struct Case {
    const char* id;
    state::UiLang lang;
    const char* name;
  };
  // The name is the part after the last dot or exclamation mark, with the .exe ending gone and the
  // first letter raised, unless the player has a name of its own. Endings in both cases can go, so
  // x.EXE.exe gives X, but in a.exe.exe.EXE a lower-case exe is left as the last part and becomes
  // Exe. Raising ß gives two letters, SS. An id without a dot stays whole.
  const Case cases[] = {
      {"Spotify.exe", state::UiLang::kEnglish, "Spotify"},
      {"MSEdge", state::UiLang::kEnglish, "Edge"},
      {"chrome", state::UiLang::kEnglish, "Chrome"},
      {"308046B0AF4A39CB", state::UiLang::kEnglish, "308046B0AF4A39CB"},
      {"vendor.player.exe", state::UiLang::kEnglish, "Player"},
      {"Some.App_1abc!Some.ZuneMusic", state::UiLang::kEnglish, "Media Player"},
      {"Some.App_1abc!Some.ZuneMusic", state::UiLang::kFrench, "Lecteur multimédia"},
      {"x.EXE.exe", state::UiLang::kEnglish, "X"},
      {"a.exe.exe.EXE", state::UiLang::kEnglish, "Exe"},
      {"ßound", state::UiLang::kEnglish, "SSound"},
      {"", state::UiLang::kEnglish, ""},
  };
  for (const auto& c : cases) {
    state::set_ui_lang(c.lang);
    EXPECT_EQ(isla::media_app_name(c.id), c.name) << c.id;
  }
  // Later tests in the same process expect English texts.
  state::set_ui_lang(state::UiLang::kEnglish);
}

class MediaFeedTest : public IslaTest {
 protected:
  // How long the feed waits for an answer from an application. It is short so that the calls made
  // to hang cost little, yet leaves room for the 5 ms reply that has to be accepted.
  static constexpr auto kLimit = std::chrono::milliseconds(30);

  // The window has to exist before the first tick, because the feed reads nothing without one. The
  // shell it is made on comes from start, so that call goes first.
  void SetUp() override {
    IslaTest::SetUp();
    start();
    isla::register_now_playing_cache(*sh_);
    ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
  }
  isla::Env feed_env() { return isla::Env{*sh_, *sim_, clock_, *isla_}; }
  // Replaces the feed with one that has no earlier media or power reading. The media manager is
  // already asked for here, so a fault on request_manager must be set before this call.
  void make_feed() { feed_ = std::make_unique<isla::MediaFeed>(feed_env(), kLimit); }
  // Hides the fixture's tick, which drives the watcher; no watcher is started here. The feed is
  // made on first use, so a test can arrange the sim beforehand. Neither clock moves.
  void tick(int n = 1) {
    if (!feed_) make_feed();
    for (int i = 0; i < n; ++i) feed_->tick();
  }
  // A refused operation fails the test but does not stop it; the caller then gets a null value.
  Json control(const std::string& op, const Json& args = Json::object()) {
    auto r = sim::apply_control(*sim_, op, args);
    EXPECT_TRUE(r.ok()) << op << ": " << r.error();
    return r.ok() ? *r : Json();
  }
  // Direct access for tracks set up with raw UTF-16 units, cover bytes and a claimed size. The
  // cast throws if the media service is not the sim's.
  sim::SimMedia& media() { return dynamic_cast<sim::SimMedia&>(sim_->media()); }
  // A paused song, so that its playhead stands still.
  void song(const std::string& title, const std::string& artist = "Nova Lane", Json extra = Json::object()) {
    Json args{{"title", title}, {"artist", artist}, {"app", "Spotify.exe"}, {"playing", false}, {"duration", 200}};
    // The extra values are assigned last, so they win over the defaults above, such as playing or
    // app.
    for (const auto& [k, v] : extra.items()) args[k] = v;
    control("media_start", args);
  }
  // Compares payloads as serialized text, so key order and number format count as well: 123.0 is
  // not 123.
  std::vector<std::string> texts(const std::string& event) {
    std::vector<std::string> out;
    for (const auto& e : sent(event)) out.push_back(base::to_json(e.payload));
    return out;
  }
  std::string media_now() { return base::to_json(*call("isla", "media_now")); }

  std::unique_ptr<isla::MediaFeed> feed_;
};

TEST_F(MediaFeedTest, ASongIsSentToTheIslandAndEveryWindowAndKeptForMediaNow) {
  EXPECT_EQ(media_now(), "null") << "before the first send";
  tick(2);
  // The feed starts out with nothing playing, so reading nothing again is no change and no null is
  // sent.
  EXPECT_TRUE(sent("isla:media").empty()) << "nothing played, nothing changed";

  // "hi" in Base64; a position of 1,239,999,999 ticks is 123 whole seconds.
  song("Río <b>", "", {{"cover", "aGk="}, {"coverType", "image/jpeg"}, {"position", 123.9999999}, {"app", "MSEdge"}});
  tick();
  const std::string want =
      R"({"title":"Río <b>","artist":"","app":"Edge","playing":false,"position":123.0,"duration":200.0,"art":"data:image/jpeg;base64,aGk="})";
  EXPECT_EQ(texts("isla:media"), std::vector<std::string>{want});
  ASSERT_EQ(sent("tovask:media").size(), 1u);
  EXPECT_EQ(sent("tovask:media")[0].label, "") << "to every window";
  EXPECT_EQ(sent("isla:media")[0].label, "isla");
  EXPECT_EQ(media_now(), want);

  tick(3);
  EXPECT_EQ(sent("isla:media").size(), 1u) << "a paused song is sent once";

  control("media_stop");
  tick(3);
  EXPECT_EQ(texts("isla:media"), (std::vector<std::string>{want, "null"})) << "one null when it goes away";
  EXPECT_EQ(texts("tovask:media").back(), "null");
  EXPECT_EQ(media_now(), "null");
}

TEST_F(MediaFeedTest, ABlankTitleIsNothingPlayingAndFailedReadsGiveEmptyFields) {
  song("   ");
  tick();
  EXPECT_TRUE(sent("isla:media").empty()) << "white space only: still nothing playing";

  song("Song", "Band");
  // These faults leave the title readable. Each failed read falls back to its own empty value
  // instead of dropping the song, and only the title fault further down turns the whole reading
  // into null.
  control("media_fault", {{"call", "artist"}, {"kind", "fail"}});
  control("media_fault", {{"call", "app_id"}, {"kind", "fail"}});
  control("media_fault", {{"call", "timeline"}, {"kind", "fail"}});
  control("media_fault", {{"call", "playback"}, {"kind", "fail"}});
  tick();
  EXPECT_EQ(texts("isla:media").back(),
            R"({"title":"Song","artist":"","app":"","playing":false,"position":0.0,"duration":0.0,"art":null})");
  control("media_fault", {{"call", "title"}, {"kind", "fail"}});
  tick();
  EXPECT_EQ(texts("isla:media").back(), "null") << "no title, nothing playing";
}

TEST_F(MediaFeedTest, TextsComeFromUtf16WithUnpairedHalvesReplaced) {
  sim::SimTrack t;
  // The two lone surrogates each become U+FFFD, while the proper pair for U+1F3B5 must come
  // through whole.
  t.title = std::u16string(u"A") + char16_t(0xD800) + u"B" + char16_t(0xDC00) + u"\U0001F3B5";
  t.artist = u"Ż";
  // The part after the exclamation mark is the name, so the lone half at its end shows that the id
  // goes through the same replacement.
  media().start({std::u16string(u"x!Player") + char16_t(0xDFFF), {t}, false, 0});
  tick();
  const Json m = payloads("isla:media").back();
  EXPECT_EQ(m["title"], "A\uFFFDB\uFFFD\U0001F3B5");
  EXPECT_EQ(m["artist"], "Ż");
  EXPECT_EQ(m["app"], "Player\uFFFD");
}

// A page may replace its whole record with each payload, so every one carries the cover, also
// while only the playhead moves.
TEST_F(MediaFeedTest, EveryPayloadCarriesTheCoverAndAResendSendsItAgain) {
  song("One", "Band", {{"cover", "AAEC"}, {"playing", true}});
  tick();
  for (int i = 0; i < 2; ++i) {
    // Moves the sim's own clock, which the playhead follows, and not the fixture's manual clock.
    // One whole second changes the position sent.
    ASSERT_TRUE(sim_->advance_clock(std::chrono::seconds(1)));
    tick();
  }
  song("One", "Other band", {{"cover", "AAEC"}});  // read again, the same picture
  tick();
  const std::vector<std::string> keys{"title", "artist", "app", "playing", "position", "duration", "art"};
  for (const char* event : {"isla:media", "tovask:media"}) {
    const auto media = payloads(event);
    // One for the start, two for the seconds that passed and one for the new artist.
    ASSERT_EQ(media.size(), 4u) << event;
    for (const auto& m : media) {
      std::vector<std::string> got;
      for (const auto& [k, v] : m.items()) got.push_back(k);
      EXPECT_EQ(got, keys) << event;
      EXPECT_EQ(m["art"], "data:image/png;base64,AAEC") << event << " at " << m["position"];
    }
  }

  isla_->media_resend = true;
  tick();
  ASSERT_EQ(payloads("isla:media").size(), 5u) << "unchanged, sent again for the new page";
  EXPECT_EQ(payloads("isla:media")[4]["art"], "data:image/png;base64,AAEC");
  EXPECT_FALSE(isla_->media_resend) << "consumed";
  // With the flag used up, the unchanged song is quiet again.
  tick();
  EXPECT_EQ(payloads("isla:media").size(), 5u);
}

TEST_F(MediaFeedTest, CoverRules) {
  struct Case {
    const char* what;
    std::size_t bytes;
    std::optional<std::uint64_t> claimed;
    std::u16string type;
    std::optional<std::string> mime;  // nullopt: no cover
  };
  // The limit of 4,000,000 bytes is inclusive. The size 4,294,967,297 is 2^32 + 1, which cut to 32
  // bits would be 1 and match the single byte there is, so it must be compared at full width. A
  // type that does not start with image/ is replaced by image/png and the cover kept, but a stream
  // shorter than its claimed size gives no cover.
  const Case cases[] = {
      {"exactly the largest", 4'000'000, std::nullopt, u"image/jpeg", "image/jpeg"},
      {"one byte more", 4'000'001, std::nullopt, u"image/jpeg", std::nullopt},
      {"a size past 32 bits", 1, 4'294'967'297ull, u"image/png", std::nullopt},
      {"no content type", 3, std::nullopt, u"", "image/png"},
      {"not a picture type", 3, std::nullopt, u"application/octet-stream", "image/png"},
      {"too short a type", 3, std::nullopt, u"image", "image/png"},
      {"more bytes claimed than the stream has", 3, 5, u"image/gif", std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    sim::SimTrack t;
    t.title = u"Track " + std::u16string(1, static_cast<char16_t>(u'a' + n++));  // a new key each time
    t.cover.assign(c.bytes, 0x7f);
    t.cover_size = c.claimed;
    t.cover_type = c.type;
    media().start({u"Spotify.exe", {t}, false, 0});
    tick();
    // Makes sure the feed has moved on to this track, so that the cover checked next is not the
    // one of the case before.
    ASSERT_EQ(payloads("isla:media").back()["title"], base::utf16_to_utf8(t.title)) << c.what;
    const Json art = (*call("isla", "media_now"))["art"];
    if (!c.mime) {
      EXPECT_EQ(art, nullptr) << c.what;
      continue;
    }
    ASSERT_TRUE(art.is_string()) << c.what;
    const std::string head = "data:" + *c.mime + ";base64,";
    EXPECT_EQ(art.get<std::string>().substr(0, head.size()), head) << c.what;
    // Base64 turns each started group of 3 bytes into 4 characters: 1 byte would give 4, and
    // 4,000,000 bytes give 1,333,334 groups or 5,333,336 characters. A cover cut short would fail
    // here.
    EXPECT_EQ(art.get<std::string>().size(), head.size() + (c.bytes + 2) / 3 * 4) << c.what;
  }
}

TEST_F(MediaFeedTest, TheSameTitleAndArtistKeepTheCoverAndAFailedCoverIsNotTriedAgain) {
  // The queued track differs from the first in its cover alone. Title and artist decide whether a
  // cover is read, so BBBB is never fetched and the payload stays equal.
  song("Same", "Band",
       {{"cover", "AAAA"}, {"queue", {{{"title", "Same"}, {"artist", "Band"}, {"cover", "BBBB"}, {"duration", 200}}}}});
  tick();
  control("media_next");
  tick();
  EXPECT_EQ(payloads("isla:media").size(), 1u) << "the next track looks the same: nothing changed";
  EXPECT_EQ((*call("isla", "media_now"))["art"], "data:image/png;base64,AAAA");

  // The fault lasts for one call, so a second try would succeed and bring CCCC. The cover still
  // being null after another tick shows that there was no second try.
  control("media_fault", {{"call", "open_read"}, {"kind", "fail"}, {"count", 1}});
  song("Other", "Band", {{"cover", "CCCC"}});
  tick();
  // Changes the playing state, so the next tick has something new to send and a chance to read the
  // cover again.
  control("media_play_pause");
  tick();
  EXPECT_EQ((*call("isla", "media_now"))["art"], nullptr) << "read once per track";
}

TEST_F(MediaFeedTest, NothingIsReadOrSentWhileTheIslandIsOffOrGone) {
  song("First");
  tick();
  change_config([](state::Config& c) { c.isla = false; });
  song("Second");
  tick(2);
  EXPECT_EQ(sent("isla:media").size(), 1u);
  EXPECT_EQ((*call("isla", "media_now"))["title"], "First");
  // Switched on again before the window is closed, so that the missing window alone keeps the feed
  // from reading.
  change_config([](state::Config& c) { c.isla = true; });
  isla::close_isla_window(*sh_);
  tick();
  EXPECT_EQ(sent("isla:media").size(), 1u) << "no window, no reading";
  ASSERT_TRUE(isla::create_isla_window(*sh_, *sim_).ok());
  tick();
  EXPECT_EQ(payloads("isla:media").back()["title"], "Second");
}

// Each call that can keep the feed waiting, made to never answer: the tick still ends, and the
// power alerts of that tick still go out.
TEST_F(MediaFeedTest, AnApplicationThatNeverAnswersStallsNeitherMediaNorPower) {
  control("power", {{"battery", true}, {"charger", true}, {"percent", 50}});
  song("Song", "Band", {{"cover", "AAAA"}});
  // Takes the first power reading, charger in, which raises no alert. Every flip of the charger
  // below then counts as a change.
  tick();
  bool charger = true;
  for (const char* call : {"media_properties", "open_read", "load"}) {
    control("media_fault", {{"call", call}, {"kind", "hang"}});
    // Flipping the charger gives each tick exactly one alert to raise; at 50 % the low-battery
    // alert stays out of the count.
    charger = !charger;
    control("power", {{"charger", charger}});
    // The title has to be new each time: with the same title and artist the cover would not be
    // read, and open_read and load would not be reached.
    song(std::string("Song after ") + call, "Band", {{"cover", "AAAA"}});
    const auto alerts = sent("isla:alert").size();
    tick();
    EXPECT_EQ(sent("isla:alert").size(), alerts + 1) << "the charger alert of this tick, " << call;
    control("media_fault", {{"call", call}, {"kind", "none"}});
  }
  EXPECT_EQ(payloads("isla:media").back()["art"], nullptr) << "a cover that never came";

  // The manager is asked for before the first tick, and again while there is none.
  control("media_fault", {{"call", "request_manager"}, {"kind", "hang"}});
  // Made while the fault is on, so the feed starts without a manager. It has no earlier power
  // reading either, which is why the next tick sends the power although nothing changed.
  make_feed();
  const auto power = sent("isla:power").size();
  tick();
  EXPECT_EQ(sent("isla:power").size(), power + 1) << "the first reading of the new feed";
  control("media_fault", {{"call", "request_manager"}, {"kind", "none"}});
  // The feed asks for the manager again on this tick and gets it, so it recovers without being
  // rebuilt.
  tick();
  EXPECT_EQ(payloads("isla:media").back()["title"], "Song after load");

  // A reply slower than the limit counts as none; one within it is taken.
  control("media_fault", {{"call", "media_properties"}, {"kind", "delay"}, {"ms", 300}});
  tick();
  EXPECT_EQ(payloads("isla:media").back(), nullptr);
  control("media_fault", {{"call", "media_properties"}, {"kind", "delay"}, {"ms", 5}});
  tick();
  EXPECT_EQ(payloads("isla:media").back()["title"], "Song after load");
}

TEST_F(MediaFeedTest, MediaControlChangesTheSessionAndReportsFailures) {
  state::set_ui_lang(state::UiLang::kSpanish);
  EXPECT_EQ(call("isla", "media_control", {{"action", "toggle"}}).error(), "No hay nada sonando");
  state::set_ui_lang(state::UiLang::kEnglish);
  EXPECT_EQ(call("isla", "media_control", {{"action", "stop"}}).error(), "Nothing is playing") << "no session comes first";
  EXPECT_FALSE(call("isla", "media_control", Json::object()).ok());

  song("One", "Band", {{"queue", {{{"title", "Two"}}}}});
  // The session exists now, so the action itself is checked. Names must match exactly, Next being
  // as unknown as stop, and this message is the same in every UI language tried here, English
  // included.
  EXPECT_EQ(call("isla", "media_control", {{"action", "stop"}}).error(), "acción desconocida");
  EXPECT_EQ(call("isla", "media_control", {{"action", "Next"}}).error(), "acción desconocida");
  ASSERT_TRUE(call("isla", "media_control", {{"action", "toggle"}}).ok());
  EXPECT_EQ(control("media_state")["playing"], true);
  ASSERT_TRUE(call("isla", "media_control", {{"action", "next"}}).ok());
  EXPECT_EQ(control("media_state")["title"], "Two");
  ASSERT_TRUE(call("isla", "media_control", {{"action", "prev"}}).ok());
  EXPECT_EQ(control("media_state")["title"], "One");

  control("media_fault", {{"call", "next_call"}, {"kind", "fail"}});
  EXPECT_EQ(call("isla", "media_control", {{"action", "next"}}).error(), "Couldn't control the playback: next_call failed");

  // A request refused at once or never answered: the user's language first, the platform's text after.
  struct Failure {
    state::UiLang lang;
    const char* call;
    const char* kind;
    const char* want;
  };
  const Failure failures[] = {
      {state::UiLang::kSpanish, "toggle", "hang", "No se pudo controlar la reproducción: the application did not answer in time"},
      {state::UiLang::kFrench, "toggle", "hang", "Impossible de contrôler la lecture: the application did not answer in time"},
      {state::UiLang::kFrench, "toggle_call", "fail", "Impossible de contrôler la lecture: toggle_call failed"},
  };
  for (const auto& f : failures) {
    control("media_fault", {{"call", f.call}, {"kind", f.kind}, {"count", 1}});
    state::set_ui_lang(f.lang);
    // Called directly instead of through the command, so that the short limit applies to the
    // requests that hang.
    auto done = isla::control_media_session(sim_->media(), "toggle", kLimit);
    // Put back before the checks, since a failed ASSERT leaves the test at once and would carry
    // the language into later tests.
    state::set_ui_lang(state::UiLang::kEnglish);
    ASSERT_FALSE(done.ok()) << f.want;
    EXPECT_EQ(done.error(), f.want);
  }
  // Playing has been true since the first toggle, and a single toggle getting through would have
  // turned it off.
  EXPECT_EQ(control("media_state")["playing"], true) << "no request reached the player";
}

}  // namespace
