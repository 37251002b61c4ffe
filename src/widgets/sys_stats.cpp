/*
 * Builds the statistics reply from one long-lived system reader. Network figures arrive as running
 * totals, so each sample subtracts the totals of the previous one and divides by the time between
 * them; the totals and their time are therefore stored together under the lock. Process figures
 * are grouped by name before being ranked. Figures that are not finite go out as null. The state
 * is held by the shell, so its callers share one reader and one starting point.
 */
#include "widgets/sys_stats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/unicode.h"

namespace widgets {
namespace {

// Floor for the time between two samples, so that calls in quick succession neither divide by zero
// nor inflate the rates: 1000 bytes after 0.05 s give 5000 per second, not 20000.
constexpr double kMinElapsed = 0.2;  // seconds

// A single-precision figure as its shortest decimal form; null when not finite.
Json f32_json(float v) {
  if (!std::isfinite(v)) return nullptr;
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  // Going through text avoids the digits that widening a float would add: 12.3f becomes 12.3, not
  // 12.300000190734863.
  return std::stod(std::string(buf, r.ptr));
}

Json f64_json(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// Repeated endings all go, so "a.exe.exe" becomes "a". The match is case-sensitive, so "A.EXE"
// stays whole. The result is a view into the argument and must not outlive it.
std::string_view without_exe(std::string_view name) {
  constexpr std::string_view kExe = ".exe";
  while (name.ends_with(kExe)) name.remove_suffix(kExe.size());
  return name;
}

std::uint64_t sum_received(const std::vector<platform::NetworkCounters>& nets) {
  std::uint64_t s = 0;
  for (const auto& n : nets) s += n.received;
  return s;
}

std::uint64_t sum_transmitted(const std::vector<platform::NetworkCounters>& nets) {
  std::uint64_t s = 0;
  for (const auto& n : nets) s += n.transmitted;
  return s;
}

// Bytes per second since the last sum; a sum that shrank (an interface gone) gives 0.
double rate(std::uint64_t now, std::uint64_t before, double seconds) {
  return now < before ? 0.0 : static_cast<double>(now - before) / seconds;
}

// The first disk mounted at C:, else the first disk.
const platform::DiskFigures* system_disk(const std::vector<platform::DiskFigures>& disks) {
  for (const auto& d : disks) {
    const std::string_view m = d.mount;
    if (m.size() >= 2 && (m[0] == 'C' || m[0] == 'c') && m[1] == ':') return &d;
  }
  // The result points into the caller's list, which must stay alive while it is used; it is null
  // for an empty list.
  return disks.empty() ? nullptr : &disks.front();
}

// The hottest processor sensor; a reading that is not a number never replaces a held one.
std::optional<float> cpu_temperature(const std::vector<platform::SensorReading>& sensors) {
  std::optional<float> best;
  for (const auto& s : sensors) {
    const std::string label = base::to_lower_full(s.label);
    bool candidate = false;
    // A sensor counts when its lower-cased label contains one of these words anywhere, so "CPU
    // Package" and "Core #1" both qualify.
    for (const char* word : {"cpu", "core", "package", "tctl"}) candidate = candidate || label.find(word) != std::string::npos;
    if (!candidate) continue;
    if (!best || std::isnan(*best) || s.celsius > *best) best = s.celsius;
  }
  return best;
}

Json process_json(const ProcessStat& p) { return Json{{"cpu", f32_json(p.cpu)}, {"mem", p.mem}, {"name", p.name}}; }

Json first_three(const std::vector<ProcessStat>& list) {
  Json out = Json::array();
  for (std::size_t i = 0; i < list.size() && i < 3; ++i) out.push_back(process_json(list[i]));
  return out;
}

}  // namespace

// The map holds each name's position in the result, which keeps the order of first appearance. On
// 8 logical processors, two processes named "a.exe" at 80 and 40 percent become one entry "a" at
// 10 + 5 = 15 percent.
std::vector<ProcessStat> group_processes(const std::vector<platform::ProcessFigures>& processes,
                                         std::size_t logical_processors) {
  const float n = logical_processors ? static_cast<float>(logical_processors) : 1.0f;
  std::vector<ProcessStat> out;
  std::map<std::string, std::size_t, std::less<>> index;
  for (const auto& p : processes) {
    const std::string_view name = without_exe(p.name);
    auto it = index.find(name);
    if (it == index.end()) {
      it = index.emplace(std::string(name), out.size()).first;
      out.push_back({0, 0, std::string(name)});
    }
    auto& s = out[it->second];
    s.cpu += p.cpu / n;
    s.mem += p.memory;
  }
  return out;
}

std::pair<Json, Json> top_processes(std::vector<ProcessStat> stats) {
  // Figures that are not numbers go last; equal ones keep their order.
  std::stable_sort(stats.begin(), stats.end(), [](const ProcessStat& a, const ProcessStat& b) {
    // Two figures that are not finite compare as equal, which keeps the ordering consistent as the
    // sort requires; a plain comparison with NaN would not.
    const bool fa = std::isfinite(a.cpu), fb = std::isfinite(b.cpu);
    return fa && (!fb || a.cpu > b.cpu);
  });
  // Must be taken before the second sort reorders the list. That sort is stable too, so entries
  // with equal memory stay in processor order.
  Json top_cpu = first_three(stats);
  std::stable_sort(stats.begin(), stats.end(), [](const ProcessStat& a, const ProcessStat& b) { return a.mem > b.mem; });
  return {std::move(top_cpu), first_three(stats)};
}

// A call replaces the starting point of the rates, so "down" and "up" cover the time since the
// last call by anyone, not by the same widget.
Json StatsState::sample(bool procs) {
  std::lock_guard l(mu_);
  // The first call takes a baseline and then goes on to measure against it. Without that, the
  // whole running totals would be reported as traffic of a single moment. Its rates cover a very
  // short span and usually fall under the minimum elapsed time.
  if (!reader_) {
    reader_ = info_.new_reader();
    (void)reader_->refresh_cpu();
    (void)reader_->refresh_memory();
    const auto nets = reader_->refresh_networks();
    at_ = clock_.monotonic();
    received_ = sum_received(nets);
    transmitted_ = sum_transmitted(nets);
  }
  const platform::CpuFigures cpu = reader_->refresh_cpu();
  const platform::MemoryFigures mem = reader_->refresh_memory();

  const auto nets = reader_->refresh_networks();
  const auto now = clock_.monotonic();
  const double elapsed = std::max(std::chrono::duration<double>(now - at_).count(), kMinElapsed);
  const std::uint64_t received = sum_received(nets), transmitted = sum_transmitted(nets);
  const double down = rate(received, received_, elapsed), up = rate(transmitted, transmitted_, elapsed);
  at_ = now;
  received_ = received;
  transmitted_ = transmitted;

  // Available above total (a reading between two updates) counts as nothing used.
  const double total = mem.total ? static_cast<double>(mem.total) : 1.0;
  // The comparison comes before the unsigned subtraction, which would otherwise wrap to a huge
  // number. With 16 GiB in total and 4 available, 12 are used, or 75 percent. An unknown total of
  // 0 is replaced by 1 to keep the division valid, and the reply then shows that 1 as "ramTotal".
  const double used = mem.total > mem.available ? static_cast<double>(mem.total - mem.available) : 0.0;

  // Kept in a named variable because `disk` points into it until the reply is built.
  const auto disks = reader_->list_disks();
  const auto* disk = system_disk(disks);
  const auto temp = cpu_temperature(reader_->list_sensors());

  Json out{{"cpu", f32_json(cpu.usage)},
           {"diskFree", disk ? disk->free : 0},
           {"diskTotal", disk ? disk->total : 0},
           {"down", f64_json(down)},
           {"ram", f64_json(used / total * 100)},
           {"ramTotal", total},
           {"ramUsed", used},
           {"temp", temp ? f32_json(*temp) : Json(nullptr)}};
  // The process list is read only on request, and its shares are divided by the processor count
  // from this same sample.
  if (procs) {
    auto [top_cpu, top_ram] = top_processes(group_processes(reader_->refresh_processes(), cpu.logical_processors));
    out["topCpu"] = std::move(top_cpu);
    out["topRam"] = std::move(top_ram);
  }
  // Added after the optional lists so that the members go in alphabetically, with or without them.
  out["up"] = f64_json(up);
  return out;
}

// Two callers may both find no state and each make one. Looking it up again after registering
// gives both the one that was kept, so the rates are never split between two readers.
std::shared_ptr<StatsState> stats_state(shell::Shell& shell, platform::SystemInfo& info, base::Clock& clock) {
  if (auto s = shell.state<StatsState>()) return s;
  shell.manage(std::make_shared<StatsState>(info, clock));  // the first one made stays
  return shell.state<StatsState>();
}

}  // namespace widgets
