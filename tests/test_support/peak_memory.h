// The resident memory a test process reached at its peak, from a point the test sets: what a step
// held at once, such as a file read whole.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace test_support {

// Starts the peak again from what the process holds now (Linux: clear_refs 5 resets VmHWM).
inline bool reset_peak_resident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// The peak resident bytes since the last reset (VmHWM); 0 when it cannot be read.
inline std::uint64_t peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;  // given in kB
  return 0;
}

// The resident bytes now (VmRSS); 0 when it cannot be read.
inline std::uint64_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

}  // namespace test_support
