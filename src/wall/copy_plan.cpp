/*
 * Turns a quality setting, the screens and a probed video into the decision whether to encode a
 * copy, and with which filters, height and bitrate. plan_copy leads: it takes the size the video
 * is seen at, gets a height limit from copy_height_limit, and hands both to needs_encoding and
 * filter_chain, which share their frame rate threshold. The functions keep no state, so the result
 * depends on the arguments alone.
 */
#include "wall/copy_plan.h"

#include <algorithm>
#include <cmath>

namespace wall {
namespace {

// Clamps before the cast, because converting a double outside the target's range is undefined. The
// cast drops the fraction, so callers round first.
std::uint32_t to_u32(double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0)); }

}  // namespace

DisplaySize shown_size(const VideoProbe& probe) { return display_size(probe.width, probe.height, probe.shape); }

std::optional<std::uint32_t> target_video_height(std::string_view quality, std::uint32_t screen_w,
                                                 std::uint32_t screen_h) {
  std::uint32_t h = 0;
  if (quality == "1080")
    h = 1080;
  else if (quality == "1440")
    h = 1440;
  else if (quality == "2160")
    h = 2160;
  else if (quality == "original")
    return std::nullopt;
  else
    h = screen_w <= 3000 ? 1440 : 2160;
  // The screen caps the height, but never below 1080: "2160" gives 1200 on a 1920 x 1200 screen
  // and 1080 on a 1366 x 768 one. A height of 0 means unknown and skips the cap.
  if (screen_h != 0) h = std::min(h, std::max<std::uint32_t>(screen_h, 1080));
  return h;
}

bool needs_encoding(std::uint32_t target, const VideoProbe& probe) {
  // With a target of 1080 the bound is 1112.4, so a source 1112 high is kept and one of 1113 is
  // encoded.
  const bool short_enough = static_cast<float>(target) * 1.03f >= static_cast<float>(probe.height);
  const bool slow_enough = probe.fps <= 60.5f;
  return !(short_enough && slow_enough);
}

std::string_view bitrate_text(std::uint32_t out_height) {
  if (out_height <= 1080) return "6M";
  if (out_height <= 1440) return "10M";
  return "16M";
}

// Same steps as bitrate_text; a change to one has to be made in the other.
std::uint32_t bitrate_bps(std::uint32_t out_height) {
  if (out_height <= 1080) return 6'000'000;
  if (out_height <= 1440) return 10'000'000;
  return 16'000'000;
}

std::string filter_chain(std::uint32_t target, const VideoProbe& probe) {
  std::vector<std::string> parts;
  // -2 lets FFmpeg work out an even width that keeps the shape. There is no 3 % margin here: a
  // 1100 high source encoded for its frame rate is still scaled to 1080. With 2160 lines at 120
  // frames per second and a target of 1080 the chain is "scale=-2:1080:flags=lanczos,fps=60".
  if (target < probe.height) parts.push_back("scale=-2:" + std::to_string(target) + ":flags=lanczos");
  if (probe.fps > 60.5f) parts.push_back("fps=60");
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

std::optional<std::uint32_t> copy_height_limit(const CopyNeeds& needs, DisplaySize source) {
  if (needs.fit == "none") return std::nullopt;
  // "contain" and "scale-down" show the whole video inside the screen, which its height
  // alone decides for the quality's height; the rest cover or fill the screen.
  const bool covers = needs.fit != "contain" && needs.fit != "scale-down";
  // With no screens listed, one of size 0 x 0 stands in, so the quality's height applies without a
  // cap or a width test.
  const std::vector<Screen> unknown(1);
  std::optional<std::uint32_t> limit;
  for (const Screen& s : needs.screens.empty() ? unknown : needs.screens) {
    const auto target = target_video_height(needs.quality, s.width, s.height);
    if (!target) return std::nullopt;
    std::uint32_t h = *target;
    if (covers && s.width && s.height && source.width && source.height) {
      // The screen's width at the quality's height, and the height at which the video is as wide.
      const double wide = static_cast<double>(s.width) * *target / s.height;
      // Quality 1080 on a 3440 x 1440 screen gives a width of 2580, which a 1920 x 1080 video
      // reaches at 1451.25, so 1452. The small subtraction keeps rounding noise just above a whole
      // number from adding a line.
      const double need = std::ceil(wide * source.height / source.width - 1e-6);
      h = std::max(h, to_u32(need));
    }
    limit = std::max(limit.value_or(0), h);
  }
  return limit;
}

CopyPlan plan_copy(const CopyNeeds& needs, const VideoProbe& probe) {
  const DisplaySize seen = shown_size(probe);
  const bool original = !target_video_height(needs.quality, 0, 0);  // only "original" has no height
  // A rate of 0 for "original" switches off the frame rate tests in both needs_encoding and
  // filter_chain. The size is already the one seen, so the shape stays at its default.
  const VideoProbe shown{seen.width, seen.height, original ? 0.0f : probe.fps, probe.codec, {}};
  // Without a limit the target is the source's own height, which neither scales nor calls for
  // encoding.
  const std::uint32_t target = copy_height_limit(needs, seen).value_or(seen.height);
  // An unknown codec, the empty name, does not force an encode.
  const bool unplayable = !probe.codec.empty() && !playable_codec(probe.codec);
  CopyPlan plan;
  plan.encode = needs.must_encode || unplayable || needs_encoding(target, shown);
  plan.chain = filter_chain(target, shown);
  plan.height = std::min(target, seen.height);
  // An upright 1080 x 1920 video limited to 1440 becomes 810 wide, so its short side is 810. A
  // height of 0 would divide by zero and takes the width as it is.
  const double width = seen.height == 0 ? seen.width : std::round(static_cast<double>(plan.height) * seen.width / seen.height);
  plan.short_side = std::min(plan.height, to_u32(width));
  return plan;
}

WindowsOutputSize windows_output_size(std::uint32_t out_height, const VideoProbe& probe) {
  const DisplaySize seen = shown_size(probe);
  const double h = seen.height == 0 ? 1.0 : static_cast<double>(seen.height);
  const double w = std::round(static_cast<double>(out_height) * static_cast<double>(seen.width) / h);
  // Clearing the lowest bit rounds an odd size down to even, 1081 to 1080.
  return {to_u32(w) & ~1u, out_height & ~1u};
}

std::uint32_t windows_frame_rate(float fps) {
  // Not-a-number counts as 60, and the cap comes before the cast so that a huge rate can't
  // overflow it. 29.97 gives 30.
  const float capped = std::isnan(fps) ? 60.0f : std::min(fps, 60.0f);
  const float r = std::round(capped);
  return r < 1.0f ? 1u : static_cast<std::uint32_t>(r);
}

}  // namespace wall
