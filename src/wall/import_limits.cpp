/*
 * Picks the byte bound for an import, adds up a folder's files against such a bound, and words the
 * refusal.
 */
#include "wall/import_limits.h"

#include <system_error>

#include "state/lang.h"
#include "wall/texts.h"

namespace wall {
namespace fs = std::filesystem;

std::uint64_t import_limit(std::string_view kind, bool folder) {
  if (folder) return kMaxSceneFolderBytes;
  if (kind == "video") return kMaxVideoBytes;
  if (kind == "image") return kMaxPictureBytes;
  return kMaxPageBytes;
}

std::uint64_t tree_bytes(const fs::path& folder, std::uint64_t most) {
  std::uint64_t total = 0;
  std::error_code ec;
  // What cannot be listed is left to the copy, which says why.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->symlink_status(ec).type() != fs::file_type::regular) continue;
    const auto size = it->file_size(ec);
    if (ec) {
      ec.clear();
      continue;
    }
    // total never exceeds most, so this subtraction cannot wrap, while total + size could. With
    // most 100 and total 90, a file of 11 bytes ends the walk and returns 101.
    if (size > most - total) return most + 1;
    total += size;
  }
  return total;
}

std::string too_large(std::string_view title, bool folder, std::uint64_t limit) {
  // A bound of whole GiB is written in GiB, others in MiB: 8 << 30 gives 8 and 256 << 20 gives
  // 256.
  const bool gib = limit % (std::uint64_t{1} << 30) == 0;
  const std::string max = std::to_string(gib ? limit >> 30 : limit >> 20) + " " +
                          std::string(state::pick_text(gib ? text::kGiB : text::kMiB));
  return state::pick_text(folder ? text::kSceneFolderTooLarge : text::kFileTooLarge, {{"", title}, {"max", max}});
}

}  // namespace wall
