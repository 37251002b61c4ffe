#include "app/commands/wait_lanes.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace app::commands {

struct WaitLanes::State : std::enable_shared_from_this<State> {
  struct Lane {
    std::size_t running = 0;
    std::deque<std::function<void()>> queued;
  };

  const std::size_t per_window;
  const std::size_t queued_per_window;
  mutable std::mutex mu;
  std::map<std::string, Lane, std::less<>> lanes;

  State(std::size_t running, std::size_t queued) : per_window(running), queued_per_window(queued) {}

  // Starts `job` on a thread that, once the job ends, hands its place on.
  base::Status launch(shell::TaskRuntime& runtime, const std::string& lane, std::function<void()> job) {
    return runtime.spawn_thread("wait", [self = shared_from_this(), &runtime, lane, job = std::move(job)] {
      // Also when the job ends by an exception, which the thread's wrapper reports.
      struct Release {
        State& st;
        shell::TaskRuntime& runtime;
        const std::string& lane;
        ~Release() { st.finished(runtime, lane); }
      } release{*self, runtime, lane};
      job();
    });
  }

  // One running wait of `lane` has ended: the next queued job takes its place, or the place is
  // freed. A job that cannot start now never will (the runtime is stopping): dropping it drops
  // its reply, which answers the page, and the next one is tried.
  void finished(shell::TaskRuntime& runtime, const std::string& lane) {
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard lock(mu);
        auto it = lanes.find(lane);
        if (it == lanes.end()) return;
        auto& l = it->second;
        if (l.queued.empty()) {
          if (--l.running == 0) lanes.erase(it);
          return;
        }
        next = std::move(l.queued.front());
        l.queued.pop_front();
      }
      if (launch(runtime, lane, std::move(next))) return;
    }
  }
};

WaitLanes::WaitLanes(std::size_t per_window, std::size_t queued_per_window)
    : state_(std::make_shared<State>(per_window, queued_per_window)) {}

base::Status WaitLanes::start(shell::TaskRuntime& runtime, const std::string& lane, std::function<void()> job,
                              Overflow overflow) {
  {
    std::lock_guard lock(state_->mu);
    auto& l = state_->lanes[lane];
    if (l.running >= state_->per_window) {
      if (overflow == Overflow::kQueue && l.queued.size() < state_->queued_per_window) {
        l.queued.push_back(std::move(job));
        return {};
      }
      return state::text_error(kTooManyWaits);
    }
    ++l.running;
  }
  auto started = state_->launch(runtime, lane, std::move(job));
  if (started) return {};
  state_->finished(runtime, lane);
  return base::err(std::string(state::pick_text(kWaitNotStarted)) + ": " + started.error());
}

std::size_t WaitLanes::in_flight(const std::string& lane) const {
  std::lock_guard lock(state_->mu);
  auto it = state_->lanes.find(lane);
  return it == state_->lanes.end() ? 0 : it->second.running + it->second.queued.size();
}

}  // namespace app::commands
