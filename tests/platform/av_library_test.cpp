// The sim's FFmpeg libraries, loaded when media work first asks for them: a library that
// cannot be loaded is an error of that work, never a crash or a result made up.
#include "platform/sim/av_library.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/sim/core.h"
#include "platform/sim/sim_media_frames.h"
#include "platform/sim/sim_transcoding.h"
#include "test_support/temp_dir.h"

namespace {

// Checks that one AvLoader hands out a single loaded set of FFmpeg libraries, and that a failed
// load comes back as an error from the work that needed them. The first test asks the same loader
// twice and compares the pointers. The second gives one part unusable file names, takes the
// loader's own error as the reference, and expects the reader, the duration query and the
// transcoding profile to return exactly that text.
TEST(AvLibrary, TheBuildsLibrariesLoadOnFirstUseAndOnce) {
  sim::AvLoader loader;
  auto first = loader.get();
  ASSERT_TRUE(first.ok()) << first.error();
  auto again = loader.get();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(first->get(), again->get()) << "loaded once";
  // FFmpeg packs a version as major, minor and micro with the major from bit 16 up, so the shift
  // leaves the major, which must match the headers compiled in.
  EXPECT_EQ((*first)->avformat_version() >> 16, unsigned{LIBAVFORMAT_VERSION_MAJOR});
}

TEST(AvLibrary, WhatCannotBeLoadedIsTheErrorOfTheMediaWork) {
  struct Case {
    const char* name;
    sim::AvLibrary::Part part;
    std::vector<std::string> names;
    const char* error;  // part of the error
  };
  const Case cases[] = {
      {"a missing library", sim::AvLibrary::kFormat, {"libqb-missing-avformat.so.59"}, "libqb-missing-avformat.so.59"},
      {"each name tried",
       sim::AvLibrary::kCodec,
       {"libqb-missing-a.so", "libqb-missing-b.so"},
       "libqb-missing-a.so: cannot open shared object file: No such file or directory; libqb-missing-b.so"},
      {"another library in its place", sim::AvLibrary::kScale, {"libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR)},
       "has no swscale_version, sws_getCachedContext"},
  };
  test_support::TempDir dir;
  const auto clip = dir.path() / "clip.mp4";
  std::ofstream(clip) << "not read";
  auto scenario = sim::load_scenario(sim::default_scenario_json());
  ASSERT_TRUE(scenario.ok());
  sim::Core core(dir.path(), *scenario, 4242, "quillbeam.exe");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto names = sim::built_av_library_names();
    // The other parts keep the build's own names, so the error can only come from this one. In the
    // third case the file does open, but it is libavutil and has no swscale functions.
    names[c.part] = c.names;
    sim::AvLoader loader(names);
    auto loaded = loader.get();
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().find("the FFmpeg libraries cannot be loaded: "), std::string::npos) << loaded.error();
    EXPECT_NE(loaded.error().find(c.error), std::string::npos) << loaded.error();

    sim::SimMediaFrames frames(loader);
    auto reader = frames.open_reader(clip);
    ASSERT_FALSE(reader.ok());
    EXPECT_EQ(reader.error(), loaded.error());
    auto duration = frames.media_duration(clip);
    ASSERT_FALSE(duration.ok());
    EXPECT_EQ(duration.error(), loaded.error());

    sim::SimTranscoding transcoding(core, loader, std::nullopt);
    auto file = transcoding.file_from_path(clip.string());
    // Making the file object must work without the libraries; the error is due only when its
    // profile is read.
    ASSERT_TRUE(file.ok()) << file.error();
    auto profile = transcoding.profile_from_file(**file);
    ASSERT_FALSE(profile.ok());
    EXPECT_EQ(profile.error(), loaded.error());
  }
}

}  // namespace
