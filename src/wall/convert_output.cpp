/*
 * Builds the output name from the source's folder and stem, then counts upwards until a name is
 * free.
 */
#include "wall/convert_output.h"

#include <string>

#include "base/path_text.h"
#include "wall/convert_choices.h"
#include "wall/convert_texts.h"

namespace wall {
namespace fs = std::filesystem;

namespace {

bool taken(const fs::path& p) {
  // With the error code, a failed lookup doesn't throw but counts as not taken, which ends the
  // search.
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

fs::path conversion_output_path(const fs::path& source, std::string_view ext, std::string_view suffix) {
  const fs::path folder = source.has_parent_path() ? source.parent_path() : fs::path(".");
  const std::string stem = source.has_filename() ? lossy_text(source.stem())
                                                 : std::string(state::pick_text(convert_text::kFileStem));
  const std::string base = stem + std::string(suffix);
  fs::path candidate = folder / base::to_path(base + "." + std::string(ext));
  // With a.png and a (2).png present, the result is a (3).png.
  for (unsigned long n = 2; taken(candidate); ++n)
    candidate = folder / base::to_path(base + " (" + std::to_string(n) + ")." + std::string(ext));
  return candidate;
}

}  // namespace wall
