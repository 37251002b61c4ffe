// The floor the idle benchmarks measure against: one thread that only wakes every 50 ms on the
// clock the product's loops sleep on, doing nothing else, until its standard input closes.
//   sleeper [period_ms=50]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "base/clock.h"
#include "base/thread.h"

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  auto thread = base::Thread::start("sleeper", [ms](std::stop_token stop) {
    while (base::real_clock().sleep_for(std::chrono::milliseconds(ms), stop)) {
    }
  });
  if (!thread) return std::fprintf(stderr, "sleeper: %s\n", thread.error().c_str()), 1;
  std::printf("ready\n");
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  thread->request_stop();
  thread->join();
  return 0;
}
