/*
 * Samples processor, memory, network, disk and process figures through Win32 calls, behind a
 * reader object that the factory at the end hands out. The system reports processor time as
 * running totals, so a percentage needs two samples: a refresh subtracts the totals kept from the
 * previous call, then stores the new ones. The first processor or process refresh therefore sets
 * no usage. The stored samples belong to one reader and have no lock, so calls on the same reader
 * must not overlap.
 */
#include "platform/win32/win_system_info.h"

#include <winsock2.h>
#include <ws2ipdef.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <map>

#include "platform/win32/text.h"

namespace win32 {
namespace {

// Joins the two halves into one count of 100 ns units: high 1 and low 5 give 4294967301.
std::uint64_t ticks(const FILETIME& f) { return (std::uint64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime; }

class Reader final : public platform::SystemReader {
 public:
  platform::CpuFigures refresh_cpu() override {
    platform::CpuFigures out;
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    out.logical_processors = si.dwNumberOfProcessors;
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return out;
    const std::uint64_t i = ticks(idle), busy_and_idle = ticks(kernel) + ticks(user);  // kernel time holds idle time
    if (had_cpu_) {
      const std::uint64_t total = busy_and_idle - last_total_, idled = i - last_idle_;
      // Clamping idled to total keeps the unsigned subtraction from wrapping. With 1000 units
      // passed and 750 of them idle, usage is 25.
      if (total > 0) out.usage = 100.0f * static_cast<float>(total - std::min(idled, total)) / static_cast<float>(total);
    }
    had_cpu_ = true;
    last_total_ = busy_and_idle;
    last_idle_ = i;
    return out;
  }

  platform::MemoryFigures refresh_memory() override {
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    if (!GlobalMemoryStatusEx(&m)) return {};
    return {m.ullTotalPhys, m.ullAvailPhys};
  }

  std::vector<platform::NetworkCounters> refresh_networks() override {
    std::vector<platform::NetworkCounters> out;
    MIB_IF_TABLE2* table = nullptr;
    if (GetIfTable2(&table) != NO_ERROR) return out;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
      const MIB_IF_ROW2& r = table->Table[i];
      if (r.Type == IF_TYPE_SOFTWARE_LOOPBACK || !r.InterfaceAndOperStatusFlags.HardwareInterface) continue;
      out.push_back({narrow(r.Alias), r.InOctets, r.OutOctets});
    }
    FreeMibTable(table);
    return out;
  }

  std::vector<platform::DiskFigures> list_disks() override {
    std::vector<platform::DiskFigures> out;
    wchar_t drives[512];
    const DWORD n = GetLogicalDriveStringsW(512, drives);
    if (n == 0 || n > 512) return out;
    // The buffer holds NUL-terminated strings end to end, closed by an empty one, so each step
    // skips a string and its NUL.
    for (const wchar_t* d = drives; *d; d += wcslen(d) + 1) {
      const UINT type = GetDriveTypeW(d);
      if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) continue;
      ULARGE_INTEGER avail, total, free;
      // A removable drive with no disk in it fails here and is left out.
      if (!GetDiskFreeSpaceExW(d, &avail, &total, &free)) continue;
      out.push_back({narrow(d), total.QuadPart, free.QuadPart});
    }
    return out;
  }

  std::vector<platform::SensorReading> list_sensors() override { return {}; }

  std::vector<platform::ProcessFigures> refresh_processes() override {
    std::vector<platform::ProcessFigures> out;
    Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap) return out;
    FILETIME now_ft;
    GetSystemTimeAsFileTime(&now_ft);
    const std::uint64_t now = ticks(now_ft);
    std::map<platform::Pid, std::uint64_t> seen;
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL ok = Process32FirstW(snap.get(), &e); ok; ok = Process32NextW(snap.get(), &e)) {
      platform::ProcessFigures p;
      p.pid = e.th32ProcessID;
      p.name = narrow(e.szExeFile);
      Handle h(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, p.pid));
      // Some processes refuse VM_READ but grant the narrower right. One that refuses both is still
      // listed, with its pid and name.
      if (!h) h = Handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, p.pid));
      if (h) {
        FILETIME created, exited, kernel, user;
        if (GetProcessTimes(h.get(), &created, &exited, &kernel, &user)) {
          const std::uint64_t used = ticks(kernel) + ticks(user);
          seen[p.pid] = used;
          auto prev = last_times_.find(p.pid);
          // Needs an earlier sample, a clock that moved forward and a total that did not shrink,
          // as it can when a pid is reused. The divisor is wall time: 5,000,000 units used in
          // 10,000,000 give 50, and two fully busy cores give 200.
          if (prev != last_times_.end() && last_wall_ && now > last_wall_ && used >= prev->second)
            p.cpu = 100.0f * static_cast<float>(used - prev->second) / static_cast<float>(now - last_wall_);
        }
        PROCESS_MEMORY_COUNTERS mc{};
        if (GetProcessMemoryInfo(h.get(), &mc, sizeof mc)) p.memory = mc.WorkingSetSize;
      }
      out.push_back(std::move(p));
    }
    last_times_ = std::move(seen);  // the ended ones are forgotten
    last_wall_ = now;
    return out;
  }

 private:
  bool had_cpu_ = false;
  std::uint64_t last_total_ = 0, last_idle_ = 0;
  std::map<platform::Pid, std::uint64_t> last_times_;
  std::uint64_t last_wall_ = 0;
};

}  // namespace

std::unique_ptr<platform::SystemReader> WinSystemInfo::new_reader() { return std::make_unique<Reader>(); }

}  // namespace win32
