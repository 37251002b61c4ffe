// The system-information reader of the sim computer. The machine's own figures stand in for
// what Windows' counters would give: processor and memory from /proc, network counters from
// /proc/net/dev, temperatures from /sys/class/thermal; the system disk is the sim's drive (C:\,
// the file system under its root). The processes are the sim's own, with the processor share
// and memory their scenario entry gives, and this program with its real figures. A test may set
// any machine figure instead (set_figures).
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/sim/core.h"
#include "platform/system_info.h"

namespace sim {

// Figures that replace the machine's; each left out is read from the machine.
struct SimFigures {
  std::optional<float> cpu;
  std::optional<std::size_t> logical_processors;
  std::optional<platform::MemoryFigures> memory;
  std::optional<std::vector<platform::NetworkCounters>> networks;
  std::optional<std::vector<platform::DiskFigures>> disks;
  std::optional<std::vector<platform::SensorReading>> sensors;
};

class SimSystemInfo final : public platform::SystemInfo {
 public:
  explicit SimSystemInfo(Core& core) : core_(core) {}
  std::unique_ptr<platform::SystemReader> new_reader() override;

  void set_figures(SimFigures figures);
  SimFigures figures() const;
  // The processor share and memory of one of the sim's processes; false for an unknown pid.
  bool set_process_usage(platform::Pid pid, double cpu, std::uint64_t memory);

  Core& core() { return core_; }

 private:
  Core& core_;
  mutable std::mutex mu_;
  SimFigures figures_;  // under mu_
};

}  // namespace sim
