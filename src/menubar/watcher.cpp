#include "menubar/watcher.h"

#include "isla/window.h"
#include "menubar/front_app.h"
#include "menubar/menubar.h"
#include "state/app_state.h"

namespace menubar {

MenuBarOverlay::MenuBarOverlay(shell::Shell& shell, platform::Platform& platform) : shell_(shell), platform_(platform) {}

bool MenuBarOverlay::enabled() {
  auto data = state::app_state(shell_).lock();
  return data->config.menu_bar;
}

void MenuBarOverlay::reset() { local_ = {}; }

void MenuBarOverlay::periodic(std::uint64_t tick) {
  screen_.reset();
  const auto m = isla::primary_monitor_rect(platform_.monitors());
  if (!m) return;
  screen_ = overlay::Screen{{m->x, m->y, static_cast<int>(m->x + std::int64_t{m->width}),
                             static_cast<int>(m->y + std::int64_t{m->height})},
                            m->scale};
  if (tick % 40 == 1) (void)place_menubar_window(shell_, platform_);
  if (tick % 6 == 0) track_front_app(shell_, platform_);
}

std::optional<overlay::Screen> MenuBarOverlay::screen() {
  if (screen_) zones_ = menubar_records(shell_)->zones.get();
  return screen_;
}

overlay::Probe MenuBarOverlay::probe(const overlay::Screen& screen) {
  return overlay::Probe{bar_cover_points(zones_.bar, screen), true};
}

overlay::Want MenuBarOverlay::decide(const overlay::Frame& frame) { return menubar_step(frame, zones_, local_); }

void menubar_watch_thread(shell::Shell& shell, platform::Platform& platform, base::Clock& clock, std::stop_token stop) {
  MenuBarOverlay bar(shell, platform);
  overlay::Watcher watcher(kMenuBarIdentity, bar, shell, platform, clock, kMenuBarSchedule);
  watcher.run(stop);
}

}  // namespace menubar
