#include "wall/ffmpeg_find.h"

#include <cstdlib>
#include <string_view>

namespace wall {
namespace fs = std::filesystem;

std::optional<fs::path> find_ffmpeg(platform::Platform&) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = path;
  while (!rest.empty()) {
    const auto cut = rest.find(':');
    const std::string_view dir = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    if (dir.empty()) continue;
    std::error_code ec;
    const fs::path p = fs::path(dir) / "ffmpeg";
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

}  // namespace wall
