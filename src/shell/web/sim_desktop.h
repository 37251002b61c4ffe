// The simulated desktop as the desktop view's model.
#pragma once

#include <map>
#include <mutex>

#include "platform/sim/sim_platform.h"
#include "shell/web/desktop_model.h"

namespace shell::web {

class SimDesktop final : public DesktopModel {
 public:
  explicit SimDesktop(sim::SimPlatform& sim);
  ~SimDesktop() override;

  base::Json snapshot() override;
  base::Result<base::Json> control(std::string_view op, const base::Json& args) override;
  std::uint64_t subscribe(std::function<void()> on_change) override;
  void unsubscribe(std::uint64_t id) override;
  std::vector<platform::Hwnd> take_close_requests() override;
  std::vector<FileDrag> take_file_drags() override;

 private:
  sim::SimPlatform& sim_;
  std::mutex mu_;
  std::vector<platform::Hwnd> closes_;
  std::vector<FileDrag> drags_;
  std::map<std::uint64_t, std::function<void()>> listeners_;  // woken when a close or a drag arrives
  void queue(const std::function<void()>& add);
};

}  // namespace shell::web
