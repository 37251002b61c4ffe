// The figures of a Google Benchmark program beside their targets: after the usual table, one
// line for each benchmark that has a target, the median of its repetitions (or its one run):
//   1080p thumbnail: 84.1 ms (target < 100 ms; CPU 80.3 ms)
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Target {
  std::string benchmark;  // the benchmark's name, with its arguments ("BM_SaveState/50000")
  std::string what;       // what the line calls the figure
  double limit = 0;       // in the benchmark's time unit; 0: a figure shown beside the others, no target
};

namespace detail {

inline const char* unit_name(benchmark::TimeUnit u) {
  switch (u) {
    case benchmark::kNanosecond: return "ns";
    case benchmark::kMicrosecond: return "us";
    case benchmark::kMillisecond: return "ms";
    case benchmark::kSecond: return "s";
  }
  return "";
}

// Three significant digits, without an exponent.
inline std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
  return buf;
}

// Keeps each benchmark's median (an aggregate "median", else its last single run).
class Recorder final : public benchmark::ConsoleReporter {
 public:
  struct Figure {
    double real = 0, cpu = 0;
    benchmark::TimeUnit unit = benchmark::kNanosecond;
    bool median = false;
    bool failed = false;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      Figure& f = figures[r.run_name.str()];
      if (r.error_occurred) f.failed = true;
      const bool is_median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !is_median) continue;
      if (f.median && !is_median) continue;
      f = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime(), r.time_unit, is_median, f.failed};
    }
  }
  std::map<std::string, Figure> figures;
};

}  // namespace detail

// Runs the benchmarks chosen on the command line and prints the target lines; 1 when a
// figure misses its target or a benchmark failed.
inline int run_with_targets(int argc, char** argv, const std::vector<Target>& targets) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  detail::Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  int rc = 0;
  for (const auto& t : targets) {
    auto it = recorder.figures.find(t.benchmark);
    if (it == recorder.figures.end()) continue;  // not chosen by a filter
    const auto& f = it->second;
    const char* unit = detail::unit_name(f.unit);
    if (f.failed) {
      if (t.limit == 0)
        std::printf("%s: failed\n", t.what.c_str());
      else
        std::printf("%s: failed (target < %g %s)\n", t.what.c_str(), t.limit, unit);
      rc = 1;
      continue;
    }
    if (t.limit == 0) {
      std::printf("%s: %s %s (CPU %s %s)\n", t.what.c_str(), detail::number(f.real).c_str(), unit,
                  detail::number(f.cpu).c_str(), unit);
      continue;
    }
    std::printf("%s: %s %s (target < %g %s; CPU %s %s)\n", t.what.c_str(), detail::number(f.real).c_str(), unit,
                t.limit, unit, detail::number(f.cpu).c_str(), unit);
    if (f.real >= t.limit) rc = 1;
  }
  std::fflush(stdout);
  return rc;
}

}  // namespace bench
