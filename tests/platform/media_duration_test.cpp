// How long a media file plays, read by the sim's media stack from the file's container.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/sim/sim_media_frames.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(SimMediaDuration, VideoAndAudioFilesTellHowLongTheyPlay) {
  test_support::TempDir dir;
  // Needs an ffmpeg on the PATH. The command goes through a shell, so the input and output names
  // are in single quotes, and a non-zero exit fails the test.
  auto make = [&](const std::string& name, const std::string& input, const std::string& codec) {
    const fs::path out = dir.path() / name;
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i '" + input + "' " + codec +
                            " '" + out.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
  };
  struct Case {
    fs::path file;
    double seconds;
  };
  const Case cases[] = {
      {make("clip.mp4", "testsrc=size=160x120:rate=25:duration=2", "-c:v libx264 -preset ultrafast"), 2.0},
      {make("tone.wav", "sine=duration=3", "-c:a pcm_s16le"), 3.0},
      // No length in its header: the stream itself is read.
      {make("tone.ts", "sine=duration=1.5", "-c:a mp2 -f mpegts"), 1.5},
  };
  sim::AvLoader loader;
  sim::SimMediaFrames frames(loader);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    // The result has two layers: an error when the file cannot be read as media, and an optional
    // that can be empty even on success.
    auto d = frames.media_duration(c.file);
    ASSERT_TRUE(d.ok()) << d.error();
    ASSERT_TRUE(d->has_value());
    // Durations are in units of 100 ns, so 2 seconds is 20000000. The tolerance allows for encoded
    // audio that ends on a whole codec frame.
    EXPECT_NEAR(static_cast<double>(**d) / 1e7, c.seconds, 0.06);
  }

  const fs::path text = dir.path() / "notes.mp4";
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read. The .mp4 name alone must not make it pass as media.
  std::ofstream(text) << "not media";
  EXPECT_FALSE(frames.media_duration(text).ok());
  EXPECT_FALSE(frames.media_duration(dir.path() / "missing.mp4").ok());
}

}  // namespace
