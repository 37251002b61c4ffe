// The sim's readings of the machine's /proc texts, and the files it keeps open between readings.
#include "platform/sim/proc_figures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "test_support/temp_dir.h"

namespace {

TEST(ProcFigures, TheLinesTheFiguresNeedAreRead) {
  struct CpuCase {
    const char* text;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> busy_total;
  };
  // In the first case the total is 1 + 2 + ... + 8 = 36; the last two columns are left out. Taking
  // away idle 4 and iowait 5 gives 27 busy. In the second, 10 + 0 + 5 + 100 = 115 less idle 100
  // gives 15. A line for a single core does not replace the missing summary line.
  const CpuCase cpus[] = {
      {"cpu  1 2 3 4 5 6 7 8 9 10\ncpu0 1 2 3 4 5 6 7 8 9 10\n", {{27, 36}}},  // idle and iowait are not busy
      {"cpu 10 0 5 100\n", {{15, 115}}},                                      // an old kernel's four counters
      {"cpu0 1 2 3 4 5 6 7 8\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cpus) {
    const auto t = sim::parse_cpu_times(c.text);
    // Stops here on a mismatch, so the expected pair is only read when there is one.
    ASSERT_EQ(t.has_value(), c.busy_total.has_value()) << c.text;
    if (t) EXPECT_EQ(std::make_pair(t->busy, t->total), *c.busy_total) << c.text;
  }

  const auto m = sim::parse_meminfo("MemTotal:       24680464 kB\nMemFree:         4854052 kB\nMemAvailable:   14157944 kB\n");
  // The text counts in units of 1024 bytes and the result is in bytes. The second figure is
  // MemAvailable, not MemFree.
  EXPECT_EQ(m, (platform::MemoryFigures{24680464ull * 1024, 14157944ull * 1024}));
  // A missing MemAvailable line leaves that figure at 0 and does not spoil the total.
  EXPECT_EQ(sim::parse_meminfo("MemTotal: 1024 kB\n"), (platform::MemoryFigures{1024 * 1024, 0}));

  const auto nets = sim::parse_net_dev(
      "Inter-|   Receive                                                |  Transmit\n"
      " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
      "    lo:   12345      10    0    0    0     0          0         0    12345      10    0    0    0     0       0          0\n"
      "  eth0: 98765432   64000    0    0    0     0          0         0  1234567    9000    0    0    0     0       0          0\n"
      "no colon here\n");
  // Received bytes are the first column after the colon and sent bytes the ninth. Lines without a
  // colon, the two headers included, give no entry, and loopback is kept.
  EXPECT_EQ(nets, (std::vector<platform::NetworkCounters>{{"lo", 12345, 12345}, {"eth0", 98765432, 1234567}}));
}

TEST(ProcFigures, AKeptFileIsReadAnewFromItsStartEachTime) {
  test_support::TempDir dir;
  const auto path = dir.path() / "figures";
  const std::string large(10000, 'x');
  std::ofstream(path) << "first";
  sim::KeptFile file(path);
  EXPECT_EQ(file.read(), "first");
  // Opening the stream truncates the existing file instead of replacing it, so a handle that is
  // already open sees the new text.
  std::ofstream(path) << large;  // the same file, rewritten past the first read's buffer
  EXPECT_EQ(file.read(), large);
  // The argument caps how many bytes are read, again counted from the start.
  EXPECT_EQ(file.read(3), "xxx");
  // A file that cannot be opened reads as empty text rather than as an error.
  EXPECT_EQ(sim::KeptFile(dir.path() / "missing").read(), "");
}

}  // namespace
