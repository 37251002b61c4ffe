/*
 * Runs one io_context on a growing set of threads. grow_to adds threads and counts them in
 * running_, each thread takes itself off the count when io_.run() returns, and stop waits for zero
 * before it joins.
 */
#include "shell/io_threads.h"

namespace shell {

IoThreads::IoThreads(boost::asio::io_context& io, std::string name, std::size_t most, Starter starter)
    : io_(io), name_(std::move(name)), most_(most), starter_(std::move(starter)) {}

IoThreads::~IoThreads() { (void)stop(std::chrono::steady_clock::time_point::max()); }

base::Status IoThreads::grow_to(std::size_t n) {
  // One thread at a time, the lock held while it starts, so that two callers never both add
  // the last thread the most allows.
  std::lock_guard lock(mu_);
  while (!stopping_ && threads_.size() < std::min(n, most_)) {
    // Counted before the thread starts, so a stop that gets the lock before the body has run still
    // waits for it.
    ++running_;
    base::Thread::Body body = [this](std::stop_token) {
      io_.run();
      std::lock_guard l(mu_);
      --running_;
      ended_.notify_all();
    };
    auto t = starter_ ? starter_(name_, std::move(body)) : base::Thread::start(name_, std::move(body));
    if (!t) {
      --running_;
      return base::err(t.error());
    }
    threads_.push_back(std::move(*t));
  }
  return {};
}

std::size_t IoThreads::size() const {
  std::lock_guard lock(mu_);
  return threads_.size();
}

std::size_t IoThreads::stop(std::chrono::steady_clock::time_point deadline) {
  std::vector<base::Thread> threads;
  {
    std::unique_lock lock(mu_);
    stopping_ = true;
    io_.stop();
    // On a timeout threads_ is left as it is, for a later stop to join.
    if (!ended_.wait_until(lock, deadline, [this] { return running_ == 0; })) return running_;
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
  return 0;
}

}  // namespace shell
