// The converter: file kinds and menus, the pick dialog and Explorer, and conversion runs with the
// real FFmpeg on small generated media.
#include <unistd.h>

#include <fstream>
#include <future>
#include <iostream>

#include "base/file.h"
#include "convert_fixture.h"
#include "platform/sim/process_runner.h"
#include "wall/convert_choices.h"
#include "wall/convert_failure.h"
#include "wall/convert_ffmpeg.h"
#include "wall/convert_output.h"
#include "test_support/processes.h"

namespace {

using namespace wall_test;
using base::Json;

// Tests the converter from its plain helpers up to whole runs with FFmpeg. The helpers for kinds,
// menus, output names, progress lines and error texts are called directly, while runs are started
// through the shell and followed by the events they send. A run test waits for the event marked
// finished, then reads the output back with ffprobe or checks that it is gone. Some tests put a
// scripted ffmpeg first in line by replacing PATH, so they must make their media before that.
// Since one conversion can run at a time, cases with several formats convert one after another.
void touch(const fs::path& p, const std::string& bytes = "x") { std::ofstream(p, std::ios::binary) << bytes; }

// Keeps the reply's order, so comparing with the lists below also checks the order of the menu.
std::vector<std::string> ids(const Json& reply) {
  std::vector<std::string> out;
  for (const auto& f : reply["formats"]) out.push_back(f["id"]);
  return out;
}

// The mp3 id stands in both the video and the audio list, so an id alone does not tell the kind of
// the source.
const std::vector<std::string> kVideoIds = {"mp4", "small", "webm", "gif", "mov", "mp3"};
const std::vector<std::string> kAudioIds = {"mp3", "m4a", "wav", "flac", "ogg", "opus"};
const std::vector<std::string> kImageIds = {"jpg", "png", "webp", "ico", "bmp", "half"};

TEST(ConvertKinds, ExtensionsDecideTheKind) {
  // What counts is the text after the last dot of the last path component: archive.tar.gz is
  // judged as gz, and dir.mp4/x has no extension. A single leading dot starts a hidden name, so
  // .mp3 is none, while ..mp3 has the stem "." and is audio.
  const std::pair<const char*, const char*> cases[] = {
      {"/p/Photo.JPEG", "image"}, {"/p/clip.MKV", "video"},     {"/p/clip.ts", "video"},   {"/p/a.TIFF", "image"},
      {"/p/s.Opus", "audio"},     {"/p/archive.tar.gz", "none"}, {"/p/.mp3", "none"},      {"/p/noext", "none"},
      {"/p/x.", "none"},          {"/p/..mp3", "audio"},        {"/p/v.mp4.txt", "none"}, {"/p/dir.mp4/x", "none"},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(wall::file_kind(path), kind) << path;
  // Full lower-casing, not just ASCII.
  EXPECT_EQ(wall::lower_extension("/p/a.ÉTÉ"), "été");
  // Lower-casing can lengthen the text: the two bytes of İ become three, an i and a two-byte
  // combining dot.
  EXPECT_EQ(wall::lower_extension("/p/a.MP\xC4\xB0"), "mpi\xCC\x87") << "İ lowers to i and a combining dot";
  EXPECT_EQ(wall::lower_extension("/p/a.\xFFX"), "\xEF\xBF\xBDx") << "bad bytes become U+FFFD";
}

class ConvertChoices : public ConvertTest {};

TEST_F(ConvertChoices, TheMenuFollowsTheKindOfTheSet) {
  for (const char* f : {"photo.JPEG", "x.png", "clip.MKV", "clip.ts", "song.mp3", "notes.txt", "archive.tar.gz", ".mp3"})
    touch(home() / f);
  // A folder with a video extension, to show that the name alone does not make something
  // convertible.
  fs::create_directories(home() / "folder.mp4");
  auto p = [&](const char* f) { return (home() / f).string(); };
  struct Case {
    std::vector<std::string> paths;
    std::string kind;
    std::uint64_t count;
    std::string name;
    std::vector<std::string> formats;
  };
  // The name comes from the first regular file, even an unsupported one, while the count takes in
  // supported files alone: notes.txt with song.mp3 gives the name notes.txt and the count 1.
  // Folders and missing paths are passed over for both. Video together with audio gets the audio
  // menu, but a picture together with a video is mixed and gets no formats.
  const Case cases[] = {
      {{}, "none", 0, "", {}},
      {{p("notes.txt")}, "none", 0, "notes.txt", {}},
      {{p("archive.tar.gz"), p(".mp3")}, "none", 0, "archive.tar.gz", {}},
      {{p("photo.JPEG")}, "image", 1, "photo.JPEG", kImageIds},
      {{p("clip.MKV"), p("clip.ts")}, "video", 2, "clip.MKV", kVideoIds},
      {{p("x.png"), p("clip.MKV")}, "mixed", 2, "x.png", {}},
      {{p("clip.ts"), p("song.mp3")}, "audio", 2, "clip.ts", kAudioIds},
      {{p("notes.txt"), p("song.mp3")}, "audio", 1, "notes.txt", kAudioIds},
      {{p("folder.mp4"), p("missing.png"), p("x.png")}, "image", 1, "x.png", kImageIds},
  };
  for (const auto& c : cases) {
    auto r = call("isla", "convert_options", {{"paths", c.paths}});
    ASSERT_TRUE(r.ok()) << r.error();
    SCOPED_TRACE(r->dump());
    EXPECT_EQ((*r)["kind"], c.kind);
    EXPECT_EQ((*r)["count"], c.count);
    EXPECT_EQ((*r)["name"], c.name);
    EXPECT_EQ(ids(*r), c.formats);
    EXPECT_EQ((*r)["needsFfmpeg"], false) << "FFmpeg is on PATH here";
  }
  auto image = call("isla", "convert_options", {{"paths", {p("photo.JPEG")}}});
  // Comparing the serialized text makes the key order, the labels and the hints part of what is
  // checked, not just the values.
  EXPECT_EQ(base::to_json(*image),
            R"({"kind":"image","count":1,"name":"photo.JPEG","formats":[{"id":"jpg","label":"JPG","hint":"Light photo"},)"
            R"({"id":"png","label":"PNG","hint":"Lossless"},{"id":"webp","label":"WebP","hint":"For the web"},)"
            R"({"id":"ico","label":"ICO","hint":"Icon"},{"id":"bmp","label":"BMP","hint":"Uncompressed"},)"
            R"({"id":"half","label":"½","hint":"Half size"}],"needsFfmpeg":false})");
  // A bare string where a list of paths belongs is refused with an error; it is not taken as a
  // list of one.
  EXPECT_FALSE(call("isla", "convert_options", {{"paths", "x.png"}}).ok()) << "the shell checks the argument";
}

TEST_F(ConvertChoices, OnlyVideoAndAudioNeedFfmpeg) {
  for (const char* f : {"x.png", "clip.mp4", "song.mp3"}) touch(home() / f);
  const ScopedEnv no_path("PATH", "");
  auto needs = [&](std::vector<std::string> names) {
    std::vector<std::string> paths;
    for (const auto& n : names) paths.push_back((home() / n).string());
    auto r = call("isla", "convert_options", {{"paths", paths}});
    EXPECT_TRUE(r.ok());
    return std::make_pair((*r)["kind"].get<std::string>(), (*r)["needsFfmpeg"].get<bool>());
  };
  EXPECT_EQ(needs({"clip.mp4"}), std::make_pair(std::string("video"), true));
  EXPECT_EQ(needs({"song.mp3"}), std::make_pair(std::string("audio"), true));
  EXPECT_EQ(needs({"x.png"}), std::make_pair(std::string("image"), false));
  // A mixed set contains a video but offers no formats, so there is nothing to ask FFmpeg for and
  // the flag stays false.
  EXPECT_EQ(needs({"x.png", "clip.mp4"}), std::make_pair(std::string("mixed"), false));
}

TEST_F(ConvertChoices, TextsFollowTheUiLanguageIdsDoNot) {
  state::set_ui_lang(state::UiLang::kFrench);
  const auto image = wall::convert_menu("image");
  // The checks below index into the menu, so a wrong length has to end the test here.
  ASSERT_EQ(image.size(), 6u);
  EXPECT_EQ(image[5].id, "half");
  EXPECT_EQ(image[5].label, "½");
  EXPECT_EQ(image[5].hint, "Moitié de taille");
  const auto video = wall::convert_menu("video");
  EXPECT_EQ(video[1].id, "small");
  EXPECT_EQ(video[1].label, "Léger");
  EXPECT_EQ(video[1].hint, "720p, plus léger");
  state::set_ui_lang(state::UiLang::kSpanish);
  // Position 3 is flac, in the order of kAudioIds.
  EXPECT_EQ(wall::convert_menu("audio")[3].hint, "Sin pérdida, ligero");
  EXPECT_TRUE(wall::convert_menu("mixed").empty());
}

TEST_F(ConvertChoices, ThePickDialogChoosesOrCancels) {
  std::vector<base::Result<Json>> replies;
  // The answers are used up in order: the first call gets two paths, the second gets null, which
  // stands for a dialog closed without a choice.
  const auto seen = answering_dialogs({Json::array({"/p/a b.mp4", "/p/c.png"}), Json(nullptr)}, [&] {
    replies.push_back(call("isla", "convert_pick"));
    replies.push_back(call("isla", "convert_pick"));
  });
  const auto& picked = replies[0];
  const auto& cancelled = replies[1];
  ASSERT_TRUE(picked.ok()) << picked.error();
  EXPECT_EQ(*picked, Json::array({"/p/a b.mp4", "/p/c.png"}));
  ASSERT_TRUE(cancelled.ok()) << cancelled.error();
  // Cancelling is a successful reply with an empty list, so the caller needs no separate error
  // path for it.
  EXPECT_EQ(*cancelled, Json::array());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, "Choose what to convert");
  EXPECT_TRUE(seen[0].open.multiple);
  EXPECT_FALSE(seen[0].open.directory);
  EXPECT_TRUE(seen[0].open.filters.empty());
}

// Explorer reads its own command line: it gets the path between the quotes as it is, with no
// escaping of its own added around them.
TEST_F(ConvertChoices, ExplorerGetsTheSelectArgumentVerbatim) {
  for (const std::string path : {"C:\\Users\\alex\\Music\\song (2).mp3", "/v/clip (ligero).mp4",
                                 "C:\\Users\\alex\\Music\\", "C:\\Música\\a  b.mp3"}) {
    // Remembering the journal's length lets the test look at the entries added by this call alone.
    const auto before = sim_->journal().size();
    ASSERT_TRUE(call("isla", "reveal_file", {{"path", path}}).ok()) << path;
    auto j = sim_->journal(before);
    ASSERT_FALSE(j.empty()) << path;
    EXPECT_EQ(j.back().op, "spawn_detached");
    // The path ending in a backslash matters most here: usual argument quoting would double that
    // backslash before the closing quote, and this command line must not.
    EXPECT_EQ(j.back().args["commandLine"], "explorer /select,\"" + path + "\"");
  }

  // A quote would end the argument early and let the rest of the path become arguments.
  for (const char* bad : {"/v/a\" /e,\"C:\\x.mp4", "/v/a\nb.mp4", "/v/a\tb.mp4"}) {
    // The length is compared again after the call, which shows that the path is refused before a
    // process is started.
    const auto n = sim_->journal().size();
    EXPECT_EQ(call("isla", "reveal_file", {{"path", bad}}).error(),
              "Can't show a path that contains quotes or control characters");
    EXPECT_EQ(sim_->journal().size(), n) << "nothing started for " << bad;
  }
  // The explicit length of 10 keeps the zero byte and what follows it; built from the bare
  // literal, the string would end at "/v/a".
  EXPECT_FALSE(wall::reveal_file(sim_->processes(), std::string("/v/a\0b.mp4", 10)).ok());
}

// A media stack that knows one duration, or none, or cannot read the file.
class DurationOnly final : public platform::MediaFrames {
 public:
  explicit DurationOnly(base::Result<std::optional<std::int64_t>> d) : d_(std::move(d)) {}
  // Opening a reader fails, so a duration can come from media_duration alone and not from counting
  // frames.
  base::Result<std::unique_ptr<platform::VideoFrameReader>> open_reader(const fs::path&) override {
    return base::err("no frames here");
  }
  base::Result<std::optional<std::int64_t>> media_duration(const fs::path&) override { return d_; }

 private:
  base::Result<std::optional<std::int64_t>> d_;
};

TEST(ConvertHelpers, DurationProgressAndErrorLines) {
  // In 100-ns units; seconds to the hundredth, as FFmpeg describes its input.
  const std::pair<base::Result<std::optional<std::int64_t>>, double> durations[] = {
      {std::optional<std::int64_t>(2'054'800'000), 205.48},
      {std::optional<std::int64_t>(20'049'999), 2.0},
      {std::optional<std::int64_t>(20'050'000), 2.01},
      {std::optional<std::int64_t>(36'000'000'000), 3600},
      {std::optional<std::int64_t>(), 0},
      {base::err("not media"), 0},
  };
  for (const auto& [given, want] : durations) {
    DurationOnly media(given);
    EXPECT_DOUBLE_EQ(wall::probe_duration(media, "/v/a.mp4"), want) << (given ? "" : given.error());
  }

  EXPECT_EQ(wall::progress_microseconds("out_time_us=1500000"), 1500000.0);
  EXPECT_EQ(wall::progress_microseconds("out_time_ms=1500000"), 1500000.0) << "also microseconds";
  // Blanks around the number are accepted, and a negative time is passed on as it is; limiting it
  // is left to the caller.
  EXPECT_EQ(wall::progress_microseconds("out_time_us= -5 "), -5.0);
  // No value is different from zero: a line without a usable number yields nothing, so it cannot
  // be mistaken for a return to the start. The clock form out_time= is not parsed either.
  EXPECT_FALSE(wall::progress_microseconds("out_time_us=N/A"));
  EXPECT_FALSE(wall::progress_microseconds("out_time=00:00:01.000000"));
  EXPECT_FALSE(wall::progress_microseconds("out_time_us="));

  // This prefix counts toward the 120-character limit. It is 35 characters long, so 85 remain for
  // the quoted line.
  const std::string cant = "FFmpeg couldn't convert this file: ";
  const std::string decoding = "Error while decoding stream #0:1: Invalid data found when processing input";
  const std::string no_stream = "Output file #0 does not contain any stream\n";
  struct Failure {
    std::string text;
    bool audio_only;
    std::string want;
  };
  // The quoted line is the last one that says something: blank lines, repeat counts and
  // "Conversion failed!" are skipped, and a carriage return is stripped. If nothing is left, the
  // bare "FFmpeg error" is used. Known causes go before position: the decoding error is preferred
  // to the later muxer complaint, and the encoder's size line to the longer one after it. The
  // missing-stream line means "no audio" only when the target is audio.
  const Failure errors[] = {
      {"first\nlast\n", false, cant + "last"},
      {"first\r\nlast\r\n", false, cant + "last"},
      {"only", false, cant + "only"},
      {"", false, "FFmpeg error"},
      {"\n\n", false, "FFmpeg error"},
      {"    Last message repeated 3 times\n", false, "FFmpeg error"},
      {"real problem\n\n", false, cant + "real problem"},
      {"real problem\n    Last message repeated 5571 times\nConversion failed!\n", false, cant + "real problem"},
      {std::string(130, 'e'), false, cant + std::string(120 - cant.size(), 'e')},
      {no_stream, true, "No audio in this file"},
      {no_stream, false, cant + "Output file #0 does not contain any stream"},
      {"[vorbis @ 0x5] Data packet before valid headers\n" + decoding + "\n"
       "[mp3 @ 0x6] Application provided invalid, non monotonically increasing dts to muxer in stream 0: 47 >= 47\n"
       "    Last message repeated 1 times\n",
       true, "The file is damaged: " + decoding},
      {"[libx264 @ 0x7] width not divisible by 2 (321x181)\nError initializing output stream 0:0 -- Error while "
       "opening encoder for output stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n",
       false, "The video size isn't supported: [libx264 @ 0x7] width not divisible by 2 (321x181)"},
  };
  for (const auto& e : errors) EXPECT_EQ(wall::ffmpeg_failure_message(e.text, e.audio_only), e.want) << e.text;
  // Arguments are separate strings, so the spaces in the paths need no quoting. The inner quotes
  // are for FFmpeg's filter parser, which would otherwise split at the comma in min(). The
  // expression caps the width at 1280 and makes it even, 321 giving 320, and -2 picks an even
  // height in proportion. Progress goes to standard output, apart from the errors on standard
  // error.
  EXPECT_EQ(wall::ffmpeg_convert_argv("/bin/ffmpeg", "/v/a b.mov", *wall::ffmpeg_format("small"), "/v/a b (ligero).mp4"),
            (std::vector<std::string>{"/bin/ffmpeg", "-hide_banner", "-nostdin", "-y", "-loglevel", "error",
                                      "-progress", "pipe:1", "-nostats", "-i", "/v/a b.mov", "-vf",
                                      "scale='trunc(min(1280,iw)/2)*2':-2", "-c:v", "libx264", "-preset", "medium",
                                      "-crf", "26", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-movflags",
                                      "+faststart", "/v/a b (ligero).mp4"}));
  // The lookup is exact in case and knows just the FFmpeg targets. An unknown id gives a null
  // pointer, so callers must test it before using it.
  EXPECT_EQ(wall::ffmpeg_format("Small"), nullptr);
  EXPECT_EQ(wall::ffmpeg_format("png"), nullptr);

  // The error stream as text: bytes that are not UTF-8 leave nothing to quote.
  EXPECT_EQ(wall::read_ffmpeg_stderr(sim::finished_child(7, {1, "", "a\nb\n", false}).get()), "a\nb\n");
  // One bad byte discards the whole text, the readable part included, and an empty text then leads
  // to the general "FFmpeg error".
  EXPECT_EQ(wall::read_ffmpeg_stderr(sim::finished_child(7, {1, "", "bad \xFF byte\n", false}).get()), "");
  EXPECT_EQ(wall::read_ffmpeg_stderr(nullptr), "");

  // Each accent takes two bytes, so the cut message has 35 bytes of prefix and 85 accents of two
  // bytes, 205 bytes in all. Cutting by bytes could split a character.
  std::string accents;
  for (int i = 0; i < 130; ++i) accents += "é";
  EXPECT_EQ(wall::ffmpeg_failure_message(accents, false).size(), cant.size() + (120 - cant.size()) * 2)
      << "120 characters, not bytes";
}

TEST_F(ConvertTest, OutputNamesNeverTakeAnExistingFile) {
  touch(home() / "clip.mp4");
  // The source itself already holds clip.mp4, so numbering starts at 2.
  const auto mp4 = wall::conversion_output_path(home() / "clip.mp4", "mp4", "");
  EXPECT_EQ(mp4, home() / "clip (2).mp4");
  // The function chooses a name without creating the file, so the test has to occupy it before
  // asking again.
  touch(mp4);
  fs::create_directories(home() / "clip (3).mp4");
  EXPECT_EQ(wall::conversion_output_path(home() / "clip.mp4", "mp4", ""), home() / "clip (4).mp4")
      << "a folder takes the name too";
  // The suffix comes before the numbering: clip.mp4 exists, but "clip (ligero).mp4" is free and
  // gets no number.
  EXPECT_EQ(wall::conversion_output_path(home() / "clip.mov", "mp4", " (ligero)"), home() / "clip (ligero).mp4");
  EXPECT_EQ(wall::conversion_output_path(home() / "a.JPG", "jpg", " (mitad)"), home() / "a (mitad).jpg");
  // A bare file name has no parent folder, so the current one, ".", is put in front.
  EXPECT_EQ(wall::conversion_output_path("song.wav", "mp3", ""), fs::path(".") / "song.mp3");
}

// Each target of the video and audio menus, read back by ffprobe.
class ConvertTargets : public ConvertTest {
 protected:
  struct Case {
    fs::path source;
    std::string format;
    std::string out_name;
    std::vector<std::string> streams;
  };

  // Conversions run one after another because a second start is refused while one is under way.
  // The expected names therefore also depend on the order of the cases when they share a source.
  void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.format + " from " + c.source.filename().string());
      const Json final = convert({c.source.string()}, c.format);
      EXPECT_EQ(final["ok"], 1);
      EXPECT_EQ(final["error"], nullptr);
      EXPECT_EQ(final["out"], (home() / c.out_name).string());
    }
    // The read-backs at once: starting ffprobe is most of their time.
    std::vector<std::future<Probe>> probes;
    // The lambda refers to an element of the caller's vector, not to a copy. This holds because
    // the futures are finished inside this function, while that vector still exists.
    for (const auto& c : cases) probes.push_back(std::async(std::launch::async, [&] { return probe(home() / c.out_name); }));
    for (std::size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(probes[i].get().streams, cases[i].streams) << cases[i].format;
  }
};

TEST_F(ConvertTargets, VideoMenu) {
  const fs::path clip = make_clip();
  // The source is clip.mp4, so the mp4 target alone needs a number. The suffix in the name of the
  // small version is Spanish even where the messages come out in English.
  check({
      {clip, "mp4", "clip (2).mp4", {"video:h264", "audio:aac"}},
      {clip, "small", "clip (ligero).mp4", {"video:h264", "audio:aac"}},
      {clip, "webm", "clip.webm", {"video:vp9", "audio:opus"}},
      {clip, "gif", "clip.gif", {"video:gif"}},
      {clip, "mov", "clip.mov", {"video:h264", "audio:aac"}},
      {clip, "mp3", "clip.mp3", {"audio:mp3"}},
  });
  EXPECT_EQ(probe(home() / "clip.gif").width, 160) << "the gif keeps a width under 480";
}

TEST_F(ConvertTargets, AudioMenu) {
  const fs::path tone = make_tone();
  // Extension and codec are separate matters: m4a carries AAC and ogg carries Vorbis. The wav
  // source makes the wav target take "(2)".
  check({
      {tone, "mp3", "tone.mp3", {"audio:mp3"}},
      {tone, "m4a", "tone.m4a", {"audio:aac"}},
      {tone, "wav", "tone (2).wav", {"audio:pcm_s16le"}},
      {tone, "flac", "tone.flac", {"audio:flac"}},
      {tone, "ogg", "tone.ogg", {"audio:vorbis"}},
      {tone, "opus", "tone.opus", {"audio:opus"}},
  });
}

TEST_F(ConvertTargets, OddSizesComeOutEven) {
  // H.264 in 4:2:0 takes only even sizes; 4:4:4 sources can have odd ones.
  auto odd_clip = [&](const std::string& name, const std::string& size) {
    // The 4:4:4 pixel format is what allows libx264 to write these odd-sized sources in the first
    // place.
    return make_media(name, {"testsrc=size=" + size + ":rate=10:duration=1", "sine=duration=1"},
                      {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p", "-c:a", "aac", "-shortest"});
  };
  const fs::path odd = odd_clip("odd.mp4", "321x181");
  const fs::path wide = odd_clip("wide.mp4", "1283x723");
  const std::vector<std::string> streams = {"video:h264", "audio:aac"};
  check({
      {odd, "mp4", "odd (2).mp4", streams},
      {odd, "mov", "odd.mov", streams},
      {odd, "small", "odd (ligero).mp4", streams},
      {wide, "small", "wide (ligero).mp4", streams},
  });
  // An odd side of 321 drops to 320. For the wide clip the width becomes 1280, the proportional
  // height is 1280 * 723 / 1283, about 721.3, and the nearest even number is 722.
  const std::pair<const char*, std::pair<int, int>> sizes[] = {
      {"odd (2).mp4", {320, 180}},
      {"odd.mov", {320, 180}},
      {"odd (ligero).mp4", {320, 180}},
      {"wide (ligero).mp4", {1280, 722}},  // capped at 1280, the height kept in proportion
  };
  for (const auto& [name, size] : sizes) {
    const Probe p = probe(home() / name);
    EXPECT_EQ(std::make_pair(p.width, p.height), size) << name;
  }
}

TEST_F(ConvertTest, ProgressRisesToOneAndTheFinalEventSumsUp) {
  const fs::path clip = make_clip("clip.mov", 2);
  const auto before = sim_->journal().size();
  const Json final = convert({clip.string()}, "mp4");
  std::vector<Json> started;
  // Both ways of starting a program are counted, so a separate probing process would show up
  // whichever way it was started.
  for (const auto& j : sim_->journal(before))
    if (j.op == "run" || j.op == "start_piped") started.push_back(j.args["argv"]);
  ASSERT_EQ(started.size(), 1u) << "the duration is read without a second FFmpeg: " << Json(started).dump();
  // Reading events does not use them up: wait_final has already looked through these, and they
  // stay until take_events clears them.
  const auto events = convert_events();
  ASSERT_GE(events.size(), 3u) << "start, progress, final";
  EXPECT_EQ(base::to_json(events.front()),
            R"({"done":0,"total":1,"pct":0.0,"file":"clip.mov","finished":false,"ok":0,"error":null,"out":null})");
  double last = 0;
  // The loop leaves out the start event and the final event, which are compared whole. Writing i +
  // 1 < size avoids subtracting from an unsigned size.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    const double pct = events[i]["pct"];
    EXPECT_GE(pct, last) << "progress never goes back";
    EXPECT_LE(pct, 1.0);
    EXPECT_EQ(events[i]["finished"], false);
    EXPECT_EQ(events[i]["done"], 0);
    last = pct;
  }
  // The final event reports 1.0 for a finished run, so the last progress event before it is what
  // shows that the time was scaled by the right duration.
  EXPECT_GE(last, 0.95) << "the last progress line reports the whole duration";
  const std::string out = (home() / "clip.mp4").string();
  EXPECT_EQ(base::to_json(final), R"({"done":1,"total":1,"pct":1.0,"file":"clip.mov","finished":true,"ok":1,)"
                                  R"("error":null,"out":")" + out + R"("})");
  EXPECT_EQ(probe(out).width, 160);
}

TEST_F(ConvertTest, CancelEndsFfmpegAndLeavesNoPartialOutput) {
  // Noise is slow to encode in VP9, so FFmpeg is still at work when the cancel comes.
  const fs::path long_clip =
      make_media("long.mp4", {"testsrc=size=480x360:rate=25:duration=10,noise=alls=60:allf=t", "sine=duration=10"},
                 {"-c:v", "mpeg4", "-q:v", "10", "-c:a", "aac", "-shortest"});
  // A second file in the queue shows that a cancel ends the whole run and not just the current
  // file.
  const fs::path second = make_clip("second.mp4");
  sh_->take_events();
  ASSERT_TRUE(start_run({long_clip.string(), second.string()}, "webm").ok());
  // A percentage above zero proves that FFmpeg is encoding. Cancelling earlier might stop the run
  // before there was a process or an output to clean up.
  ASSERT_TRUE(sh_->run_until([&] {
    for (const auto& e : convert_events())
      if (e["pct"].get<double>() > 0) return true;
    return false;
  }, std::chrono::seconds(20))) << "no progress came";

  // The refused start must not touch the cancel flag, which belongs to the run in progress.
  EXPECT_EQ(start_run({second.string()}, "mp3").error(), "A conversion is already running");
  EXPECT_FALSE(converter_->cancel_requested()) << "a refused start leaves the running conversion alone";

  const auto cancelled_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(call("isla", "convert_cancel").ok());
  auto final = wait_final(std::chrono::seconds(10));
  const auto took = std::chrono::steady_clock::now() - cancelled_at;
  ASSERT_TRUE(final.has_value());
  EXPECT_LT(took, std::chrono::seconds(3)) << "FFmpeg is ended at its next progress line";
  std::cout << "[ cancel ] final event "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms after the cancel\n";
  EXPECT_LT((*final)["pct"].get<double>(), 1.1);
  // The interrupted file counts as done but not as ok, so done can be 1 of 2 in a finished run.
  EXPECT_EQ((*final)["done"], 1);
  EXPECT_EQ((*final)["total"], 2);
  EXPECT_EQ((*final)["ok"], 0);
  EXPECT_EQ((*final)["error"], "Cancelled");
  EXPECT_EQ((*final)["out"], nullptr);
  EXPECT_FALSE(fs::exists(home() / "long.webm")) << "the partial output is deleted";
  EXPECT_FALSE(fs::exists(home() / "second.webm")) << "the second file is not taken up";
  // Looks through the events of the whole run, since a brief start on the second file might leave
  // no output behind.
  for (const auto& e : convert_events()) EXPECT_NE(e["file"], "second.mp4");

  // The next run starts with a clear cancel flag.
  const Json next = convert({second.string()}, "mp3");
  EXPECT_EQ(next["ok"], 1);
  EXPECT_EQ(next["error"], nullptr);
}

TEST_F(ConvertTest, StoppingTheConverterEndsItsFfmpegAndWorkerAtOnce) {
  const fs::path clip = make_clip();
  // An FFmpeg that hangs without a progress line, so only the stop can end it.
  const fs::path bin = root_.path() / "bin";
  fs::create_directories(bin);
  // The script acts on a -progress argument, which marks a conversion, and fails at once
  // otherwise. Blanks around $* let the pattern match a whole argument at either end. Sleep is
  // given by its full path because PATH will hold this folder alone.
  ASSERT_TRUE(base::write_file_atomic(bin / "ffmpeg", "#!/bin/sh\ncase \" $* \" in *\" -progress \"*) /bin/sleep 30 & wait;; "
                                                      "esac\nexit 1\n")
                  .ok());
  fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
  // This comes after make_clip, which needs the real FFmpeg.
  const ScopedEnv path("PATH", bin.c_str());
  const std::string output = (home() / "clip.webm").string();
  ASSERT_TRUE(start_run({clip.string()}, "webm").ok());
  // Waits up to about four seconds for a process whose command line contains the output path. That
  // path belongs to this test's own folder, so it identifies the script.
  for (int i = 0; i < 2000 && !test_support::process_mentions(output); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(test_support::process_mentions(output)) << "FFmpeg did not start";

  const auto asked = std::chrono::steady_clock::now();
  converter_->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
  EXPECT_FALSE(test_support::process_mentions(output)) << "FFmpeg is ended";
  // Checked without waiting: stop must not return before the worker has ended.
  EXPECT_FALSE(converter_->running());
  const auto events = convert_events();
  ASSERT_FALSE(events.empty());
  // A stopped run still closes with a final event, worded like a cancel, so a listener is not left
  // waiting.
  EXPECT_EQ(events.back()["finished"], true);
  EXPECT_EQ(events.back()["error"], "Cancelled");

  // Clears the events of the stopped run; otherwise the emptiness check at the end would find
  // them.
  sh_->take_events();
  EXPECT_EQ(start_run({clip.string()}, "webm").error(), "Couldn't start the conversion") << "no run after the stop";
  // Gives a stray worker time to post something, and the next line then delivers what was queued.
  // Without both steps the check could pass too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  sh_->run_pending();
  EXPECT_TRUE(convert_events().empty()) << "nothing is sent after the stop";
}

TEST_F(ConvertTest, NothingToConvertGivesTheSingleFinalEvent) {
  touch(home() / "notes.txt");
  fs::create_directories(home() / "folder.mp4");
  // An empty list and a list with nothing usable must behave alike: an unsupported file, a folder
  // and a missing path are all left out of the total.
  for (const auto& paths : {std::vector<std::string>{}, std::vector<std::string>{(home() / "notes.txt").string(),
                                                                                 (home() / "folder.mp4").string(),
                                                                                 (home() / "gone.mp4").string()}}) {
    convert(paths, "mp4");
    const auto events = convert_events();
    // There is no start event when nothing is to be done. The percentage is 0.0 although the total
    // is 0, and the error is null because an empty set is not a failure.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(base::to_json(events[0]),
              R"({"done":0,"total":0,"pct":0.0,"file":"","finished":true,"ok":0,"error":null,"out":null})");
  }
}

TEST_F(ConvertTest, AFailedFileEndsOnlyThatFile) {
  // 4096 equal bytes under a video extension: the name gets the file into the run, and FFmpeg then
  // fails to read it.
  touch(home() / "broken.mp4", std::string(4096, '\x17'));
  const fs::path tone = make_tone();
  const Json final = convert({(home() / "broken.mp4").string(), tone.string()}, "mp3");
  // The failed file counts as done, and its error is kept although the file after it succeeds.
  EXPECT_EQ(final["done"], 2);
  EXPECT_EQ(final["ok"], 1);
  ASSERT_TRUE(final["error"].is_string());
  EXPECT_FALSE(final["error"].get<std::string>().empty());
  EXPECT_LE(final["error"].get<std::string>().size(), 120u);
  EXPECT_EQ(final["out"], (home() / "tone.mp3").string());
  EXPECT_FALSE(fs::exists(home() / "broken.mp3")) << "a failed output is deleted";

  const fs::path clip = make_clip();
  // The id png exists for pictures but is not an FFmpeg target, so it is refused for a clip.
  EXPECT_EQ(convert({clip.string()}, "png")["error"], "Unknown format");
  EXPECT_EQ(convert({clip.string()}, "MP4")["error"], "Unknown format") << "ids are case-sensitive";
  state::set_ui_lang(state::UiLang::kSpanish);
  {
    const ScopedEnv no_path("PATH", "");
    // The format is still unknown, yet the message is about FFmpeg, so its presence is checked
    // before the format. The inner block limits how long PATH is replaced.
    EXPECT_EQ(convert({clip.string()}, "png")["error"], "Falta FFmpeg");
  }
}

// Ogg's page checksum: CRC-32 with the polynomial 0x04c11db7, unreflected, starting from 0.
std::uint32_t ogg_crc(std::string_view bytes) {
  std::uint32_t crc = 0;
  for (const unsigned char b : bytes) {
    crc ^= std::uint32_t(b) << 24;
    // Each shift moves one bit out at the top and mixes in the polynomial when that bit was 1. A
    // single byte 0x01 starts as 0x01000000, reaches 0x80000000 after seven shifts, and the eighth
    // leaves 0x04c11db7.
    for (int i = 0; i < 8; ++i) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

// Breaks the packet boundaries of the first Vorbis page after the headers and gives the page a
// valid checksum, so the demuxer hands broken packets on to the audio decoder.
void damage_vorbis_packets(const fs::path& file) {
  auto read = base::read_file(file);
  ASSERT_TRUE(read.ok()) << read.error();
  std::string d = std::move(*read);
  // Holds the serial number of the Vorbis stream once it is found. Ogg interleaves pages of
  // several streams, and the serial tells them apart.
  std::optional<std::string> vorbis;
  int pages = 0;
  // A page header has 27 fixed bytes, followed by a table with one length per segment. The size
  // check makes the segment count at offset 26 readable.
  for (auto at = d.find("OggS"); at != std::string::npos && at + 27 <= d.size(); at = d.find("OggS", at + 1)) {
    const std::size_t segments = static_cast<unsigned char>(d[at + 26]);
    const std::size_t header = 27 + segments;
    const std::string serial = d.substr(at + 14, 4);
    if (!vorbis && d.compare(at + header, 7, "\x01vorbis") == 0) vorbis = serial;
    // While no serial is known, the empty optional differs from every string, so such pages are
    // skipped. The order of the test matters too: pages of other streams do not reach the counter.
    // Pages 0 and 1 of the Vorbis stream pass untouched and the third is damaged.
    if (serial != vorbis || pages++ < 2) continue;  // the identification, then comment and setup
    ASSERT_GE(segments, 4u);
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      // A segment length below 255 ends a packet, so the first four segments turn into packets of
      // three bytes. The audio bytes stay where they are, and the body length is summed from the
      // changed table, as a demuxer will read it.
      if (i < 4) d[at + 27 + i] = 3;
      body += static_cast<unsigned char>(d[at + 27 + i]);
    }
    // The checksum is computed with its own field set to zero, so the old value must be cleared
    // before the next line.
    d.replace(at + 22, 4, 4, '\0');
    const std::uint32_t crc = ogg_crc(std::string_view(d).substr(at, header + body));
    // Stored with the lowest byte first: 0x04c11db7 would be written as b7 1d c1 04.
    for (int i = 0; i < 4; ++i) d[at + 22 + i] = static_cast<char>(crc >> (8 * i));
    ASSERT_TRUE(base::write_file_atomic(file, d).ok());
    return;
  }
  FAIL() << "no Vorbis data page in " << file;
}

TEST_F(ConvertTest, FailuresSayWhatWentWrong) {
  const fs::path silent =
      make_media("silent.mp4", {"testsrc=size=160x120:rate=10:duration=1"}, {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
  // The video comes first, so the sound is stream 1, which is why the expected messages name #0:1.
  const fs::path damaged = make_media("damaged.ogg", {"testsrc=size=160x120:rate=25:duration=2", "sine=duration=2"},
                                      {"-c:v", "libtheora", "-c:a", "libvorbis", "-shortest"});
  damage_vorbis_packets(damaged);
  // FFV1 in 4:4:4 can store a picture one pixel high, whereas H.264 in 4:2:0 needs an even height.
  const fs::path thin =
      make_media("thin.mkv", {"testsrc=size=320x1:rate=10:duration=1"}, {"-c:v", "ffv1", "-pix_fmt", "yuv444p"});
  const fs::path sound = make_media("sound.mp4", {"sine=duration=1"}, {"-c:a", "aac"});
  touch(home() / "garbage.mp4", std::string(4096, '\x17'));

  struct Case {
    fs::path source;
    std::string format;
    std::string text;    // the whole message when `detail` is empty
    std::string detail;  // part of FFmpeg's line that follows the text
  };
  // The same missing-stream line reads differently by target: silent to mp3 is "No audio", but
  // sound to gif gets the general text with FFmpeg's line. The damaged file is tried with two
  // targets, because the closing lines of FFmpeg's output depend on the muxer.
  const Case cases[] = {
      {silent, "mp3", "No audio in this file", ""},
      {silent, "flac", "No audio in this file", ""},
      // FFmpeg's last lines here are "Last message repeated" and muxer complaints.
      {damaged, "mp3", "The file is damaged", "Error while decoding stream #0:1: Invalid data found when processing input"},
      {damaged, "wav", "The file is damaged", "Error while decoding stream #0:1: Invalid data found when processing input"},
      {home() / "garbage.mp4", "mp4", "The file is damaged", "garbage.mp4: Invalid data found when processing input"},
      {thin, "mp4", "The video size isn't supported", "height not divisible by 2 (320x1)"},
      {sound, "gif", "FFmpeg couldn't convert this file", "does not contain any stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + " from " + c.source.filename().string());
    const Json final = convert({c.source.string()}, c.format);
    EXPECT_EQ(final["ok"], 0);
    EXPECT_EQ(final["out"], nullptr);
    // A null error becomes an empty string, so the comparison fails with a readable message
    // instead of get() throwing.
    const std::string error = final["error"].is_string() ? final["error"].get<std::string>() : "";
    if (c.detail.empty()) {
      EXPECT_EQ(error, c.text);
    } else {
      EXPECT_TRUE(error.starts_with(c.text + ": ")) << error;
      EXPECT_NE(error.find(c.detail), std::string::npos) << error;
    }
    EXPECT_LE(error.size(), 120u) << error;
  }
  EXPECT_FALSE(fs::exists(home() / "silent.mp3"));
  EXPECT_FALSE(fs::exists(home() / "damaged.mp3"));

  state::set_ui_lang(state::UiLang::kFrench);
  // The text before the colon is translated, and FFmpeg's own line is quoted as it came.
  EXPECT_EQ(convert({damaged.string()}, "mp3")["error"],
            "Le fichier est endommagé: Error while decoding stream #0:1: Invalid data found when processing input");
  EXPECT_EQ(convert({silent.string()}, "mp3")["error"], "Pas d'audio dans ce fichier");
}

TEST_F(ConvertTest, AOneFrameVideoMakesAOneFrameGif) {
  const fs::path still =
      make_media("still.mp4", {"testsrc=size=160x120:rate=25"}, {"-frames:v", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
  const Json final = convert({still.string()}, "gif");
  EXPECT_EQ(final["ok"], 1);
  EXPECT_EQ(final["error"], nullptr);
  // With -count_frames ffprobe decodes the stream and reports the frames it really read, not a
  // number from the header. The expected line is the width, then the count.
  const auto frames = run_tool({"ffprobe", "-v", "error", "-count_frames", "-show_entries", "stream=width,nb_read_frames",
                                "-of", "csv=p=0", (home() / "still.gif").string()});
  EXPECT_EQ(frames.out, "160,1\n");
}

TEST_F(ConvertTest, AnEmptyOutputIsAFailure) {
  const fs::path clip = make_clip();
  // FFmpeg as it ends when nothing reached the muxer: an empty file, a complaint, exit code 0.
  const fs::path bin = root_.path() / "bin";
  fs::create_directories(bin);
  // The loop leaves the last argument in $out, which is the output path because FFmpeg takes it
  // last. The script uses shell builtins alone, since PATH will hold nothing but this folder. The
  // echo succeeds, so the exit code is 0 and the failure shows only in the empty file.
  ASSERT_TRUE(base::write_file_atomic(bin / "ffmpeg", "#!/bin/sh\nfor a; do out=$a; done\n: > \"$out\"\n"
                                                      "echo \"Error writing trailer of $out: Invalid argument\" >&2\n")
                  .ok());
  fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
  const ScopedEnv path("PATH", bin.c_str());
  // A GIF that came out empty is made once more, letting a lone frame through.
  for (const auto& [format, runs] : {std::pair<const char*, std::size_t>{"gif", 2}, {"mp3", 1}}) {
    const auto before = sim_->journal().size();
    const Json final = convert({clip.string()}, format);
    std::size_t started = 0;
    // Adds one for each matching entry, since the comparison converts to 1 or 0.
    for (const auto& j : sim_->journal(before)) started += j.op == "start_piped";
    EXPECT_EQ(started, runs) << format;
    EXPECT_EQ(final["ok"], 0) << format;
    EXPECT_EQ(final["out"], nullptr) << format;
    // The complaint on standard error is not quoted: with exit code 0, the empty file is what gets
    // reported.
    EXPECT_EQ(final["error"], "The conversion produced an empty file") << format;
    EXPECT_FALSE(fs::exists(home() / ("clip." + std::string(format)))) << "the empty file is deleted";
  }
}

TEST_F(ConvertTest, RelativeSourcesAndDashNamesReachFfmpegAsFiles) {
  // The fixture passes the full path, so the leading dash does no harm while the file is being
  // made.
  const fs::path tone = make_tone("-i.wav");
  const fs::path cwd = fs::current_path();
  // The working folder belongs to the whole process. It has to stay changed until convert returns,
  // because the relative name is resolved during the run.
  ASSERT_EQ(::chdir(home().c_str()), 0);
  const Json final = convert({"-i.wav"}, "flac");
  // Restored before the checks, so a failed one cannot leave later tests in this test's folder.
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  EXPECT_EQ(final["ok"], 1) << final.dump();
  // The event shows the bare file name as given, although the name would read as an option on a
  // command line.
  EXPECT_EQ(final["file"], "-i.wav");
  EXPECT_EQ(final["out"], (home() / "-i.flac").string()) << "the output is named from the absolute source";
  EXPECT_EQ(probe(home() / "-i.flac").streams, std::vector<std::string>{"audio:flac"});
}

}  // namespace
