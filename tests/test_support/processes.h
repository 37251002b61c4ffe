// The processes of this machine, as the tests that end programs look at them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

// Whether a live process of this machine has `needle` in its command line.
inline bool process_mentions(const std::string& needle) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    try {
      std::ifstream in(entry.path() / "cmdline", std::ios::binary);
      const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (cmdline.find(needle) != std::string::npos) return true;
    } catch (const std::ios_base::failure&) {
      // the process ended while it was read
    }
  }
  return false;
}

}  // namespace test_support
