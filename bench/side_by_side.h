// The cost of a periodic thread as the product runs it, measured beside its floor: the thread
// with its work and a bare thread that only wakes on the same period run side by side over the
// same stretch, each read from its own CPU clock, so that the machine's load weighs on both. The
// load averages are read at both ends.
#pragma once

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "base/clock.h"
#include "base/thread.h"

namespace bench {

struct SideBySide {
  double work_pct = 0, floor_pct = 0;  // shares of one core
  double seconds = 0, periods = 0;     // the stretch measured
  std::string load;                    // "1.20 0.90 0.80 -> 1.30 0.95 0.81"
  // CPU time a period, in us.
  double work_us() const { return work_pct / 100 * seconds / periods * 1e6; }
  double floor_us() const { return floor_pct / 100 * seconds / periods * 1e6; }
};

inline std::string loadavg() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

namespace detail {

inline double thread_cpu_seconds(pthread_t t) {
  clockid_t id{};
  timespec ts{};
  if (pthread_getcpuclockid(t, &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace detail

// `run` is the thread's body with its work, sleeping on the real clock until its stop token is
// requested; the floor sleeps `period` in a loop. Both run for `seconds`.
inline SideBySide side_by_side(double seconds, std::chrono::nanoseconds period,
                               const std::function<void(std::stop_token)>& run) {
  std::atomic<pthread_t> work_id{}, floor_id{};
  std::atomic<int> ready{0};
  auto work = base::Thread::start("bench-work", [&](std::stop_token stop) {
    work_id = pthread_self();
    ++ready;
    run(stop);
  });
  auto floor = base::Thread::start("bench-floor", [&](std::stop_token stop) {
    floor_id = pthread_self();
    ++ready;
    while (base::real_clock().sleep_for(period, stop)) {
    }
  });
  if (!work || !floor) std::abort();
  while (ready < 2) std::this_thread::yield();
  SideBySide r;
  const std::string load0 = loadavg();
  const double w0 = detail::thread_cpu_seconds(work_id), f0 = detail::thread_cpu_seconds(floor_id);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double w1 = detail::thread_cpu_seconds(work_id), f1 = detail::thread_cpu_seconds(floor_id);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.load = load0 + " -> " + loadavg();
  work->request_stop();
  floor->request_stop();
  work->join();
  floor->join();
  r.work_pct = 100 * (w1 - w0) / r.seconds;
  r.floor_pct = 100 * (f1 - f0) / r.seconds;
  r.periods = r.seconds / std::chrono::duration<double>(period).count();
  return r;
}

}  // namespace bench
