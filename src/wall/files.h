// File-system steps shared by the wallpaper operations.
#pragma once

#include <filesystem>
#include <system_error>

namespace wall {

// Removes `p` when it is there; a failure leaves it and is not reported.
inline void remove_quietly(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
}

}  // namespace wall
