/*
 * Makes names and contents for icon files in memory; nothing here touches the disk. The contents
 * are built in two passes: the PNG streams are encoded first, because the directory ahead of them
 * must state each one's length and offset.
 */
#include "dock/desktop_icon_file.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/unicode.h"
#include "media/image.h"

namespace dock {
namespace {

constexpr std::array<std::uint32_t, 7> kIconSizes = {256, 128, 64, 48, 32, 24, 16};

// Low byte first: 0x0102 in two bytes is written as 02 01.
void put_le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::string icon_name_stem(std::string_view lnk_file_name) {
  const std::string name = base::utf8_lossy(lnk_file_name);
  const auto dot = name.rfind('.');
  // A name that is only an extension (".lnk") has no stem, as for a path.
  std::string_view stem(name);
  if (dot != std::string::npos && dot != 0) stem = stem.substr(0, dot);
  std::string kept;
  // Advances by whole code points, so a multi-byte letter is kept or dropped as a unit.
  while (!stem.empty()) {
    const auto [cp, len] = base::utf8_decode(stem);
    if (cp == U' ' || cp == U'-' || base::is_unicode_alnum(cp)) kept.append(stem.substr(0, len));
    stem.remove_prefix(len);
  }
  const auto first = kept.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return kept.substr(first, kept.find_last_not_of(' ') - first + 1);
}

std::string icon_name_key(std::string_view file_name) { return base::to_lower_full(file_name); }

std::string unique_icon_file_name(const std::string& stem, std::set<std::string>& taken) {
  std::string name = stem + ".ico";
  // With "app.ico" and "app (2).ico" taken, "App" gives "App (3).ico".
  for (int n = 2; taken.count(icon_name_key(name)); ++n) name = stem + " (" + std::to_string(n) + ").ico";
  taken.insert(icon_name_key(name));
  return name;
}

base::Result<std::vector<std::uint8_t>> tile_icon_file(const Rgba& tile) {
  std::vector<std::vector<std::uint8_t>> streams;
  for (const auto size : kIconSizes) {
    // Only the width is compared, so the tile must be square. Each size is made from the full
    // tile, not from the previous smaller one.
    const Rgba image = size == tile.width ? tile : resize_rgba(tile, size, size, media::Filter::kLanczos3);
    media::Picture p{image.width, image.height, 4, 8, image.rgba};
    QB_TRY(png, media::encode_png_bytes(p));
    streams.push_back(std::move(*png));
  }
  std::vector<std::uint8_t> out;
  // The ICO header: a reserved zero, type 1 for icons, and the number of images.
  put_le(out, 0, 2);
  put_le(out, 1, 2);
  put_le(out, static_cast<std::uint32_t>(kIconSizes.size()), 2);
  // The first image follows the 6-byte header and seven 16-byte entries, at 6 + 16 * 7 = 118.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(kIconSizes.size());
  for (std::size_t i = 0; i < kIconSizes.size(); ++i) {
    // The side has one byte in the entry, so the format writes 256 as 0.
    const std::uint32_t side = kIconSizes[i] >= 256 ? 0 : kIconSizes[i];
    put_le(out, side, 1);
    put_le(out, side, 1);
    put_le(out, 0, 1);
    put_le(out, 0, 1);
    put_le(out, 0, 2);
    put_le(out, 32, 2);
    put_le(out, static_cast<std::uint32_t>(streams[i].size()), 4);
    put_le(out, offset, 4);
    offset += static_cast<std::uint32_t>(streams[i].size());
  }
  // The streams must follow in the order of the entries, since the offsets were summed that way.
  for (const auto& s : streams) out.insert(out.end(), s.begin(), s.end());
  return out;
}

}  // namespace dock
