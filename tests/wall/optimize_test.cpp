/*
 * Checks how a user's video is replaced by a lighter or playable copy, from the decision to the
 * swap. The first tests call the rules directly: target height, plan, command line, probe parsing,
 * names and messages. The next one covers the registry that holds one job per item and limits
 * parallel encodes. The rest run whole jobs on small clips made with FFmpeg, so ffmpeg and ffprobe
 * must be on the PATH. There, a job is spawned, a manual clock is moved on until the registry is
 * empty, and the item, the events and the simulator's journal are then examined.
 */
#include <cstdlib>
#include <thread>

#include "base/file.h"
#include "platform/sim/process_runner.h"
#include "wall/optimizer.h"
#include "wall/transcode.h"
#include "wall_fixture.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using base::Json;
using wall::TranscodeOutcome;
using wall::VideoProbe;
using wall_test::WallTest;

// ---------------------------------------------------------------- the rules

TEST(OptimizeRules, TargetHeightFollowsQualityAndScreen) {
  // A row gives the quality setting, the screen's size and the expected height. "auto" steps up
  // with the width: 3000 still gives 1440 and 3001 gives 2160, even with a height of 0. A fixed
  // quality is capped by the screen, so "2160" on a screen 1200 high gives 1200, but a height of 0
  // sets no cap. "original" means no target. The match is case-sensitive: "Original" ends up at
  // 1080 like any ordinary choice.
  struct Case {
    const char* quality;
    std::uint32_t w, h;
    std::optional<std::uint32_t> target;
  } cases[] = {
      {"auto", 2560, 1440, 1440}, {"auto", 3840, 2160, 2160}, {"auto", 1366, 768, 1080},
      {"auto", 3000, 0, 1440},    {"auto", 3001, 0, 2160},    {"", 5120, 2880, 2160},
      {"1440", 1920, 1080, 1080}, {"2160", 1920, 1200, 1200}, {"1080", 3840, 2160, 1080},
      {"2160", 0, 0, 2160},       {"original", 1920, 1080, std::nullopt},
      {"Original", 1920, 1080, 1080},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wall::target_video_height(c.quality, c.w, c.h), c.target) << c.quality << " " << c.w << "x" << c.h;
}

// Encoding is needed when the height is more than 3 % over the target or the rate is clearly above
// 60: 60.5 passes, 61 does not. A rate that is not a number also forces an encode, yet adds no fps
// filter.
TEST(OptimizeRules, WhatNeedsEncodingAndWithWhichFilterAndBitrate) {
  struct Case {
    std::uint32_t target, height;
    float fps;
    bool encode;
    const char* chain;
    const char* bitrate;
  } cases[] = {
      {1080, 1112, 30, false, "scale=-2:1080:flags=lanczos", "6M"},  // 1080 x 1.03 = 1112.4; kept
      {1080, 1113, 30, true, "scale=-2:1080:flags=lanczos", "6M"},
      {1440, 2160, 30, true, "scale=-2:1440:flags=lanczos", "10M"},
      {1440, 1080, 120, true, "fps=60", "6M"},
      {1440, 1080, 59.94f, false, "", "6M"},
      {1440, 1080, 60.5f, false, "", "6M"},
      {1440, 1080, 61, true, "fps=60", "6M"},
      {2160, 4320, 120, true, "scale=-2:2160:flags=lanczos,fps=60", "16M"},
      {1440, 1300, 30, false, "", "10M"},
      {1080, 720, std::numeric_limits<float>::quiet_NaN(), true, "", "6M"},
  };
  for (const auto& c : cases) {
    // The width stays 0 because the answers expected here follow from height and rate alone.
    const VideoProbe probe{0, c.height, c.fps};
    SCOPED_TRACE(std::to_string(c.target) + " / " + std::to_string(c.height) + "p" + std::to_string(c.fps));
    EXPECT_EQ(wall::needs_encoding(c.target, probe), c.encode);
    // The chain is worked out separately from the decision: at 1112 lines over a target of 1080 it
    // still names a scale although nothing is to be encoded. It has meaning only together with
    // needs_encoding.
    EXPECT_EQ(wall::filter_chain(c.target, probe), c.chain);
    // The bitrate follows the height the copy will really have. A 1080-line source with a target
    // of 1440 is not enlarged, so it gets 6M and not 10M.
    EXPECT_EQ(wall::bitrate_text(std::min(c.target, c.height)), c.bitrate);
  }
  // 1440 is the last height of the 10 Mbit/s step, and one line more moves to 16.
  EXPECT_EQ(wall::bitrate_bps(1440), 10'000'000u);
  EXPECT_EQ(wall::bitrate_bps(1441), 16'000'000u);
}

// The copy serves every screen the video is on as the page fits it, measured as the video is
// seen; ordinary landscape sources keep the height rule of the quality setting.
TEST(OptimizeRules, TheCopyIsNeverSmallerThanItsScreensNeed) {
  using wall::CopyNeeds;
  using wall::Screen;
  const Screen hd{1920, 1080}, qhd{2560, 1440}, uhd{3840, 2160}, ultrawide{3440, 1440};
  // Defaults to H.264 with square pixels and no turn, so a row spells out a codec or shape only
  // where it matters.
  auto probe = [](std::uint32_t w, std::uint32_t h, float fps, const char* codec = "h264",
                  platform::VideoShape shape = {}) { return VideoProbe{w, h, fps, codec, shape}; };
  // Covering a 1920 x 1080 screen with a 2160 x 3840 video needs 1920 pixels of width: 3840 x 1920
  // / 2160 = 3413.3, taken up to 3414. On the ultrawide screen 2160 x 3440 / 3840 = 1935 exactly.
  // Turn and pixel shape are applied first, so 1920 x 2160 with 2:1 pixels is treated as 3840 x
  // 2160. With "original", ProRes is encoded but neither scaled nor slowed from 120 frames.
  struct Case {
    const char* what;
    CopyNeeds needs;
    VideoProbe source;
    bool encode;
    const char* chain;
    std::uint32_t height;
    const char* bitrate;
  } cases[] = {
      {"4K on 1440p", {"auto", {qhd}}, probe(3840, 2160, 30), true, "scale=-2:1440:flags=lanczos", 1440, "10M"},
      {"3 % over the target is kept", {"auto", {hd}}, probe(2000, 1112, 30), false, "scale=-2:1080:flags=lanczos", 1080, "6M"},
      {"past 3 %", {"auto", {hd}}, probe(2000, 1113, 30), true, "scale=-2:1080:flags=lanczos", 1080, "6M"},
      {"fast 1080p", {"auto", {qhd}}, probe(1920, 1080, 120), true, "fps=60", 1080, "6M"},
      {"portrait, covered", {"auto", {hd}}, probe(1080, 1920, 30), false, "", 1920, "6M"},
      {"portrait, shown whole", {"auto", {hd}, "contain"}, probe(1080, 1920, 30), true, "scale=-2:1080:flags=lanczos", 1080, "6M"},
      {"portrait 4K, covered", {"auto", {hd}}, probe(2160, 3840, 30), true, "scale=-2:3414:flags=lanczos", 3414, "16M"},
      {"at its own size", {"auto", {hd}, "none"}, probe(3840, 2160, 30), false, "", 2160, "16M"},
      {"an ultrawide screen", {"auto", {ultrawide}}, probe(3840, 2160, 30), true, "scale=-2:1935:flags=lanczos", 1935, "16M"},
      {"the largest screen", {"auto", {hd, uhd}}, probe(3840, 2160, 30), false, "", 2160, "16M"},
      {"turned upright", {"auto", {hd}}, probe(3840, 2160, 30, "h264", {90, {1, 1}}), true, "scale=-2:3414:flags=lanczos", 3414, "16M"},
      {"wide pixels", {"auto", {hd}}, probe(1920, 2160, 30, "h264", {0, {2, 1}}), true, "scale=-2:1080:flags=lanczos", 1080, "6M"},
      {"ProRes, kept original", {"original", {hd}}, probe(3840, 2160, 120, "prores"), true, "", 2160, "16M"},
      {"MPEG-4 Part 2, small", {"auto", {hd}}, probe(640, 360, 30, "mpeg4"), true, "", 360, "6M"},
      {"the page could not play it", {"auto", {hd}, "cover", true}, probe(640, 360, 30), true, "", 360, "6M"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto plan = wall::plan_copy(c.needs, c.source);
    EXPECT_EQ(plan.encode, c.encode);
    EXPECT_EQ(plan.chain, c.chain);
    EXPECT_EQ(plan.height, c.height);
    // The bitrate goes by the shorter side, not the height: a 1080 x 1920 portrait has a height of
    // 1920 but gets the 6M of a 1080-line video.
    EXPECT_EQ(wall::bitrate_text(plan.short_side), c.bitrate);
  }
}

TEST(OptimizeRules, EncodeCommandLines) {
  using V = std::vector<std::string>;
  // The order matters, because a job tries the encoders from first to last: hardware and system
  // encoders come first and the software encoder libx264 is the last resort.
  EXPECT_EQ(wall::ffmpeg_encoders(), (V{"h264_nvenc", "h264_qsv", "h264_amf", "h264_mf", "libx264"}));
  // The encoders before libx264 get the target bitrate. yuv420p keeps the result in the pixel
  // format players commonly support, and faststart puts the index at the front of the MP4 so that
  // playback can begin before the whole file is read.
  EXPECT_EQ(wall::ffmpeg_encode_args("ff", "in.webm", "out.mp4", "fps=60", "h264_qsv", "6M"),
            (V{"ff", "-y", "-hide_banner", "-loglevel", "error", "-i", "in.webm", "-vf", "fps=60", "-c:v", "h264_qsv",
               "-b:v", "6M", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart",
               "out.mp4"}));
  // libx264 works by constant quality, so the 10M passed in does not appear. An empty chain leaves
  // out -vf altogether instead of passing an empty filter.
  EXPECT_EQ(wall::ffmpeg_encode_args("ff", "in.mp4", "out.mp4", "", "libx264", "10M"),
            (V{"ff", "-y", "-hide_banner", "-loglevel", "error", "-i", "in.mp4", "-c:v", "libx264", "-preset", "medium",
               "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart",
               "out.mp4"}));
}

// The parser reads FFmpeg's report, written for people, so the cases are built around text that
// looks like a size or a rate but is not, and around streams that are pictures and not the video.
TEST(OptimizeRules, ProbeReportParsing) {
  const std::string head = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':\n  Duration: 00:00:01.00\n";
  // The tag 0x31637661 also has digits on both sides of an x and must not pass for a size. PNG and
  // MJPEG streams are skipped as pictures, the MJPEG one even without the "attached pic" mark. The
  // first other video line settles the result: 8x8 there gives nothing, although a good 640x480
  // follows. A missing or unreadable rate becomes 30, so "1k fps" does not fall back to the 25
  // tbr. An invalid byte splits "640x480", and the next size, 1280x720, is used.
  struct Case {
    const char* what;
    std::string report;
    std::optional<std::uint32_t> height;
    float fps;
  } cases[] = {
      {"codec tag before the size",
       head + "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
              "3840x2160 [SAR 1:1 DAR 16:9], 40000 kb/s, 59.94 fps, 59.94 tbr, 60k tbn (default)\n",
       2160, 59.94f},
      {"cover picture first",
       head + "  Stream #0:0: Video: png, rgb24(pc), 600x600, 90k tbr (attached pic)\r\n"
              "  Stream #0:1: Video: mjpeg (Baseline), yuvj420p, 500x500, 25 fps\r\n"
              "  Stream #0:2: Video: vp9 (Profile 0), yuv420p(tv), 1920x1080, SAR 1:1 DAR 16:9, 24 fps, 24 tbr\r\n",
       1080, 24},
      {"only a cover picture", head + "  Stream #0:1: Video: png, rgb24, 600x600 (attached pic)\n", std::nullopt, 0},
      {"no video", head + "  Stream #0:0: Audio: aac (LC), 48000 Hz, stereo\n", std::nullopt, 0},
      {"size below 16", "Stream #0:0: Video: h264, yuv420p, 8x8, 30 fps\n", std::nullopt, 0},
      {"first line decides", "Stream #0:0: Video: h264, yuv420p, 8x8\nStream #0:1: Video: h264, 640x480\n",
       std::nullopt, 0},
      {"no rate", "Stream #0:0: Video: rawvideo, +320x+240\n", 240, 30},
      {"unreadable rate", "Stream #0:0: Video: h264, 320x240, 1k fps, 25 tbr\n", 240, 30},
      {"rate with a sign", "Stream #0:0: Video: h264, 320x240, +120 fps\n", 240, 120},
      {"bad bytes kept apart", "\xff\xfe Stream: Video: h264, 640x\xff" "480, 1280x720, 30 fps\n", 720, 30},
  };
  for (const auto& c : cases) {
    const auto probe = wall::parse_ffmpeg_probe(c.report);
    ASSERT_EQ(probe.has_value(), c.height.has_value()) << c.what;
    // For the rows that expect nothing, the assertion above has already checked everything.
    if (!probe) continue;
    EXPECT_EQ(probe->height, *c.height) << c.what;
    EXPECT_FLOAT_EQ(probe->fps, c.fps) << c.what;
  }
}

// FFmpeg reports a turn counter-clockwise, while the shape stores it clockwise: 90.00 becomes 270
// and -90.00 becomes 90. A turn listed under a later stream does not count for the first. Without
// a SAR entry the pixels are taken as square.
TEST(OptimizeRules, ProbeReportNamesTheCodecAndTheShapeSeen) {
  struct Case {
    const char* what;
    std::string report;
    const char* codec;
    std::uint32_t width, height;
    platform::VideoShape shape;
  } cases[] = {
      {"ProRes",
       "  Stream #0:0[0x1]: Video: prores (HQ) (apch / 0x68637061), yuv422p10le(tv, progressive), 320x240, 1482 kb/s, "
       "SAR 1:1 DAR 4:3, 5 fps, 5 tbr, 10240 tbn (default)\n",
       "prores", 320, 240, {0, {1, 1}}},
      {"wide pixels, turned a quarter counter-clockwise",
       "  Stream #0:0[0x1](und): Video: h264 (Constrained Baseline) (avc1 / 0x31637661), yuv420p(progressive), 640x360 "
       "[SAR 2:1 DAR 32:9], 523 kb/s, 5 fps, 5 tbr, 10240 tbn (default)\n    Metadata:\n      handler_name    : "
       "VideoHandler\n    Side data:\n      displaymatrix: rotation of 90.00 degrees\n",
       "h264", 640, 360, {270, {2, 1}}},
      {"turned clockwise", "Stream #0:0: Video: hevc (Main), yuv420p, 1920x1080, 30 fps\n    Side data:\r\n"
       "      displaymatrix: rotation of -90.00 degrees\r\n", "hevc", 1920, 1080, {90, {1, 1}}},
      {"another stream's turn", "Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p, 640x360, 25 fps\n"
       "  Stream #0:1: Video: h264, 640x360\n    Side data:\n      displaymatrix: rotation of 180.00 degrees\n",
       "mpeg4", 640, 360, {0, {1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto probe = wall::parse_ffmpeg_probe(c.report);
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->codec, c.codec);
    // Width and height stay as coded. The turn and the pixel shape are kept beside them and not
    // worked in, so 640 x 360 with 2:1 pixels is still reported as 640 x 360.
    EXPECT_EQ(probe->width, c.width);
    EXPECT_EQ(probe->height, c.height);
    EXPECT_EQ(probe->shape.rotation, c.shape.rotation);
    EXPECT_EQ(probe->shape.pixel_aspect.numerator, c.shape.pixel_aspect.numerator);
    EXPECT_EQ(probe->shape.pixel_aspect.denominator, c.shape.pixel_aspect.denominator);
  }
}

TEST(OptimizeRules, WindowsOutputNumbers) {
  struct Case {
    // hv is the wanted height. Both sides come out even: 200 x 1080 / 1201 = 179.9 gives 180, and
    // a height of 1081 becomes 1080. A source height of 0 is divided as if it were 1, so 1280 x
    // 720 / 1 = 921600. The last row shows that the function enlarges if asked to: 1366 x 768
    // becomes 1920 x 1080.
    std::uint32_t hv, w, h, out_w, out_h;
  } cases[] = {{1080, 3840, 2160, 1920, 1080}, {1080, 200, 1201, 180, 1080}, {1081, 1080, 1081, 1080, 1080},
               {720, 1280, 0, 921600, 720}, {1080, 1366, 768, 1920, 1080}};
  for (const auto& c : cases) {
    const auto s = wall::windows_output_size(c.hv, VideoProbe{c.w, c.h, 30});
    EXPECT_EQ(s.width, c.out_w) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.out_h) << c.w << "x" << c.h;
  }
  // Rounded to a whole number and kept between 1 and 60. A rate that is not a number gives 60.
  EXPECT_EQ(wall::windows_frame_rate(29.97f), 30u);
  EXPECT_EQ(wall::windows_frame_rate(120), 60u);
  EXPECT_EQ(wall::windows_frame_rate(0.2f), 1u);
  EXPECT_EQ(wall::windows_frame_rate(std::numeric_limits<float>::quiet_NaN()), 60u);
}

TEST(OptimizeRules, LightCopyNames) {
  // Just the last extension is replaced, and a leading dot does not start one. A light copy that
  // is optimized again gets a second ".opt", so the output does not overwrite the file being read.
  // A path without a file name still gives ".opt.mp4" inside the folder.
  const std::pair<const char*, const char*> cases[] = {
      {"/lib/w1.mp4", "/lib/w1.opt.mp4"},         {"/lib/clip.final.webm", "/lib/clip.final.opt.mp4"},
      {"/lib/noext", "/lib/noext.opt.mp4"},       {"/lib/.hidden", "/lib/.hidden.opt.mp4"},
      {"/lib/w1.opt.mp4", "/lib/w1.opt.opt.mp4"}, {"/lib/", "/lib/.opt.mp4"},
      {"/lib/..", "/lib/.opt.mp4"},
  };
  for (const auto& [src, copy] : cases) EXPECT_EQ(wall::light_copy_path(src), fs::path(copy)) << src;
}

TEST(OptimizeRules, ScreenOfTheItem) {
  auto monitor = [](int w, int h, bool primary) {
    state::MonitorInfo m;
    m.w = w;
    m.h = h;
    m.primary = primary;
    return m;
  };
  using Screen = std::pair<std::uint32_t, std::uint32_t>;
  // Built by hand, without a fixture, because the function needs nothing but the monitor list and
  // the assignments.
  state::AppStateData d;
  EXPECT_EQ(wall::screen_for_item(d, "a"), (Screen{2560, 1440})) << "no monitors";
  // The order counts, since an assignment key is an index into this list. The primary is
  // deliberately not the first entry, so the two fallbacks can be told apart.
  d.monitors = {monitor(1920, 1080, false), monitor(3840, 2160, true), monitor(-5, 1200, false)};
  EXPECT_EQ(wall::screen_for_item(d, "a"), (Screen{3840, 2160})) << "shown nowhere: the primary";
  // "+2" is read as 2 and selects the third monitor, the one with the negative width.
  d.config.assignments = {{"+2", "a"}, {"0", "b"}};
  EXPECT_EQ(wall::screen_for_item(d, "a"), (Screen{0, 1200})) << "its monitor; a negative width counts as 0";
  d.config.assignments = {{"0", "b"}, {"3", "a"}};
  EXPECT_EQ(wall::screen_for_item(d, "a"), (Screen{3840, 2160})) << "no such monitor: the primary";
  // Keys are visited in text order, and "-1" sorts before "2". The first key that names the item
  // decides, so the usable "2" is not tried.
  d.config.assignments = {{"-1", "a"}, {"2", "a"}};
  EXPECT_EQ(wall::screen_for_item(d, "a"), (Screen{3840, 2160})) << "an unreadable first key: the primary";
  d.monitors[1].primary = false;
  d.config.assignments.clear();
  EXPECT_EQ(wall::screen_for_item(d, "a"), (Screen{1920, 1080})) << "no primary: the first";
}

TEST(OptimizeRules, SizesAndTheFinalMessage) {
  // A megabyte here is 1024 x 1024 bytes, rounded to the nearest whole with a minimum of 1.
  // 250,000,000 bytes are 238.4 and give 238; 1,572,864 are exactly 1.5 and go up to 2, and one
  // byte less gives 1.
  const std::pair<std::uint64_t, std::uint64_t> mb[] = {
      {250'000'000, 238}, {500'000, 1}, {0, 1}, {1'572'864, 2}, {1'572'863, 1}, {3'670'016, 4}};
  for (const auto& [bytes, n] : mb) EXPECT_EQ(wall::size_in_mb(bytes), n) << bytes;

  state::set_ui_lang(state::UiLang::kEnglish);
  // The name goes in before the height and the sizes, so {h} and {b} inside a name are filled as
  // well: {b} is the size after the encode, 1 MB here.
  EXPECT_EQ(wall::optimized_message("Beach {h} {b}", 1440, 250'000'000, 500'000),
            "“Beach 1440 1” optimized: now 1440p · 238 MB → 1 MB");
  state::set_ui_lang(state::UiLang::kSpanish);
  EXPECT_EQ(wall::optimized_message("{n}", 1080, 5 << 20, 7 << 20), "«{n}» optimizado: ahora 1080p · 5 MB → 7 MB")
      << "a name's {n} is not replaced again";
  state::set_ui_lang(state::UiLang::kFrench);
  EXPECT_EQ(wall::optimized_message("Mer", 2160, 1, 1), "« Mer » optimisée : maintenant 2160p · 1 Mo → 1 Mo");
  // The language is set globally and not per test, so it goes back to English for the later tests
  // that compare English texts.
  state::set_ui_lang(state::UiLang::kEnglish);
}

TEST(OptimizeJobsRegistry, OneJobPerItemAndABoundOnEncodes) {
  // The 2 limits encodes running at once, not jobs: further down three jobs are active together.
  wall::OptimizeJobs jobs(2);
  std::atomic<bool> release{false};
  // Keeps a job alive until the test lets it go. It also watches the stop token, since stop()
  // joins the jobs and would otherwise wait without end.
  auto body = [&](std::stop_token stop) {
    while (!release && !stop.stop_requested()) std::this_thread::sleep_for(1ms);
  };
  using Start = wall::OptimizeJobs::Start;
  EXPECT_EQ(jobs.start("a", false, body), Start::kStarted);
  EXPECT_EQ(jobs.start("a", true, body), Start::kJoined) << "a second request joins the running job";
  EXPECT_EQ(jobs.start("b", false, body), Start::kStarted);
  EXPECT_TRUE(jobs.running("a"));
  EXPECT_EQ(jobs.active(), 2u);
  // release frees the item while its job goes on, and returns whether anyone asked to be told that
  // the video was already light. "a" began silently, but the request that joined it did ask.
  EXPECT_TRUE(jobs.release("a")) << "the joined request asked to hear about a light video";
  EXPECT_FALSE(jobs.release("b"));
  EXPECT_FALSE(jobs.running("a"));
  EXPECT_EQ(jobs.start("b", true, body), Start::kStarted) << "a released item takes a new job";
  EXPECT_EQ(jobs.active(), 3u) << "a released job still runs to its end";
  release = true;
  // Waits about two seconds at the least before giving up, so a hanging job fails the check below
  // instead of blocking the run.
  for (int i = 0; i < 2000 && jobs.active(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(jobs.active(), 0u);
  EXPECT_EQ(jobs.start("a", false, [](std::stop_token) {}), Start::kStarted) << "an ended job frees its item";

  auto& slots = jobs.encode_slots();
  // An empty stop token can never be triggered, so these calls rely on both slots being free; a
  // wait here could not be ended.
  EXPECT_TRUE(slots.acquire({}));
  EXPECT_TRUE(slots.acquire({}));
  std::stop_source cancel;
  std::thread waiter([&] { EXPECT_FALSE(slots.acquire(cancel.get_token())) << "no third slot; a stop ends the wait"; });
  // Gives the waiter time to block on the full slots, so that the stop has to wake it. If the stop
  // comes first, acquire must still return false.
  std::this_thread::sleep_for(20ms);
  cancel.request_stop();
  waiter.join();
  slots.release();
  EXPECT_TRUE(slots.acquire({}));

  // Makes the body hold again, so the job can end only because stop() asks it to.
  release = false;
  EXPECT_EQ(jobs.start("c", false, body), Start::kStarted);
  jobs.stop();
  EXPECT_EQ(jobs.active(), 0u) << "stop ends and joins running jobs";
  EXPECT_EQ(jobs.start("c", true, body), Start::kRefused) << "none start or join after stop";
}

// ---------------------------------------------------------------- jobs with real media

bool run_ffmpeg(const std::string& args) {
  // The text goes through a shell, so callers must quote file names themselves. Output is thrown
  // away and just the exit status tells success from failure.
  return std::system(("ffmpeg -nostdin -v error -y " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs real optimizer jobs against the simulator. A test usually adds a clip, calls optimize() and
// checks the outcome with expect_swapped(), toasts() and encodes().
class Optimize : public WallTest {
 protected:
  void SetUp() override {
    WallTest::SetUp();
    // Kept because some tests point PATH elsewhere, which changes it for the whole process and
    // would leave later tests without ffmpeg.
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    // v1 is assigned to both monitors before the item exists; each test adds it afterwards. The
    // key "x" is no monitor and must be skipped when the new copy is sent out.
    start(Json::object(), R"({"assignments": {"0": "v1", "1": "v1", "x": "v1"}})");
    jobs_ = std::make_shared<wall::OptimizeJobs>();
    sh_->manage(jobs_);
    fs::create_directories(library());
  }
  void TearDown() override {
    // Ends and joins the jobs first, so that none of them is looking up a program while PATH is
    // being put back.
    jobs_->stop();
    ::setenv("PATH", saved_path_.c_str(), 1);
  }

  // A user video of the library, with a thumbnail so that its job does not wait for one.
  fs::path add_video(const std::string& id, const std::string& ext, const std::string& ffmpeg_args) {
    const fs::path file = library() / (id + "." + ext);
    EXPECT_TRUE(run_ffmpeg(ffmpeg_args + " '" + file.string() + "'")) << ffmpeg_args;
    state::Item item;
    item.id = id;
    item.name = "Clip " + id;
    item.kind = "video";
    item.src = file.string();
    item.thumb = "thumb.jpg";
    // The real size on disk, because the final message compares it with the size of the copy.
    item.size = fs::file_size(file);
    auto s = state_->lock();
    s->library.push_back(item);
    return file;
  }

  // Returns a copy, so the lock is not held while the caller checks it. A missing id records a
  // failure and yields an empty item, and the test goes on.
  state::Item item(const std::string& id) {
    auto s = state_->lock();
    for (const auto& i : s->library)
      if (i.id == id) return i;
    ADD_FAILURE() << "no item " << id;
    return {};
  }

  // Hands the jobs the test's clock, so their waits pass when run_jobs() advances it and not in
  // real time.
  wall::Env manual_env() { return wall::Env{*sh_, *sim_, clock_}; }

  // Moves the clock on whenever a job sleeps, until every job has ended.
  void run_jobs(const std::function<void()>& each_turn = {}) {
    // The limit is in real time, because encoding is real work that the manual clock cannot speed
    // up.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (jobs_->active() > 0 && std::chrono::steady_clock::now() < deadline) {
      if (each_turn) each_turn();
      // Time moves only while somebody sleeps on the clock. Otherwise the jobs are busy with real
      // work, such as an encode, and get two real milliseconds before the next look.
      if (clock_.sleepers() > 0)
        clock_.advance(1s);
      else
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(jobs_->active(), 0u) << "the jobs did not end";
  }

  void optimize(const std::string& id, bool report_light = true) {
    // A fatal assertion in a helper leaves the helper alone, not the test, so the caller's checks
    // still run afterwards.
    ASSERT_TRUE(wall::spawn_video_optimizer(manual_env(), id, report_light));
    run_jobs();
  }

  // The texts of the toasts, ordinary and error ones, in the order sent.
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto& e : sh_->events())
      if (e.event == "tovask:toast" || e.event == "tovask:notice") out.push_back(e.payload.get<std::string>());
    return out;
  }

  // Those of the error toasts alone.
  std::vector<std::string> error_toasts() {
    std::vector<std::string> out;
    for (const auto& e : sent("tovask:toast")) out.push_back(e.payload.get<std::string>());
    return out;
  }

  // The argument vectors of the programs started through start_piped.
  std::vector<std::vector<std::string>> encodes() {
    std::vector<std::vector<std::string>> out;
    // The journal keeps one entry per start for the whole test. Probes do not appear here, so the
    // count equals the number of encode attempts.
    for (const auto& r : sim_->journal())
      if (r.op == "start_piped") out.push_back(r.args["argv"].get<std::vector<std::string>>());
    return out;
  }

  // Replaces PATH with a single folder that holds the given script as ffmpeg, or nothing if the
  // script is empty. Clips must be made before this call, since add_video() needs the real
  // program.
  void hide_ffmpeg_behind(const std::string& script) {
    const fs::path bin = root_.path() / "bin";
    fs::create_directories(bin);
    if (!script.empty()) {
      ASSERT_TRUE(base::write_file_atomic(bin / "ffmpeg", script).ok());
      fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    }
    ::setenv("PATH", bin.c_str(), 1);
  }

  // Checks the whole result of a swap: the item, both files, the saved list and the event. It
  // expects exactly one optimized event, so clear the events before using it for a second swap.
  void expect_swapped(const std::string& id, const fs::path& original) {
    const auto it = item(id);
    const fs::path copy = wall::light_copy_path(original);
    EXPECT_EQ(it.src, copy.string());
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(it.size, fs::file_size(copy));
    EXPECT_FALSE(fs::exists(original)) << "the previous file is deleted";
    auto saved = base::read_file(dir() / "library.json");
    ASSERT_TRUE(saved.ok());
    EXPECT_NE(saved->find(copy.filename().string()), std::string::npos) << "the swap is saved";
    const auto optimized = sent("tovask:optimized");
    ASSERT_EQ(optimized.size(), 1u);
    EXPECT_EQ(optimized[0].payload, state::item_json(it));
  }

  // "codec widthxheight" of the file's first video stream, as ffprobe reads it.
  std::string stream_of(const fs::path& file) {
    platform::RunRequest req;
    // With x as the separator, ffprobe prints for example h264x320x240. Turning the first x into a
    // space gives "h264 320x240", which suits codec names that contain no x themselves.
    req.argv = {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name,width,height",
                "-of", "csv=p=0:s=x", file.string()};
    req.capture = true;
    auto r = sim_->processes().run(req);
    // A failed run gives a word that matches no expected value, so the comparison in the test
    // fails and shows why.
    if (!r || r->exit_code != 0) return "unreadable";
    std::string out = r->out.substr(0, r->out.find('\n'));
    const auto x = out.find('x');
    return x == std::string::npos ? out : out.substr(0, x) + " " + out.substr(x + 1);
  }

  base::ManualClock clock_;
  std::shared_ptr<wall::OptimizeJobs> jobs_;
  std::string saved_path_;
};

TEST_F(Optimize, FastMp4IsReplacedByTheLightCopyOnItsScreens) {
  const auto src = add_video("v1", "mp4",
                             "-f lavfi -i testsrc=size=320x240:rate=120 -f lavfi -i sine=d=1 -t 1 -c:v libx264 "
                             "-preset ultrafast -pix_fmt yuv420p -c:a aac");
  // Read before the job, because the swap overwrites it with the size of the copy.
  const auto before = item("v1").size;
  optimize("v1");
  expect_swapped("v1", src);

  const auto loads = sent("tovask:load");
  ASSERT_EQ(loads.size(), 2u) << "wall-0 and wall-1; the key \"x\" is no monitor";
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(loads[i].label, "wall-" + std::to_string(i));
    EXPECT_EQ(loads[i].payload["label"], "wall-" + std::to_string(i));
    EXPECT_EQ(loads[i].payload["item"], state::item_json(item("v1")));
  }
  const std::string mb_before = std::to_string(wall::size_in_mb(before));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Optimizing the video so it plays smoothly…",
                                                "“Clip v1” optimized: now 240p · " + mb_before + " MB → 1 MB"}))
      << "the copy's own height";
  EXPECT_TRUE(error_toasts().empty());

  // Every encoder was tried in order, each with only the frame-rate filter; libx264 wrote it.
  const auto runs = encodes();
  // Five attempts mean that the first four encoders failed here and libx264 succeeded. Fatal,
  // because the loop indexes the encoder list by run.
  ASSERT_EQ(runs.size(), 5u);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto& a = runs[i];
    // Takes the argument that follows "-c:v", which is the encoder's name.
    EXPECT_EQ(a[std::find(a.begin(), a.end(), "-c:v") - a.begin() + 1], wall::ffmpeg_encoders()[i]);
    EXPECT_EQ(a[std::find(a.begin(), a.end(), "-vf") - a.begin() + 1], "fps=60");
  }
  // Probes the finished copy as well, since the right arguments alone would not prove that the
  // file has the new rate.
  auto probe = wall::probe_with_ffmpeg(sim_->processes(), "ffmpeg", item("v1").src);
  ASSERT_TRUE(probe.ok()) << probe.error();
  EXPECT_EQ(probe->height, 240u);
  EXPECT_FLOAT_EQ(probe->fps, 60);
}

TEST_F(Optimize, TallWebmShownWholeIsScaledToTheScreen) {
  const auto src = add_video("v1", "webm",
                             "-f lavfi -i testsrc=size=200x1200:rate=30 -t 0.5 -c:v libvpx-vp9 -deadline realtime "
                             "-cpu-used 8");
  {
    auto s = state_->lock();
    // At 1200 lines the clip is over 1080 x 1.03 = 1112.4 and gets scaled. Covering the screen
    // would need 1920 pixels of width, far more than its 200, and nothing would be scaled.
    s->config.fit = "contain";  // the screen's height is all it needs
  }
  optimize("v1", false);
  expect_swapped("v1", src);
  const auto runs = encodes();
  ASSERT_FALSE(runs.empty());
  // The last run is the one that succeeded. At 30 frames a second the scale is the entire filter.
  EXPECT_NE(std::find(runs.back().begin(), runs.back().end(), "scale=-2:1080:flags=lanczos"), runs.back().end());
  auto probe = wall::probe_with_ffmpeg(sim_->processes(), "ffmpeg", item("v1").src);
  ASSERT_TRUE(probe.ok()) << probe.error();
  EXPECT_EQ(probe->height, 1080u);
}

TEST_F(Optimize, UnplayableCodecsGetAPlayableCopyWhateverTheirSize) {
  // Small and slow enough to pass both the height and the rate rule, so the codec is the one
  // reason left to encode.
  const auto src = add_video("v1", "mov", "-f lavfi -i testsrc2=size=320x240:rate=10 -t 0.4 -c:v prores_ks");
  const auto before = item("v1").size;
  optimize("v1", false);
  expect_swapped("v1", src);
  EXPECT_EQ(stream_of(item("v1").src), "h264 320x240");
  const auto runs = encodes();
  ASSERT_FALSE(runs.empty());
  const auto& last = runs.back();
  EXPECT_EQ(std::find(last.begin(), last.end(), "-vf"), last.end()) << "neither scaled nor slowed";
  // Both messages appear although the job was started with report_light false: that flag silences
  // just the "already light" answer.
  EXPECT_EQ(toasts(), (std::vector<std::string>{"Optimizing the video so it plays smoothly…",
                                                "“Clip v1” optimized: now 240p · " +
                                                    std::to_string(wall::size_in_mb(before)) + " MB → 1 MB"}));
}

TEST_F(Optimize, APortraitVideoIsNotShrunkBelowWhatCoveringTheScreenNeeds) {
  // Shown on two 1920 x 1080 screens, covering them: 1080 pixels wide is already less than they need.
  const auto fast = add_video("v1", "mp4",
                              "-f lavfi -i testsrc2=size=1080x1920:rate=120 -t 0.1 -c:v libx264 -preset ultrafast "
                              "-pix_fmt yuv420p");
  optimize("v1", false);
  expect_swapped("v1", fast);
  const auto runs = encodes();
  ASSERT_FALSE(runs.empty());
  const auto& last = runs.back();
  EXPECT_EQ(last[std::find(last.begin(), last.end(), "-vf") - last.begin() + 1], "fps=60") << "slowed, not scaled";
  EXPECT_EQ(stream_of(item("v1").src), "h264 1080x1920");
  // The message states the height even for a portrait video, so 1080 x 1920 is announced as 1920p.
  EXPECT_NE(toasts().back().find("now 1920p"), std::string::npos) << toasts().back();

  (void)sh_->take_events();
  // The journal is not emptied with the events, so the second half compares counts.
  const auto journal_before = encodes().size();
  add_video("v2", "mp4",
            "-f lavfi -i testsrc2=size=1080x1920:rate=30 -t 0.1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
  {
    auto s = state_->lock();
    // Puts v2 on a screen, so that its needs are measured by covering that screen, as with v1.
    s->config.assignments["0"] = "v2";
  }
  optimize("v2");
  EXPECT_EQ(encodes().size(), journal_before) << "at 30 frames a second it needs nothing";
  EXPECT_EQ(toasts().back(), "This video is already light");
}

TEST_F(Optimize, AVideoThePageCouldNotPlayIsReencodedWhateverItsSize) {
  const auto src = add_video("v1", "mp4", "-f lavfi -i testsrc2=size=320x240:rate=10 -t 0.4 -c:v libx264 -preset ultrafast");
  // The fourth argument marks the video as one the page could not play. Without it, H.264 at 320 x
  // 240 and 10 frames a second would be left alone as light.
  ASSERT_TRUE(wall::spawn_video_optimizer(manual_env(), "v1", false, true));
  run_jobs();
  expect_swapped("v1", src);
  EXPECT_EQ(stream_of(item("v1").src), "h264 320x240");
}

// A wallpaper window may speak only of the video it shows; its first word tells the person and
// has a copy made whatever the video's size.
TEST_F(Optimize, TheWallpaperPageReportsOnlyItsOwnVideoAndOnlyOnce) {
  add_video("v1", "mp4", "-f lavfi -i testsrc2=size=320x240:rate=10 -t 0.2 -c:v libx264 -preset ultrafast");
  add_video("v2", "mp4", "-f lavfi -i testsrc2=size=320x240:rate=10 -t 0.2 -c:v libx264 -preset ultrafast");
  // In turn: a window that is no wallpaper, a video shown nowhere, four labels that are not
  // exactly "wall-" plus an existing index, and an item this window does not show. All get the
  // same answer.
  const std::pair<const char*, const char*> refused[] = {
      {"main", "v1"}, {"wall-0", "v2"}, {"wall-wall-0", "v1"}, {"wall-00", "v1"}, {"wall-+1", "v1"}, {"wall-7", "v1"},
      {"wall-0", "builtin-aurora"}};
  for (const auto& [label, id] : refused)
    EXPECT_EQ(call(label, "wall_video_failed", {{"id", id}}).error(), "Not found") << label << " " << id;
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(jobs_->active(), 0u);

  state::set_ui_lang(state::UiLang::kSpanish);
  ASSERT_TRUE(call("wall-1", "wall_video_failed", {{"id", "v1"}}).ok());
  // Accepted like the first report, but it adds no second toast, as the single text expected below
  // shows.
  ASSERT_TRUE(call("wall-0", "wall_video_failed", {{"id", "v1"}}).ok()) << "the other screen, the same file";
  state::set_ui_lang(state::UiLang::kEnglish);
  EXPECT_EQ(toasts(), std::vector<std::string>{
                          "“Clip v1”: este video no se puede reproducir como fondo, así que se está creando una copia "
                          "reproducible"});
  EXPECT_TRUE(jobs_->running("v1"));
  // The job is left unfinished on purpose; TearDown stops it.
  EXPECT_TRUE(jobs_->must_encode("v1")) << "re-encoded whatever its size";
}

TEST_F(Optimize, LightOrUnreadableVideosAreKept) {
  const auto light = add_video("v1", "mp4", "-f lavfi -i testsrc=size=320x240:rate=30 -t 0.5 -c:v libx264 -preset ultrafast");
  optimize("v1", true);
  // The silent run explains the toasts below: it adds "Optimizing…" but no "already light". The
  // third run, with quality "original", reports again.
  optimize("v1", false);
  {
    auto s = state_->lock();
    s->config.wall_quality = "original";
  }
  optimize("v1", true);
  EXPECT_EQ(item("v1").src, light.string());
  EXPECT_TRUE(encodes().empty());
  const std::string optimizing = "Optimizing the video so it plays smoothly…";
  EXPECT_EQ(toasts(), (std::vector<std::string>{optimizing, "This video is already light", optimizing, optimizing,
                                                "This video is already light"}));
  EXPECT_TRUE(error_toasts().empty()) << "saying that it works or that there is nothing to do is no failure";

  (void)sh_->take_events();
  {
    auto s = state_->lock();
    s->config.wall_quality = "auto";
    // Points the item at a file that does not exist, so the job fails while reading, before any
    // encode.
    s->library.back().src = (library() / "missing.mp4").string();
  }
  optimize("v1");
  EXPECT_EQ(toasts(), (std::vector<std::string>{optimizing, "No pude leer el video"}));
  EXPECT_EQ(error_toasts(), (std::vector<std::string>{"No pude leer el video"}));

  (void)sh_->take_events();
  // The spawn itself succeeds for an unknown id; the job finds no item once it runs.
  ASSERT_TRUE(wall::spawn_video_optimizer(manual_env(), "gone", true));
  run_jobs();
  EXPECT_TRUE(toasts().empty()) << "an unknown item ends the job without a word";
}

TEST_F(Optimize, FailedEncodesKeepTheOriginal) {
  const auto src = add_video("v1", "mp4", "-f lavfi -i testsrc=size=320x240:rate=120 -t 0.5 -c:v libx264 -preset ultrafast");
  const auto before = item("v1");
  // The probe works; every encode fails after writing part of its output.
  const std::string real = sim::find_program("ffmpeg", saved_path_).value().string();
  // The script tells an encode from a probe by the -y argument, which the encode command lines
  // carry. It then writes to the last argument, the output path, and fails; any other call is
  // passed on to the real program.
  hide_ffmpeg_behind("#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\n"
                     "case \" $* \" in *\" -y \"*) echo partial > \"$last\"; exit 1;; esac\nexec " + real + " \"$@\"\n");
  optimize("v1");
  // Compares the whole item, so neither src nor size may have changed.
  EXPECT_EQ(item("v1"), before);
  EXPECT_TRUE(fs::exists(src));
  EXPECT_FALSE(fs::exists(wall::light_copy_path(src))) << "the partial output is deleted";
  // Each failure moves on to the next encoder until all five have been tried.
  EXPECT_EQ(encodes().size(), 5u);
  EXPECT_EQ(toasts().back(), "FFmpeg no pudo convertir el video");
  EXPECT_TRUE(sent("tovask:optimized").empty());
}

TEST_F(Optimize, AnItemRemovedDuringTheEncodeLosesItsCopy) {
  const auto src = add_video("v1", "mp4", "-f lavfi -i testsrc=size=320x240:rate=120 -t 0.5 -c:v libx264 -preset ultrafast");
  ASSERT_TRUE(wall::spawn_video_optimizer(manual_env(), "v1", true));
  bool removed = false;
  run_jobs([&] {
    // Waits for the first encode to start, so the job has already read the item when it
    // disappears. The flag keeps later turns from removing another item.
    if (removed || encodes().empty()) return;
    auto s = state_->lock();
    s->library.pop_back();
    removed = true;
  });
  ASSERT_TRUE(removed);
  EXPECT_EQ(encodes().size(), 5u) << "the encode went on to libx264";
  EXPECT_FALSE(fs::exists(wall::light_copy_path(src)));
  // The item was taken out of memory directly, without the remove command, so the source file has
  // to be there still: the job may delete its own copy but not this.
  EXPECT_TRUE(fs::exists(src));
  EXPECT_EQ(toasts(), std::vector<std::string>{"Optimizing the video so it plays smoothly…"});
  EXPECT_TRUE(sent("tovask:optimized").empty());
}

TEST_F(Optimize, WithoutFfmpegTheSystemTranscoderWorks) {
  const auto src = add_video("v1", "mp4", "-f lavfi -i testsrc=size=320x240:rate=120 -t 0.5 -c:v libx264 -preset ultrafast");
  const auto odd = add_video("v2", "mkv", "-f lavfi -i testsrc=size=200x1200:rate=30 -t 0.3 -c:v ffv1");
  // An empty script leaves no ffmpeg on the PATH at all. Both clips had to be made before this
  // point.
  hide_ffmpeg_behind("");
  optimize("v1");
  expect_swapped("v1", src);
  std::vector<Json> transcodes;
  for (const auto& r : sim_->journal())
    if (r.op == "transcode") transcodes.push_back(r.args);
  ASSERT_EQ(transcodes.size(), 1u);
  // The size stays 320 x 240 and the rate is halved from 120 to 60, with the 6 Mbit/s of the
  // lowest bitrate step.
  EXPECT_EQ(transcodes[0]["width"], 320);
  EXPECT_EQ(transcodes[0]["height"], 240);
  EXPECT_EQ(transcodes[0]["fps"], 60);
  EXPECT_EQ(transcodes[0]["bitrate"], 6'000'000);
  EXPECT_TRUE(encodes().empty()) << "FFmpeg is not run";

  (void)sh_->take_events();
  const auto before = item("v2");
  optimize("v2");
  // The failed conversion must leave the item exactly as it was, and the partial or missing copy
  // must not remain.
  EXPECT_EQ(item("v2"), before);
  EXPECT_TRUE(fs::exists(odd));
  EXPECT_FALSE(fs::exists(wall::light_copy_path(odd)));
  EXPECT_EQ(toasts().back(),
            "Windows no puede convertir este video (códec no admitido)\n“Clip v2”: this video can't play as a wallpaper "
            "and no playable copy could be made. Convert it to MP4 (H.264) or WebM.")
      << "FFV1 does not play in the web view: the way out follows the reason";

  (void)sh_->take_events();
  {
    auto s = state_->lock();
    s->library.back().src = (library() / "missing.mkv").string();
  }
  // The capture must be closed by GetCapturedStderr before the next check, or later output would
  // be swallowed as well.
  testing::internal::CaptureStderr();
  optimize("v2");
  const std::string err = testing::internal::GetCapturedStderr();
  // A prefix check, because the rest of the line depends on the system's own error text.
  EXPECT_EQ(err.rfind("winrt file: ", 0), 0u) << err;
  EXPECT_EQ(toasts().back(), "No pude leer el video");
}

TEST_F(Optimize, TheCommandCountsTheUserVideosAndARunningJobTakesItsRequestToReport) {
  add_video("v1", "mp4", "-f lavfi -i testsrc=size=320x240:rate=30 -t 0.2 -c:v libx264 -preset ultrafast");
  add_video("v2", "mp4", "-f lavfi -i testsrc=size=320x240:rate=30 -t 0.2 -c:v libx264 -preset ultrafast");
  // Both have the silent jobs of their import when the user presses the button.
  ASSERT_TRUE(wall::spawn_video_optimizer(manual_env(), "v1", false));
  ASSERT_TRUE(wall::spawn_video_optimizer(manual_env(), "v2", false));
  // Joins the two running jobs and passes on its wish to report, which is why both "already light"
  // messages appear although the jobs began silently.
  auto r = call("main", "optimize_videos");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, 2) << "every user video counts, also one whose job already runs";
  EXPECT_EQ(jobs_->active(), 2u) << "no second job for an item";
  run_jobs();
  const std::string optimizing = "Optimizing the video so it plays smoothly…";
  EXPECT_EQ(toasts(), (std::vector<std::string>{optimizing, optimizing, "This video is already light",
                                                "This video is already light"}));
}

TEST_F(Optimize, NoUserVideosNoJobs) {
  // The assignments name v1, but this test adds no item. The count follows the library, not the
  // assignments, and zero is a normal reply, not an error.
  auto r = call("main", "optimize_videos");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, 0);
  EXPECT_EQ(jobs_->active(), 0u);
}

}  // namespace
