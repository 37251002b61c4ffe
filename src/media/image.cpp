#include "media/image.h"

namespace media {

std::optional<ImageFormat> image_format_for_extension(std::string_view) { return std::nullopt; }
base::Result<Picture> decode_image_file(const std::filesystem::path&, ImageFormat) { return base::err("no image codecs yet"); }
Picture to_rgb8(const Picture& p) { return p; }
Picture to_rgba8(const Picture& p) { return p; }
Picture resize(const Picture& p, std::uint32_t, std::uint32_t, Filter) { return p; }
base::Status write_jpeg(const std::filesystem::path&, const Picture&, int) { return base::err("no image codecs yet"); }
base::Status write_png(const std::filesystem::path&, const Picture&) { return base::err("no image codecs yet"); }
base::Status write_webp_lossless(const std::filesystem::path&, const Picture&) { return base::err("no image codecs yet"); }
base::Status write_bmp(const std::filesystem::path&, const Picture&) { return base::err("no image codecs yet"); }
base::Status write_ico(const std::filesystem::path&, const Picture&) { return base::err("no image codecs yet"); }

}  // namespace media
