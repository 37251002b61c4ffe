/*
 * Decodes one picture whole into memory, scales it for the two formats that change its size, and
 * encodes it under a free name. The source's lower-cased extension picks the decoder and, for
 * "half", the output type too. An output name is chosen only after decoding succeeds, so a failed
 * decode writes nothing.
 */
#include "wall/convert_image.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "media/image.h"
#include "wall/convert_choices.h"
#include "wall/convert_output.h"
#include "wall/convert_texts.h"

namespace wall {
namespace fs = std::filesystem;

namespace {

constexpr int kJpegQuality = 75;

// A picture already at the box's size is returned as it is, without a resampling pass.
media::Picture fit(const media::Picture& p, std::uint32_t box_w, std::uint32_t box_h) {
  if (p.width == box_w && p.height == box_h) return p;
  const auto [w, h] = fit_in_box(p.width, p.height, box_w, box_h);
  return media::resize(p, w, h, media::Filter::kLanczos3);
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> fit_in_box(std::uint32_t w, std::uint32_t h, std::uint32_t box_w,
                                                   std::uint32_t box_h) {
  // The tighter side sets one scale for both: 1000 x 1 in a 256 x 256 box gives r = min(0.256,
  // 256) = 0.256, so the width is 256 and the height, rounded to 0, is raised to 1.
  const double r = std::min(static_cast<double>(box_w) / w, static_cast<double>(box_h) / h);
  auto side = [r](std::uint32_t v) {
    return static_cast<std::uint32_t>(std::max(1.0, std::round(static_cast<double>(v) * r)));
  };
  return {side(w), side(h)};
}

base::Result<fs::path> convert_image(const fs::path& source, std::string_view format) {
  const std::string ext = lower_extension(source);
  const auto decoder = media::image_format_for_extension(ext);
  if (!decoder) return base::err(with_reason(convert_text::kCantOpen, "no decoder for ." + ext));
  auto decoded = media::decode_image_file(source, *decoder);
  if (!decoded) return base::err(with_reason(convert_text::kCantOpen, decoded.error()));
  const media::Picture& pic = *decoded;
  // fit_in_box divides by both sides, so a zero must not get past here.
  if (pic.width == 0 || pic.height == 0) return base::err(with_reason(convert_text::kCantOpen, "empty picture"));

  fs::path out;
  base::Status written;
  if (format == "jpg") {
    out = conversion_output_path(source, "jpg", "");
    written = media::write_jpeg(out, media::to_rgb8(pic), kJpegQuality);
  } else if (format == "png") {
    out = conversion_output_path(source, "png", "");
    written = media::write_png(out, pic);
  } else if (format == "webp") {
    out = conversion_output_path(source, "webp", "");
    written = media::write_webp_lossless(out, media::to_rgba8(pic));
  } else if (format == "ico") {
    out = conversion_output_path(source, "ico", "");
    // Small pictures are enlarged too: 64 x 32 becomes 256 x 128.
    written = media::write_ico(out, fit(pic, 256, 256));
  } else if (format == "bmp") {
    out = conversion_output_path(source, "bmp", "");
    written = media::write_bmp(out, media::to_rgb8(pic));
  } else if (format == "half") {
    // The halves round down, and the max keeps a one-pixel side from becoming 0: 101 x 1 gets the
    // box 50 x 1.
    const media::Picture half = fit(pic, std::max(pic.width / 2, 1u), std::max(pic.height / 2, 1u));
    if (ext == "jpg" || ext == "jpeg") {
      out = conversion_output_path(source, "jpg", " (mitad)");
      written = media::write_jpeg(out, media::to_rgb8(half), kJpegQuality);
    } else if (ext == "webp") {
      out = conversion_output_path(source, "webp", " (mitad)");
      written = media::write_webp_lossless(out, media::to_rgba8(half));
    } else {
      out = conversion_output_path(source, "png", " (mitad)");
      written = media::write_png(out, half);
    }
  } else {
    return state::text_error(convert_text::kUnknownFormat);
  }
  if (!written) return base::err(with_reason(convert_text::kCantSave, written.error()));
  return out;
}

}  // namespace wall
