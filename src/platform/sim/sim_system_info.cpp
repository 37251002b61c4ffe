/*
 * Samples processor, memory, network, disk, sensor and process figures, giving a figure set by a
 * test precedence over the machine's. Processor shares are differences between two calls on the
 * same reader, so a reader has to be kept and refreshed; its first call has nothing to compare
 * with. Set figures are guarded by mu_ and the scenario's processes by core_.mu, and the two locks
 * are never held together.
 */
#include "platform/sim/sim_system_info.h"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sim/proc_figures.h"

namespace sim {
namespace {

namespace fs = std::filesystem;
using Guard = std::lock_guard<std::mutex>;

// sysconf returns -1 on failure; the fallback may itself return 0 when the count is unknown.
std::size_t online_processors() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<std::size_t>(n) : std::thread::hardware_concurrency();
}

// The first line of /proc/stat is all the processor figure needs.
constexpr std::size_t kStatPrefix = 512;

// A thermal zone's label, read once, and its temperature file, kept open.
struct Zone {
  std::string label;
  KeptFile temp;
};

std::vector<Zone> find_zones() {
  std::vector<Zone> out;
  std::error_code ec;
  // If the folder cannot be opened, the error code makes the loop empty and no sensors are found.
  // The name test below passes over other entries, such as cooling devices.
  for (const auto& zone : fs::directory_iterator("/sys/class/thermal", ec)) {
    if (zone.path().filename().string().rfind("thermal_zone", 0) != 0) continue;
    std::ifstream type(zone.path() / "type");
    std::string label;
    if (std::getline(type, label)) out.push_back({std::move(label), KeptFile(zone.path() / "temp")});
  }
  return out;
}

// This program's processor time and resident memory.
struct OwnSample {
  std::chrono::nanoseconds cpu{0};
  std::uint64_t memory = 0;
};

// Adds user and system time over all threads. The second number of statm is resident pages, so
// 2500 pages of 4096 bytes give 10,240,000 bytes. A source that cannot be read leaves its field at
// zero.
OwnSample read_own() {
  OwnSample s;
  rusage u{};
  if (::getrusage(RUSAGE_SELF, &u) == 0)
    s.cpu = std::chrono::seconds(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
            std::chrono::microseconds(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  if (statm >> size >> resident) s.memory = resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return s;
}

class SimReader final : public platform::SystemReader {
 public:
  explicit SimReader(SimSystemInfo& info) : info_(info) {}

  platform::CpuFigures refresh_cpu() override {
    const SimFigures f = info_.figures();
    platform::CpuFigures out;
    out.logical_processors = f.logical_processors.value_or(online_processors());
    // A set share returns before /proc/stat is read and leaves last_cpu_ alone, so the next
    // machine figure covers the time since the last real sample.
    if (f.cpu) {
      out.usage = *f.cpu;
      return out;
    }
    const auto now = parse_cpu_times(stat_.read(kStatPrefix));
    // Needs a total that has grown, which also rules out dividing by zero. If busy goes from 400
    // to 450 while total goes from 1000 to 1200, usage is 100 * 50 / 200 = 25. Otherwise usage
    // keeps its default.
    if (now && last_cpu_ && now->total > last_cpu_->total)
      out.usage = static_cast<float>(100.0 * static_cast<double>(now->busy - last_cpu_->busy) /
                                     static_cast<double>(now->total - last_cpu_->total));
    if (now) last_cpu_ = now;
    return out;
  }

  platform::MemoryFigures refresh_memory() override {
    if (auto set = info_.figures().memory) return *set;
    return parse_meminfo(meminfo_.read());
  }

  std::vector<platform::NetworkCounters> refresh_networks() override {
    if (auto set = info_.figures().networks) return *set;
    return parse_net_dev(net_dev_.read());
  }

  std::vector<platform::DiskFigures> list_disks() override {
    if (auto set = info_.figures().disks) return *set;
    struct statvfs st {};
    if (::statvfs(info_.core().root.c_str(), &st) != 0) return {};
    // Block counts are in units of f_frsize; f_bsize stands in when that is zero. f_bavail counts
    // the blocks open to unprivileged users, not all free ones.
    const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return {{"C:\\", st.f_blocks * unit, st.f_bavail * unit}};
  }

  // The zones are looked for once; their temperatures are read anew each time.
  std::vector<platform::SensorReading> list_sensors() override {
    if (auto set = info_.figures().sensors) return *set;
    if (!zones_) zones_ = find_zones();
    std::vector<platform::SensorReading> out;
    for (auto& z : *zones_) {
      std::string_view text = z.temp.read();
      long long milli = 0;
      while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
      // from_chars does not skip blanks, hence the trimming above. The files hold thousandths of a
      // degree: 45000 becomes 45.0. A zone without a number is left out this time but tried again
      // on the next call.
      if (std::from_chars(text.data(), text.data() + text.size(), milli).ec == std::errc{})
        out.push_back({z.label, static_cast<float>(milli) / 1000.0f});
    }
    return out;
  }

  std::vector<platform::ProcessFigures> refresh_processes() override {
    std::vector<platform::ProcessFigures> out;
    Core& core = info_.core();
    {
      std::lock_guard<std::mutex> l(core.mu);
      out.reserve(core.scenario.processes.size() + 1);
      for (const auto& p : core.scenario.processes)
        out.push_back({p.pid, p.exe, static_cast<float>(p.cpu), p.memory});
    }
    const auto wall = std::chrono::steady_clock::now();
    const OwnSample own = read_own();
    float own_cpu = 0;
    if (last_own_) {
      const auto elapsed = std::chrono::duration<double>(wall - last_own_->first).count();
      // A share of one processor: 0.5 s of processor time in 2 s of wall time is 25, and several
      // busy threads can exceed 100.
      if (elapsed > 0)
        own_cpu = static_cast<float>(100.0 * std::chrono::duration<double>(own.cpu - last_own_->second.cpu).count() / elapsed);
    }
    // Stored on the first call too, since that sample is the base for the second call's share.
    last_own_ = {wall, own};
    out.push_back({core.own_pid, core.own_exe, own_cpu, own.memory});
    return out;
  }

 private:
  SimSystemInfo& info_;
  KeptFile stat_{"/proc/stat"};
  KeptFile meminfo_{"/proc/meminfo"};
  KeptFile net_dev_{"/proc/net/dev"};
  std::optional<std::vector<Zone>> zones_;
  std::optional<CpuTimes> last_cpu_;
  std::optional<std::pair<std::chrono::steady_clock::time_point, OwnSample>> last_own_;
};

}  // namespace

// The reader keeps a reference to this object and must not outlive it.
std::unique_ptr<platform::SystemReader> SimSystemInfo::new_reader() { return std::make_unique<SimReader>(*this); }

void SimSystemInfo::set_figures(SimFigures figures) {
  Guard l(mu_);
  figures_ = std::move(figures);
}

// Returns a copy, so callers read it without the lock and a later set_figures does not change what
// they hold.
SimFigures SimSystemInfo::figures() const {
  Guard l(mu_);
  return figures_;
}

bool SimSystemInfo::set_process_usage(platform::Pid pid, double cpu, std::uint64_t memory) {
  std::lock_guard<std::mutex> l(core_.mu);
  for (auto& p : core_.scenario.processes)
    if (p.pid == pid) {
      p.cpu = cpu;
      p.memory = memory;
      return true;
    }
  return false;
}

}  // namespace sim
