// One snapshot of the machine for the statistics widgets: processor load, memory, network
// throughput, the system disk, a processor temperature and, when asked, the processes that use
// the most processor time and memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/json.h"
#include "platform/system_info.h"
#include "shell/shell.h"

namespace widgets {

using base::Json;

// One entry per process name, ".exe" cut off.
struct ProcessStat {
  float cpu = 0;             // percent of the whole machine
  std::uint64_t mem = 0;     // bytes
  std::string name;
};

// Groups the processes by name and adds up their figures; the processor share is divided by the
// number of logical processors (taken as 1 when unknown). Names in order of first appearance.
std::vector<ProcessStat> group_processes(const std::vector<platform::ProcessFigures>& processes,
                                         std::size_t logical_processors);
// The top three by processor share and, of that order, by memory; {topCpu, topRam}.
std::pair<Json, Json> top_processes(std::vector<ProcessStat> stats);

// The one reader of the process and what the rates need between calls. Every call, from any
// window, moves the rates' starting point on.
class StatsState {
 public:
  StatsState(platform::SystemInfo& info, base::Clock& clock) : info_(info), clock_(clock) {}

  // The SysStats reply; holds the state's lock for the whole call, process refresh included.
  Json sample(bool procs);

 private:
  platform::SystemInfo& info_;
  base::Clock& clock_;
  std::mutex mu_;
  std::unique_ptr<platform::SystemReader> reader_;  // made by the first call
  std::chrono::nanoseconds at_{0};
  std::uint64_t received_ = 0;
  std::uint64_t transmitted_ = 0;
};

// The process's state, made on first use.
std::shared_ptr<StatsState> stats_state(shell::Shell& shell, platform::SystemInfo& info, base::Clock& clock);

}  // namespace widgets
