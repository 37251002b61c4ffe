// The figures of a Google Benchmark program beside their targets: after the usual table, one
// line for each benchmark that has a target, the median of its repetitions (or its one run),
// with the machine's load when the line was printed:
//   1080p thumbnail: 84.1 ms (target < 100 ms; CPU 80.3 ms; load 1.20 0.95 0.80)
// A target may also be a multiple of another benchmark's figure, its baseline in the same run:
//   save_state: 50.2 ms = 1.12x the floor's 44.8 ms (target < 1.3x; CPU 12.1 ms; load ...)
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "machine_load.h"

namespace bench {

struct Target {
  std::string benchmark;  // the benchmark's name, with its arguments ("BM_SaveState/50000")
  std::string what;       // what the line calls the figure
  double limit = 0;       // in the benchmark's time unit; 0: a figure shown beside the others, no target
  std::string baseline;   // when set, `limit` is a multiple of this benchmark's figure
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

// A target as written: 100, 0.5, 1.3.
inline std::string limit(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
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
// figure misses its target, a benchmark failed, or, when every benchmark was to run, one with a
// target gave no figure (a name that no longer matches would otherwise hold for ever).
inline int run_with_targets(int argc, char** argv, const std::vector<Target>& targets) {
  bool chosen = false;  // a filter or a listing: not every benchmark runs
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    chosen = chosen || a.starts_with("--benchmark_filter") || a.starts_with("--benchmark_list_tests");
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  detail::Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  int rc = 0;
  for (const auto& t : targets) {
    auto it = recorder.figures.find(t.benchmark);
    const std::string load = machine_load();
    if (it == recorder.figures.end()) {
      if (chosen || t.limit == 0) continue;
      std::printf("%s: no figure, %s did not run; %s MISSED\n", t.what.c_str(), t.benchmark.c_str(), load.c_str());
      rc = 1;
      continue;
    }
    const auto& f = it->second;
    const std::string unit = detail::unit_name(f.unit);
    const detail::Recorder::Figure* base = nullptr;
    if (!t.baseline.empty()) {
      auto b = recorder.figures.find(t.baseline);
      if (b == recorder.figures.end() || b->second.failed || b->second.unit != f.unit) {
        std::printf("%s: no baseline %s to compare with; %s MISSED\n", t.what.c_str(), t.baseline.c_str(), load.c_str());
        rc = 1;
        continue;
      }
      base = &b->second;
    }
    const std::string target = t.limit == 0 ? "" : base ? "target < " + detail::limit(t.limit) + "x; "
                                                        : "target < " + detail::limit(t.limit) + " " + unit + "; ";
    if (f.failed) {
      std::printf("%s: failed (%s%s) MISSED\n", t.what.c_str(), target.c_str(), load.c_str());
      rc = 1;
      continue;
    }
    const bool missed = t.limit != 0 && (base ? f.real >= t.limit * base->real : f.real >= t.limit);
    std::string figure = detail::number(f.real) + " " + unit;
    if (base)
      figure += " = " + detail::number(f.real / base->real) + "x the baseline's " + detail::number(base->real) + " " + unit;
    std::printf("%s: %s (%sCPU %s %s; %s)%s\n", t.what.c_str(), figure.c_str(), target.c_str(),
                detail::number(f.cpu).c_str(), unit.c_str(), load.c_str(), missed ? " MISSED" : "");
    if (missed) rc = 1;
  }
  std::fflush(stdout);
  return rc;
}

}  // namespace bench
