// The numbers of a wallpaper video's light copy: how tall it may be for the quality setting and
// the screens it is shown on, whether the source needs encoding at all, FFmpeg's filter chain
// and the bitrate. Heights and widths are those the video is seen at (pixel aspect and rotation
// applied), as FFmpeg turns the frames upright before its filters run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media_frames.h"
#include "wall/video_facts.h"

namespace wall {

struct VideoProbe {
  std::uint32_t width = 0;  // the stored frame's
  std::uint32_t height = 0;
  float fps = 30;
  std::string codec;           // FFmpeg's name; empty when not known
  platform::VideoShape shape;  // rotation and pixel aspect
};

// The size the probed video is seen at.
DisplaySize shown_size(const VideoProbe& probe);

// The height a wallpaper video may have for the quality setting and one screen; none for
// "original" (keep every video as it is).
std::optional<std::uint32_t> target_video_height(std::string_view quality, std::uint32_t screen_w,
                                                 std::uint32_t screen_h);

// A source at most 3 % taller than the target and at most 60.5 frames per second is kept.
bool needs_encoding(std::uint32_t target, const VideoProbe& probe);
// "6M", "10M" or "16M" for the copy's height (its shorter side), and in bits per second.
std::string_view bitrate_text(std::uint32_t out_height);
std::uint32_t bitrate_bps(std::uint32_t out_height);
// FFmpeg's -vf value: a Lanczos scale to the target when the source is taller, fps=60 above
// 60.5 frames per second; empty when neither applies.
std::string filter_chain(std::uint32_t target, const VideoProbe& probe);

struct Screen {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What the light copy has to serve: the quality setting, every screen the video is shown on,
// how the page fits it (the setting `fit`), and whether it must be re-encoded whatever its size
// and rate, because the wallpaper page could not play it.
struct CopyNeeds {
  std::string quality = "auto";
  std::vector<Screen> screens;
  std::string fit = "cover";
  bool must_encode = false;
};

// The height the copy may be brought down to; none to keep the source's own ("original", or
// the fit "none", which shows the video at its own size). For each screen the quality's height,
// which covers the screen's height; where the page covers or fills the screen with a video
// narrower than the screen, as much more as covering its width needs. The largest of the screens.
std::optional<std::uint32_t> copy_height_limit(const CopyNeeds& needs, DisplaySize source);

struct CopyPlan {
  bool encode = false;
  std::string chain;            // FFmpeg's -vf value; empty for none
  std::uint32_t height = 0;     // the copy's
  std::uint32_t short_side = 0; // the copy's shorter side, which picks the bitrate
};

// Whether and how the light copy is made. A copy is only ever scaled down. A source whose codec
// the web view does not play, or one that must be re-encoded, is encoded whatever its size and
// rate; else only when it is over the height limit or the frame rate. "original" keeps the size
// and the rate.
CopyPlan plan_copy(const CopyNeeds& needs, const VideoProbe& probe);

// The system transcoder's output size: the height `out_height`, the width keeping the shape
// seen, both even.
struct WindowsOutputSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
WindowsOutputSize windows_output_size(std::uint32_t out_height, const VideoProbe& probe);
// Whole frames per second for the output profile: the source's, at most 60, at least 1.
std::uint32_t windows_frame_rate(float fps);

}  // namespace wall
