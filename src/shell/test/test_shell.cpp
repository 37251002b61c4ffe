/*
 * Drives the shell core from the test's own thread, without a window or a page. invoke hands a
 * command to handle_call with a reply that stores the answer, then run_until runs pending loop
 * jobs until that answer is there. What the core sends to pages, and the events they listen to, is
 * recorded under mu_ for the test to read.
 */
#include "shell/test/test_shell.h"

#include <thread>

namespace shell::test {

TestShell::TestShell(ShellSetup setup, platform::Platform& platform) : ShellCore(std::move(setup), platform) {}

bool TestShell::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // Sleeps and looks at the clock only when no job was waiting, so queued work is run before
    // giving up.
    if (run_pending() == 0) {
      if (std::chrono::steady_clock::now() > deadline) return done();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

base::Result<Json> TestShell::invoke(const std::string& label, const std::string& command, Json args,
                                     std::chrono::milliseconds timeout) {
  struct Answer {
    std::mutex mu;
    std::optional<std::pair<bool, Json>> value;
  };
  // Shared with the reply, so an answer that comes after the time limit still has a place to go.
  auto answer = std::make_shared<Answer>();
  Reply reply([answer](bool ok, Json v) {
    std::lock_guard lock(answer->mu);
    answer->value.emplace(ok, std::move(v));
  });
  handle_call(Caller{label, 0, true, ""}, command, std::move(args), std::move(reply));
  const bool got = run_until([&] {
    std::lock_guard lock(answer->mu);
    return answer->value.has_value();
  }, timeout);
  if (!got) return base::err("no answer to " + command + " within the time limit");
  std::lock_guard lock(answer->mu);
  if (!answer->value->first) {
    const Json& e = answer->value->second;
    return base::err(e.is_string() ? e.get<std::string>() : e.dump());
  }
  return std::move(answer->value->second);
}

void TestShell::deliver(std::string_view label, std::string_view event, const Json& payload) {
  std::lock_guard lock(mu_);
  events_.push_back({std::string(label), std::string(event), payload});
}

void TestShell::listen(const Caller& caller, const std::string& event, bool on) {
  std::lock_guard lock(mu_);
  // Turning a listener off is not recorded and leaves the earlier entry.
  if (on) listens_.emplace_back(caller.label, event);
}

std::vector<SentEvent> TestShell::events() {
  std::lock_guard lock(mu_);
  return events_;
}

std::vector<SentEvent> TestShell::take_events() {
  std::lock_guard lock(mu_);
  return std::exchange(events_, {});
}

std::vector<std::pair<std::string, std::string>> TestShell::listens() {
  std::lock_guard lock(mu_);
  return listens_;
}

}  // namespace shell::test
