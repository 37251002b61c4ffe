// The statistics snapshot on the sim computer with figures the test sets: the reply's keys,
// rates between calls, memory, the system disk, the temperature and the top processes.
#include <gtest/gtest.h>

#include <cmath>

#include "app/commands/dispatcher.h"
#include "base/clock.h"
#include "platform/sim/sim_system_info.h"
#include "shell/task_runtime.h"
#include "widgets/sys_stats.h"
#include "widgets_fixture.h"

using namespace widgets_test;
using namespace std::chrono_literals;

namespace {

// Unsigned 64-bit, because multiples such as 500 * kGiB do not fit in 32 bits.
constexpr std::uint64_t kGiB = 1ull << 30;

// Holds an editable set of machine figures, a manual clock and the statistics object under test. A
// test changes the figures, calls apply, moves the clock if rates matter, and samples.
class StatsTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    figures.logical_processors = 4;
    figures.cpu = 12.5f;
    figures.memory = platform::MemoryFigures{16 * kGiB, 4 * kGiB};
    figures.networks = std::vector<platform::NetworkCounters>{{"eth0", 1000, 500}, {"wlan0", 0, 0}};
    figures.disks = std::vector<platform::DiskFigures>{{"C:\\", 500 * kGiB, 100 * kGiB}};
    figures.sensors = std::vector<platform::SensorReading>{};
    apply();
    // Built after apply, so the object never meets a sim without the test's figures.
    stats = std::make_unique<widgets::StatsState>(sim->system_info(), clock);
  }
  // Changes to figures reach the sim only through this call.
  void apply() { sim->system_figures().set_figures(figures); }
  Json sample(bool procs = false) { return stats->sample(procs); }
  static std::vector<std::string> keys(const Json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
  }

  sim::SimFigures figures;
  // Declared before stats, which reads it, so that it outlives it.
  base::ManualClock clock;
  std::unique_ptr<widgets::StatsState> stats;
};

}  // namespace

TEST_F(StatsTest, TheReplyHoldsTheMachineFiguresAndTheProcessListsOnlyWhenAsked) {
  const Json j = sample();
  EXPECT_EQ(keys(j), (std::vector<std::string>{"cpu", "diskFree", "diskTotal", "down", "ram", "ramTotal", "ramUsed",
                                                "temp", "up"}));
  // 12.5 has an exact binary form, so the float figure compares equal as a double.
  EXPECT_EQ(j["cpu"], 12.5);
  // Used memory is total less available: 16 - 4 = 12 GiB, which is 75 percent.
  EXPECT_EQ(j["ramUsed"], 12.0 * kGiB);
  EXPECT_EQ(j["ram"], 75.0);
  EXPECT_EQ(j["diskTotal"], 500 * kGiB);
  EXPECT_EQ(j["diskFree"], 100 * kGiB);
  // The sensor list is empty, and the key is still sent, with null.
  EXPECT_TRUE(j["temp"].is_null());
  EXPECT_EQ(j["down"], 0.0) << "the first call samples twice at once";
  EXPECT_EQ(keys(sample(true)), (std::vector<std::string>{"cpu", "diskFree", "diskTotal", "down", "ram", "ramTotal",
                                                          "ramUsed", "temp", "topCpu", "topRam", "up"}));
}

TEST_F(StatsTest, RatesCoverTheTimeSinceTheLastCallAndNeverGoBelowNothing) {
  (void)sample();
  // Takes the counters of the next call and returns the down and up rates. The sample before it
  // set the baseline of 1000 bytes received and 500 sent.
  const auto step = [&](std::chrono::milliseconds after, std::uint64_t rx, std::uint64_t tx, bool wlan = true) {
    clock.advance(after);
    figures.networks = std::vector<platform::NetworkCounters>{{"eth0", rx, tx}};
    // The rates use the sum over all interfaces. Without this one the last step has 7050 received
    // against 7100 before, and 1950 sent against 2000, so both differences are -50 and are
    // reported as 0.
    if (wlan) figures.networks->push_back({"wlan0", 100, 100});
    apply();
    const Json j = sample();
    return std::pair<double, double>{j["down"].get<double>(), j["up"].get<double>()};
  };
  // Received: 3000 + 100 - 1000 = 2100. Sent: 900 + 100 - 500 = 500. Shorter gaps are stretched to
  // 0.2 s, which keeps a quick second call from showing a huge rate.
  EXPECT_EQ(step(50ms, 3000, 900), (std::pair<double, double>{2100 / 0.2, 500 / 0.2})) << "50 ms count as 0.2 s";
  // Received: 7100 - 3100 = 4000 bytes in 2 s. Sent: 2000 - 1000 = 1000 bytes in 2 s.
  EXPECT_EQ(step(2s, 7000, 1900), (std::pair<double, double>{2000.0, 500.0}));
  // The wireless interface goes away: both sums shrink.
  EXPECT_EQ(step(1s, 7050, 1950, false), (std::pair<double, double>{0.0, 0.0}));
}

TEST_F(StatsTest, MemoryFiguresNeverUnderflow) {
  struct Case {
    platform::MemoryFigures reader;
    double total, used, ram;
  };
  // A total of 0 is reported as 1, so the percentage has no division by zero. The figures are
  // unsigned, so 8 - 10 GiB would wrap to a huge number if it were not held at 0.
  const Case cases[] = {
      {{0, 0}, 1, 0, 0},
      {{0, 2 * kGiB}, 1, 0, 0},
      {{8 * kGiB, 10 * kGiB}, 8.0 * kGiB, 0, 0},  // available read above total
      {{8 * kGiB, 2 * kGiB}, 8.0 * kGiB, 6.0 * kGiB, 75},
  };
  for (const auto& c : cases) {
    figures.memory = c.reader;
    apply();
    const Json j = sample();
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(j["ramTotal"], c.total);
    EXPECT_EQ(j["ramUsed"], c.used);
    EXPECT_EQ(j["ram"], c.ram);
  }
}

TEST_F(StatsTest, TheSystemDiskAndTheProcessorTemperature) {
  using Disks = std::vector<platform::DiskFigures>;
  // Without a C: drive the first disk counts, and with no disk the total is 0. The drive letter is
  // matched without regard to case and the first match wins, so "c:\" with 3 is taken before "C:\"
  // with 4.
  const std::pair<Disks, std::uint64_t> disks[] = {
      {{{"D:\\", 1, 0}, {"E:\\", 2, 0}}, 1},
      {{{"D:\\", 1, 0}, {"c:\\", 3, 0}, {"C:\\", 4, 0}}, 3},
      {{}, 0},
  };
  for (const auto& [list, total] : disks) {
    figures.disks = list;
    apply();
    EXPECT_EQ(sample()["diskTotal"], total);
  }
  using Sensors = std::vector<platform::SensorReading>;
  const float nan = std::nanf("");
  // The highest usable processor reading wins: 60.5 over 55. The 90 of acpitz and the 40 of
  // Computer are ignored, as are readings that are not numbers. If nothing is left the answer is
  // null.
  const std::pair<Sensors, Json> temps[] = {
      {{{"Computer", 40}}, nullptr},
      {{{"CPU Package", nan}, {"Core 0", 55}, {"Core 1", nan}, {"acpitz", 90}, {"Tctl", 60.5f}}, 60.5},
      {{{"package id 0", nan}}, nullptr},
  };
  for (const auto& [list, temp] : temps) {
    figures.sensors = list;
    apply();
    EXPECT_EQ(sample()["temp"], temp);
  }
}

TEST_F(StatsTest, ProcessesOfOneNameAddUpAndTheTopListsFollowProcessorThenMemory) {
  struct P {
    platform::Pid pid;
    const char* exe;
    double cpu;
    std::uint64_t mem;
  };
  // Figures far above this test program's own, which the sim lists too.
  const P procs[] = {{9001, "chrome.exe", 100, 1 * kGiB}, {9002, "chrome.exe", 200, 2 * kGiB},
                     {9003, "chrome.exe", 300, 3 * kGiB}, {9004, "a.exe.exe", 200, 6 * kGiB},
                     {9005, "SETUP.EXE", 80, 6 * kGiB},   {9006, "idle", 0, 7 * kGiB}};
  // The processes are part of the scenario, so this test needs a second sim in its own folder.
  Json scenario = widgets_test::scenario(1.0);
  for (const auto& p : procs)
    scenario["processes"].push_back({{"pid", p.pid}, {"exe", p.exe}, {"cpu", p.cpu}, {"memory", p.mem}});
  auto made = sim::SimPlatform::create({root.path() / "sim2", scenario});
  ASSERT_TRUE(made.ok()) << made.error();
  (*made)->system_figures().set_figures(figures);
  // Declared after the platform whose system information it reads, so it is destroyed first.
  widgets::StatsState own{(*made)->system_info(), clock};
  const Json j = own.sample(true);
  // Shares are divided by the 4 logical processors: chrome has (100 + 200 + 300) / 4 = 150 and 1 +
  // 2 + 3 = 6 GiB. Every lower-case ".exe" at the end is cut, so "a.exe.exe" becomes "a", while
  // "SETUP.EXE" keeps its name. Each list stops at three entries.
  EXPECT_EQ(j["topCpu"], Json::parse(R"([{"cpu":150.0,"mem":6442450944,"name":"chrome"},
                                         {"cpu":50.0,"mem":6442450944,"name":"a"},
                                         {"cpu":20.0,"mem":6442450944,"name":"SETUP.EXE"}])"));
  // Equal memory keeps the processor order.
  EXPECT_EQ(j["topRam"], Json::parse(R"([{"cpu":0.0,"mem":7516192768,"name":"idle"},
                                         {"cpu":150.0,"mem":6442450944,"name":"chrome"},
                                         {"cpu":50.0,"mem":6442450944,"name":"a"}])"));
  // A process that ended is gone at the next refresh.
  ASSERT_TRUE((*made)->processes().terminate(9006, 1));
  // With the 7 GiB process gone, chrome leads the entries tied at 6 GiB because it has the highest
  // processor share.
  EXPECT_EQ(own.sample(true)["topRam"][0]["name"], "chrome");
}

TEST(StatsOrder, AShareThatIsNotANumberSortsLastAndIsSentAsNull) {
  const float nan = std::nanf("");
  // Comparisons with a value that is not a number are always false, so a plain sort would have no
  // valid order; here x goes behind the others and drops out of the processor list. Entries b and
  // c tie at 2 and keep their input order, although c uses more memory.
  const auto [cpu, ram] = widgets::top_processes({{nan, 5, "x"}, {1, 1, "a"}, {2, 1, "b"}, {2, 9, "c"}});
  EXPECT_EQ(cpu, Json::parse(R"([{"cpu":2.0,"mem":1,"name":"b"},{"cpu":2.0,"mem":9,"name":"c"},
                                 {"cpu":1.0,"mem":1,"name":"a"}])"));
  // By memory x comes second, 5 after 9, and its share is null because JSON cannot hold such a
  // value.
  EXPECT_EQ(ram[1], Json::parse(R"({"cpu":null,"mem":5,"name":"x"})"));
  // No processes give an empty array, not null.
  EXPECT_EQ(widgets::top_processes({}).first, Json::array());
}
