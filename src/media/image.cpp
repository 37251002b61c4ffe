/*
 * Picks a format from a file extension and a decoder from a format, reading the whole file into
 * memory for it. The content is not consulted in the choice, so a wrongly named file fails in its
 * decoder.
 */
#include "media/image.h"

#include "media/codecs.h"

namespace media {

std::optional<ImageFormat> image_format_for_extension(std::string_view ext) {
  if (ext == "jpg" || ext == "jpeg") return ImageFormat::kJpeg;
  if (ext == "png") return ImageFormat::kPng;
  if (ext == "webp") return ImageFormat::kWebp;
  if (ext == "bmp") return ImageFormat::kBmp;
  if (ext == "gif") return ImageFormat::kGif;
  if (ext == "tif" || ext == "tiff") return ImageFormat::kTiff;
  if (ext == "ico") return ImageFormat::kIco;
  return std::nullopt;
}

base::Result<Picture> decode_image_file(const std::filesystem::path& file, ImageFormat format) {
  QB_TRY(bytes, read_whole_file(file));
  // Only a view: `bytes` must stay alive until the decoder returns.
  const Bytes in(*bytes);
  switch (format) {
    case ImageFormat::kJpeg: return decode_jpeg(in);
    case ImageFormat::kPng: return decode_png(in);
    case ImageFormat::kWebp: return decode_webp(in);
    case ImageFormat::kBmp: return decode_bmp(in);
    case ImageFormat::kGif: return decode_gif(in);
    case ImageFormat::kTiff: return decode_tiff(in);
    case ImageFormat::kIco: return decode_ico(in);
  }
  // Reached only by a value outside the enumerators.
  return base::err("unknown image format");
}

}  // namespace media
