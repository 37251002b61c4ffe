// The system-information reader: the processor, memory, network, disk, sensor and process
// figures of the machine (PDH and GetSystemTimes, GlobalMemoryStatusEx, GetIfTable2, the volumes'
// GetDiskFreeSpaceExW, the thermal zones, the process snapshot).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

struct CpuFigures {
  float usage = 0;                     // percent of the whole machine, 0..100
  std::size_t logical_processors = 0;  // 0 when unknown
};

struct MemoryFigures {
  std::uint64_t total = 0;      // physical memory, bytes
  std::uint64_t available = 0;
  friend bool operator==(const MemoryFigures&, const MemoryFigures&) = default;
};

struct NetworkCounters {
  std::string name;
  std::uint64_t received = 0;     // bytes since the interface came up
  std::uint64_t transmitted = 0;
  friend bool operator==(const NetworkCounters&, const NetworkCounters&) = default;
};

struct DiskFigures {
  std::string mount;  // "C:\"
  std::uint64_t total = 0;
  std::uint64_t free = 0;
  friend bool operator==(const DiskFigures&, const DiskFigures&) = default;
};

struct SensorReading {
  std::string label;
  float celsius = 0;
  friend bool operator==(const SensorReading&, const SensorReading&) = default;
};

struct ProcessFigures {
  Pid pid = 0;
  std::string name;        // the image name, "chrome.exe"
  float cpu = 0;           // percent of one logical processor since the previous refresh
  std::uint64_t memory = 0;  // working set, bytes
};

// One reader keeps between calls what its differences need: the processor times and the
// process table.
class SystemReader {
 public:
  virtual ~SystemReader() = default;
  // The processor usage since the previous refresh, and the logical processors.
  virtual CpuFigures refresh_cpu() = 0;
  virtual MemoryFigures refresh_memory() = 0;
  // Every interface that exists now with its cumulative byte counters.
  virtual std::vector<NetworkCounters> refresh_networks() = 0;
  // Each mount path of each fixed or removable volume, in the order the system lists them.
  virtual std::vector<DiskFigures> list_disks() = 0;
  virtual std::vector<SensorReading> list_sensors() = 0;
  // The processes running now; the ones that ended since the previous refresh are gone.
  virtual std::vector<ProcessFigures> refresh_processes() = 0;
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // A reader that has loaded nothing yet.
  virtual std::unique_ptr<SystemReader> new_reader() = 0;
};

}  // namespace platform
