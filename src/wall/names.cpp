#include "wall/names.h"

#include <algorithm>

#include "base/path_text.h"
#include "base/unicode.h"

namespace wall {

std::string title_from_file_name(const std::filesystem::path& path) {
  // A folder given with a trailing separator is named after the folder.
  const std::filesystem::path p = path.filename().empty() && path.has_parent_path() ? path.parent_path() : path;
  // stem() keeps a name whose only dot is its first character whole (".config").
  std::string base = base::path_text(p.stem());
  if (base.empty()) base = base::path_text(p.filename());
  std::replace_if(base.begin(), base.end(), [](char c) { return c == '_' || c == '-' || c == '.'; }, ' ');
  std::string joined;
  for (auto piece : base::split_unicode_space(base)) {
    if (!joined.empty()) joined += ' ';
    joined += piece;
  }
  if (joined.empty()) return "Fondo";
  return base::upper_first(joined);
}

}  // namespace wall
