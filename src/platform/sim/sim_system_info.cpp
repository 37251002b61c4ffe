#include "platform/sim/sim_system_info.h"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace sim {
namespace {

namespace fs = std::filesystem;
using Guard = std::lock_guard<std::mutex>;

// The busy and the total jiffies of all processors, from the first line of /proc/stat.
struct CpuTimes {
  std::uint64_t busy = 0, total = 0;
};

std::optional<CpuTimes> read_cpu_times() {
  std::ifstream in("/proc/stat");
  std::string label;
  if (!(in >> label) || label != "cpu") return std::nullopt;
  CpuTimes t;
  std::uint64_t v = 0;
  for (int i = 0; i < 8 && in >> v; ++i) {
    t.total += v;
    if (i != 3 && i != 4) t.busy += v;  // idle and iowait are not busy
  }
  return t;
}

std::size_t online_processors() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<std::size_t>(n) : std::thread::hardware_concurrency();
}

platform::MemoryFigures read_memory() {
  std::ifstream in("/proc/meminfo");
  platform::MemoryFigures m;
  std::string key, unit;
  std::uint64_t kb = 0;
  while (in >> key >> kb) {
    std::getline(in, unit);
    if (key == "MemTotal:") m.total = kb * 1024;
    if (key == "MemAvailable:") m.available = kb * 1024;
  }
  return m;
}

std::vector<platform::NetworkCounters> read_networks() {
  std::vector<platform::NetworkCounters> out;
  std::ifstream in("/proc/net/dev");
  std::string line;
  for (int header = 0; header < 2 && std::getline(in, line); ++header) {
  }
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream fields(line.substr(colon + 1));
    std::uint64_t v[9] = {};
    for (auto& x : v) fields >> x;
    std::string name = line.substr(0, colon);
    name.erase(0, name.find_first_not_of(' '));
    out.push_back({std::move(name), v[0], v[8]});
  }
  return out;
}

std::vector<platform::SensorReading> read_sensors() {
  std::vector<platform::SensorReading> out;
  std::error_code ec;
  for (const auto& zone : fs::directory_iterator("/sys/class/thermal", ec)) {
    if (zone.path().filename().string().rfind("thermal_zone", 0) != 0) continue;
    std::ifstream type(zone.path() / "type"), temp(zone.path() / "temp");
    std::string label;
    long long milli = 0;
    if (std::getline(type, label) && temp >> milli) out.push_back({label, static_cast<float>(milli) / 1000.0f});
  }
  return out;
}

// This program's processor time and resident memory.
struct OwnSample {
  std::chrono::nanoseconds cpu{0};
  std::uint64_t memory = 0;
};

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
    if (f.cpu) {
      out.usage = *f.cpu;
      return out;
    }
    const auto now = read_cpu_times();
    if (now && last_cpu_ && now->total > last_cpu_->total)
      out.usage = static_cast<float>(100.0 * static_cast<double>(now->busy - last_cpu_->busy) /
                                     static_cast<double>(now->total - last_cpu_->total));
    if (now) last_cpu_ = now;
    return out;
  }

  platform::MemoryFigures refresh_memory() override { return info_.figures().memory.value_or(read_memory()); }

  std::vector<platform::NetworkCounters> refresh_networks() override {
    auto set = info_.figures().networks;
    return set ? *set : read_networks();
  }

  std::vector<platform::DiskFigures> list_disks() override {
    if (auto set = info_.figures().disks) return *set;
    struct statvfs st {};
    if (::statvfs(info_.core().root.c_str(), &st) != 0) return {};
    const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return {{"C:\\", st.f_blocks * unit, st.f_bavail * unit}};
  }

  std::vector<platform::SensorReading> list_sensors() override {
    auto set = info_.figures().sensors;
    return set ? *set : read_sensors();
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
      if (elapsed > 0)
        own_cpu = static_cast<float>(100.0 * std::chrono::duration<double>(own.cpu - last_own_->second.cpu).count() / elapsed);
    }
    last_own_ = {wall, own};
    out.push_back({core.own_pid, core.own_exe, own_cpu, own.memory});
    return out;
  }

 private:
  SimSystemInfo& info_;
  std::optional<CpuTimes> last_cpu_;
  std::optional<std::pair<std::chrono::steady_clock::time_point, OwnSample>> last_own_;
};

}  // namespace

std::unique_ptr<platform::SystemReader> SimSystemInfo::new_reader() { return std::make_unique<SimReader>(*this); }

void SimSystemInfo::set_figures(SimFigures figures) {
  Guard l(mu_);
  figures_ = std::move(figures);
}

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
