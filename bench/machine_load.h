// The machine's load beside every figure: a figure taken while the machine was busy reads as such.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

// "load 1.20 0.95 0.80": the run queue averaged over 1, 5 and 15 minutes, from /proc/loadavg.
inline std::string machine_load() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  if (!(in >> one >> five >> fifteen)) return "load unknown";
  char buf[64];
  std::snprintf(buf, sizeof buf, "load %.2f %.2f %.2f", one, five, fifteen);
  return buf;
}

}  // namespace bench
