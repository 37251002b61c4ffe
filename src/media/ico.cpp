// Icon files: the largest image of the directory, stored as PNG or as a bitmap with an AND mask;
// the writer stores one 32-bit image as PNG.
#include <string>

#include "media/codecs.h"

namespace media {
namespace {

// One directory entry, used to choose an image and find its bytes; the decoded picture takes its
// size from the image data instead.
struct Entry {
  std::uint32_t width, height, bits, size, offset;
};

}  // namespace

base::Result<Picture> decode_ico(Bytes in) {
  // The length test comes first because u16 does not check bounds. Type 1 is an icon, type 2 a
  // cursor.
  if (in.size() < 6 || u16(in, 0) != 0 || (u16(in, 2) != 1 && u16(in, 2) != 2)) {
    return base::err("ICO: not an icon file");
  }
  const std::size_t count = u16(in, 4);
  if (count == 0) return base::err("ICO: the icon holds no image");
  // A 6-byte header and 16 bytes an entry: three entries need 54 bytes.
  if (in.size() < 6 + count * 16) return base::err("ICO: the directory is truncated");

  const Entry* best = nullptr;
  std::vector<Entry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + i * 16;
    // A side is stored in one byte, where 0 stands for 256.
    entries.push_back({in[at] ? in[at] : 256u, in[at + 1] ? in[at + 1] : 256u, u16(in, at + 6), u32(in, at + 8),
                       u32(in, at + 12)});
  }
  for (const Entry& e : entries) {
    const std::uint64_t area = std::uint64_t{e.width} * e.height;
    // The larger area wins, then the greater bit depth; on a full tie the earlier entry stays.
    if (!best || area > std::uint64_t{best->width} * best->height || (area == std::uint64_t{best->width} * best->height && e.bits > best->bits)) {
      best = &e;
    }
  }
  // Subtracting after the offset test avoids offset + size, which could wrap in 32 bits.
  if (best->offset > in.size() || best->size > in.size() - best->offset || best->size == 0) {
    return base::err("ICO: the image data lies outside the file");
  }
  const Bytes data = in.subspan(best->offset, best->size);
  if (is_png_signature(data)) return decode_png(data);
  return decode_icon_dib(data);
}

// The PNG is encoded in memory first, because the directory ahead of it states its length. A
// failed encoding thus returns before the file is created or truncated.
base::Status write_ico(const std::filesystem::path& file, const Picture& p) {
  QB_TRY_OK(check_picture(p));
  if (p.width > 256 || p.height > 256) {
    return base::err("ICO: an icon image is at most 256 x 256 pixels, not " + std::to_string(p.width) + " x " +
                     std::to_string(p.height));
  }
  VectorSink png;
  // Converting to RGBA makes the 32 bits per pixel written below true for any input.
  QB_TRY_OK(encode_png(png, to_rgba8(p)));

  std::vector<std::uint8_t> head;
  auto put16 = [&](std::uint32_t v) {
    head.push_back(static_cast<std::uint8_t>(v));
    head.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put16(0);  // reserved
  put16(1);  // icon
  put16(1);  // one image
  head.push_back(static_cast<std::uint8_t>(p.width == 256 ? 0 : p.width));
  head.push_back(static_cast<std::uint8_t>(p.height == 256 ? 0 : p.height));
  head.push_back(0);  // no palette
  head.push_back(0);
  put16(1);   // planes
  put16(32);  // bits per pixel
  put32(static_cast<std::uint32_t>(png.bytes.size()));
  // The image follows the header and its single entry, at byte 22.
  put32(6 + 16);
  return write_through_file(file, [&](ByteSink& sink) -> base::Status {
    // The result of put can be dropped: the sink keeps its first failure and write_through_file
    // returns it from close().
    if (sink.put(head.data(), head.size())) sink.put(png.bytes.data(), png.bytes.size());
    return {};
  });
}

}  // namespace media
