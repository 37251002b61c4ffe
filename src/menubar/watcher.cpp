/*
 * Feeds the menu bar's rules with the state of one tick and does the bar's periodic work on the
 * side. periodic finds the primary monitor, screen hands it on and copies the page's zones, and
 * probe and decide then work from that copy. The calls therefore have to come in this order within
 * a tick, or the zones belong to an earlier one.
 */
#include "menubar/watcher.h"

#include <cstdint>

#include "isla/window.h"
#include "menubar/front_app.h"
#include "menubar/menubar.h"
#include "menubar/watch_rules.h"
#include "state/app_state.h"

namespace menubar {

namespace {

class MenuBarOverlay final : public overlay::Overlay {
 public:
  MenuBarOverlay(shell::Shell& shell, platform::Platform& platform)
      : shell_(shell), platform_(platform), app_(shell), records_(menubar_records(shell)) {}

  bool enabled() override {
    (void)app_.read_if_changed([this](const state::AppStateData& data) { on_ = data.config.menu_bar; });
    return on_;
  }
  void reset() override { local_ = {}; }

  void periodic(std::uint64_t tick, const overlay::Input& input) override {
    // Cleared first, so that a tick without a primary monitor reports no screen instead of the
    // last one.
    screen_.reset();
    const auto m = isla::primary_monitor_rect(input.monitors);
    if (!m) return;
    screen_ = overlay::Screen{{m->x, m->y, static_cast<int>(m->x + std::int64_t{m->width}),
                               static_cast<int>(m->y + std::int64_t{m->height})},
                              m->scale};
    if (tick % 40 == 1) (void)place_menubar_window(shell_, platform_);
    if (tick % 6 == 0) track_front_app(shell_, platform_);
  }

  std::optional<overlay::Screen> screen(const overlay::Input&) override {
    // One copy per tick, so that the cover points and the decision rest on the same rectangles.
    if (screen_) zones_ = records_->zones.get();
    return screen_;
  }

  overlay::Probe probe(const overlay::Screen& screen) override {
    return overlay::Probe{bar_cover_points(zones_.bar, screen), true};
  }

  overlay::Want decide(const overlay::Frame& frame) override { return menubar_step(frame, zones_, local_); }

 private:
  shell::Shell& shell_;
  platform::Platform& platform_;
  state::AppStateRef app_;
  std::shared_ptr<MenuBarRecords> records_;
  bool on_ = false;                        // the setting, read again once it may have changed
  std::optional<overlay::Screen> screen_;  // this tick's primary monitor
  MenuBarZones zones_;                     // this tick's copy
  MenuBarWatch local_;
};

}  // namespace

// The overlay keeps references to `shell` and `platform`, so both must outlive it.
std::unique_ptr<overlay::Overlay> menubar_overlay(shell::Shell& shell, platform::Platform& platform) {
  return std::make_unique<MenuBarOverlay>(shell, platform);
}

}  // namespace menubar
