// Threads that run one io_context, started as its work needs them, up to a most, rather than
// all at once: a pool that a run may never use costs no thread.
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/thread.h"

namespace shell {

class IoThreads {
 public:
  // Starts one thread; base::Thread::start when empty.
  using Starter = std::function<base::Result<base::Thread>(std::string name, base::Thread::Body body)>;

  IoThreads(boost::asio::io_context& io, std::string name, std::size_t most, Starter starter = {});
  // Stops the io_context and joins every thread.
  ~IoThreads();
  IoThreads(const IoThreads&) = delete;
  IoThreads& operator=(const IoThreads&) = delete;

  // Starts threads until `n` of them run, never more than the most and none once stopping. An
  // error is the system's when it refused a thread; the ones started before it keep running.
  base::Status grow_to(std::size_t n);
  std::size_t size() const;

  // Stops the io_context, waits up to `deadline` for every thread to leave it and joins them;
  // gives the number still running then, which are joined by a later call.
  std::size_t stop(std::chrono::steady_clock::time_point deadline);

 private:
  boost::asio::io_context& io_;
  const std::string name_;
  const std::size_t most_;
  Starter starter_;
  mutable std::mutex mu_;
  std::condition_variable ended_;
  std::vector<base::Thread> threads_;  // under mu_
  std::size_t running_ = 0;            // threads inside io_.run(), under mu_
  bool stopping_ = false;              // under mu_
};

}  // namespace shell
