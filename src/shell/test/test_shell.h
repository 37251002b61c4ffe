// An in-memory shell for C++ tests: pages are played by the test, which invokes commands as a
// window label and reads back the events the core sent.
#pragma once

#include <deque>

#include "shell/shell_core.h"

namespace shell::test {

struct SentEvent {
  std::string label;  // empty: sent to every window
  std::string event;
  Json payload;
};

class TestShell final : public ShellCore {
 public:
  TestShell(ShellSetup setup, platform::Platform& platform);

  // What run() does before its loop: the declared windows, then the set-up hook.
  base::Status start() { return start_up(); }

  // Calls a command (or a shell operation) as the page of `label` and runs the loop until the
  // answer arrives or `timeout` passes.
  base::Result<Json> invoke(const std::string& label, const std::string& command, Json args = Json::object(),
                            std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Runs loop jobs until `done` is true or `timeout` passes; returns `done()`.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));

  std::vector<SentEvent> events();
  std::vector<SentEvent> take_events();
  // Events pages listen to (recorded, since the test shell delivers everything).
  std::vector<std::pair<std::string, std::string>> listens();

 protected:
  void deliver(std::string_view label, std::string_view event, const Json& payload) override;
  void listen(const Caller& caller, const std::string& event, bool on) override;

 private:
  std::mutex mu_;
  std::vector<SentEvent> events_;
  std::vector<std::pair<std::string, std::string>> listens_;
};

}  // namespace shell::test
