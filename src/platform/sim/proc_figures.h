// The machine's own figures as Linux's /proc gives them, for the sim's system-information
// reader: the parsers of the lines it needs, and a file kept open between readings, so that each
// reading is one read from the file's start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/os/file_io.h"
#include "platform/system_info.h"

namespace sim {

// The busy and the total jiffies of all processors.
struct CpuTimes {
  std::uint64_t busy = 0, total = 0;
};
// From the text of /proc/stat: its first line, "cpu" and the eight first counters (idle and
// iowait are not busy); none when that line is not there.
std::optional<CpuTimes> parse_cpu_times(std::string_view stat);
// MemTotal and MemAvailable of /proc/meminfo, in bytes; 0 for one that is missing.
platform::MemoryFigures parse_meminfo(std::string_view meminfo);
// Every interface of /proc/net/dev with its received and transmitted byte counters.
std::vector<platform::NetworkCounters> parse_net_dev(std::string_view dev);

// A file of /proc or /sys opened on its first reading and kept open.
class KeptFile {
 public:
  explicit KeptFile(std::filesystem::path path) : path_(std::move(path)) {}
  // Its text now, read from the start: the first `prefix` bytes, or all of it for 0; empty when
  // it cannot be read. Valid until the next reading.
  std::string_view read(std::size_t prefix = 0);

 private:
  std::filesystem::path path_;
  base::os::File file_;
  std::string buf_;
};

}  // namespace sim
