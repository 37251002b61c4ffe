/*
 * Reads machine figures out of /proc text. The parsers pass a string_view along that take_line and
 * take_number shorten from the front, so only interface names are copied. KeptFile supplies such
 * text as a view into its own buffer, so it must be parsed before the same file is read again.
 */
#include "platform/sim/proc_figures.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace sim {
namespace {

constexpr std::size_t kFirstRead = 4096;
constexpr std::size_t kLargest = 1 << 20;

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view skip_spaces(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  return s;
}

// The next whole number after spaces, taken off the front of `s`.
std::optional<std::uint64_t> take_number(std::string_view& s) {
  s = skip_spaces(s);
  std::uint64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Also the outcome for a number too large for 64 bits; by then only the leading spaces have been
  // taken off.
  if (r.ec != std::errc{}) return std::nullopt;
  s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
  return v;
}

// The line that starts at `s`, without its line break, and `s` moved past it.
std::string_view take_line(std::string_view& s) {
  // Without a line break the rest is the line and `s` ends up empty, which lets the callers' loops
  // finish.
  const auto end = s.find('\n');
  const std::string_view line = s.substr(0, end);
  s.remove_prefix(end == std::string_view::npos ? s.size() : end + 1);
  return line;
}

}  // namespace

std::optional<CpuTimes> parse_cpu_times(std::string_view stat) {
  std::string_view line = take_line(stat);
  // The space at index 3 tells the sum line "cpu " from a single processor's "cpu0".
  if (!line.starts_with("cpu") || line.size() < 4 || !is_space(line[3])) return std::nullopt;
  line.remove_prefix(3);
  CpuTimes t;
  // Later counters are guest times, which Linux already includes in the first ones. For "cpu 10 0
  // 5 80 5 0 0 0" the total is 100 and busy is 15. A shorter line just adds up what it has.
  for (int i = 0; i < 8; ++i) {
    const auto v = take_number(line);
    if (!v) break;
    t.total += *v;
    if (i != 3 && i != 4) t.busy += *v;
  }
  return t;
}

platform::MemoryFigures parse_meminfo(std::string_view meminfo) {
  platform::MemoryFigures m;
  bool total = false, available = false;
  // Stops once both keys are found, so the rest of the text is not scanned.
  while (!meminfo.empty() && !(total && available)) {
    std::string_view line = take_line(meminfo);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, colon);
    line.remove_prefix(colon + 1);
    if (key != "MemTotal" && key != "MemAvailable") continue;
    const auto kb = take_number(line);
    if (!kb) continue;
    (key == "MemTotal" ? m.total : m.available) = *kb * 1024;
    (key == "MemTotal" ? total : available) = true;
  }
  return m;
}

std::vector<platform::NetworkCounters> parse_net_dev(std::string_view dev) {
  std::vector<platform::NetworkCounters> out;
  // The first two lines are column headings.
  for (int header = 0; header < 2 && !dev.empty(); ++header) take_line(dev);
  while (!dev.empty()) {
    std::string_view line = take_line(dev);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = skip_spaces(line.substr(0, colon));
    line.remove_prefix(colon + 1);
    // Byte counts are columns 0 (received) and 8 (transmitted); a line that breaks off early
    // leaves the remaining ones 0.
    std::uint64_t v[9] = {};
    for (auto& x : v)
      if (const auto n = take_number(line)) x = *n; else break;
    out.push_back({std::string(name), v[0], v[8]});
  }
  return out;
}

std::string_view KeptFile::read(std::size_t prefix) {
  if (!file_.is_open()) {
    auto opened = base::os::File::open(path_, base::os::File::Mode::kRead);
    if (!opened) return {};
    file_ = std::move(*opened);
  }
  if (buf_.empty()) buf_.resize(prefix ? prefix : kFirstRead);
  for (;;) {
    const std::size_t want = prefix ? std::min(prefix, buf_.size()) : buf_.size();
    auto n = file_.read_at(buf_.data(), want, 0);
    if (!n) {
      file_ = {};  // opened again on the next reading
      return {};
    }
    // A text that filled the buffer may go on: read again into a larger one.
    if (prefix || *n < buf_.size() || buf_.size() >= kLargest) return {buf_.data(), *n};
    // A text of 5000 bytes fills the first 4096, so it is read again from offset 0 into 8192;
    // starting over keeps the result from being joined out of two readings. Growth ends at
    // kLargest, where a longer text is cut.
    buf_.resize(buf_.size() * 2);
  }
}

}  // namespace sim
