// Small real media for the wallpaper tests, made by this machine's FFmpeg through the sim's
// processes, and ways to spoil them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file.h"
#include "platform/platform.h"

namespace wall_test {

// Runs ffmpeg with `args`, quiet and never asking; expects it to succeed.
inline void run_ffmpeg(platform::Processes& processes, const std::vector<std::string>& args) {
  platform::RunRequest req;
  req.argv = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  req.argv.insert(req.argv.end(), args.begin(), args.end());
  req.capture = true;
  auto r = processes.run(req);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->exit_code, 0) << r->err;
}

// `seconds` of the test picture at `size` and `rate`, encoded by `codec` (FFmpeg's arguments).
inline std::filesystem::path make_video(platform::Processes& processes, const std::filesystem::path& out,
                                        const std::string& size, const std::vector<std::string>& codec,
                                        double seconds = 0.4, int rate = 10) {
  std::filesystem::create_directories(out.parent_path());
  std::vector<std::string> args = {"-f", "lavfi", "-i",
                                   "testsrc2=size=" + size + ":rate=" + std::to_string(rate) +
                                       ":duration=" + std::to_string(seconds)};
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back(out.string());
  run_ffmpeg(processes, args);
  return out;
}

inline const std::vector<std::string> kH264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

// One picture of the test pattern in the format the name's extension says.
inline std::filesystem::path make_picture(platform::Processes& processes, const std::filesystem::path& out,
                                          const std::string& size = "64x48") {
  std::filesystem::create_directories(out.parent_path());
  run_ffmpeg(processes, {"-f", "lavfi", "-i", "testsrc2=size=" + size, "-frames:v", "1", out.string()});
  return out;
}

// Keeps the first `keep` bytes and makes the rest `0x5A`: a header that reads, contents that
// do not.
inline void spoil_after(const std::filesystem::path& file, std::size_t keep) {
  std::string bytes = base::read_file(file).value_or("");
  ASSERT_GT(bytes.size(), keep) << file;
  for (std::size_t i = keep; i < bytes.size(); ++i) bytes[i] = 0x5A;
  ASSERT_TRUE(base::write_file_atomic(file, bytes).ok());
}

// An MP4 whose media data is all zeros: its index (moov) reads, not one frame decodes.
inline void zero_media_data(const std::filesystem::path& mp4) {
  std::string bytes = base::read_file(mp4).value_or("");
  const auto at = bytes.find("mdat");
  ASSERT_TRUE(at != std::string::npos && at >= 4) << mp4;
  std::size_t box = 0;  // the box's size, which starts 4 bytes before its name
  for (std::size_t i = at - 4; i < at; ++i) box = box << 8 | static_cast<std::uint8_t>(bytes[i]);
  ASSERT_GE(box, 8u) << "a plain 32-bit box size";
  for (std::size_t i = at + 4; i < std::min(bytes.size(), at - 4 + box); ++i) bytes[i] = 0;
  ASSERT_TRUE(base::write_file_atomic(mp4, bytes).ok());
}

}  // namespace wall_test
