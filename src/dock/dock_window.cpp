/*
 * Places the dock window by computing a band from a monitor rectangle and applying it only when it
 * differs from the placement recorded in DockShared. Creation clears that record before placing,
 * so a new window is moved even when its band equals the one used before. The hit rectangle from
 * the page goes into the same shared object, so no state is kept here.
 */
#include "dock/dock_window.h"

#include "desk/sample.h"
#include "dock/dock_seed.h"
#include "dock/window_actions.h"
#include "overlay/watcher.h"
#include "platform/platform.h"
#include "shell/overlay_window.h"
#include "state/app_state.h"
#include "state/lang.h"

namespace dock {

namespace {
constexpr state::TextTriple kDockOff{"Dock is off", "Dock apagado", "Dock désactivé"};
constexpr const char* kLabel = "dock";

shell::WindowOptions window_options() {
  auto options = shell::parked_overlay(kLabel, "dock.html", "Quillbeam Dock", 800, kBandThickness);
  options.focusable = false;
  return options;
}

}  // namespace

// A 1920 x 1080 rectangle at the origin with scale 1.5 and the bottom edge gives a physical band
// of 380 * 1.5 = 570, so y is 1080 - 570 = 510, while the logical size is 1280 x 380.
DockBand dock_band(const platform::Rect& ref, double scale, const std::string& position) {
  const std::int32_t band = overlay::px_round(kBandThickness * scale);
  const std::int32_t w = ref.width(), h = ref.height();
  DockBand b;
  b.placed.scale = scale;
  b.placed.position = position;
  if (position == "right" || position == "left") {
    b.width = kBandThickness;
    b.height = h / scale;
    b.placed.x = position == "right" ? ref.left + w - band : ref.left;
    b.placed.y = ref.top;
    b.placed.width = band;
    b.placed.height = h;
  } else {
    b.width = w / scale;
    b.height = kBandThickness;
    b.placed.x = ref.left;
    b.placed.y = ref.top + h - band;
    b.placed.width = w;
    b.placed.height = band;
  }
  return b;
}

base::Status create_dock_window(shell::Shell& shell, platform::Platform& platform) {
  if (shell.has_window(kLabel)) return {};
  seed_dock_pins(shell, platform);
  QB_TRY_OK(shell.create_window(window_options()));
  set_noactivate_toolwindow(shell, platform.windows(), kLabel);
  reset_dock_placement(shell);
  // A window that cannot be placed stays parked; the watcher's next placement brings it in.
  QB_TRY_OK(place_dock_window(shell, platform));
  (void)shell.set_ignore_cursor_events(kLabel, true);
  (void)shell.show(kLabel);
  return {};
}

base::Status place_dock_window(shell::Shell& shell, platform::Platform& platform) {
  if (!shell.has_window(kLabel)) return state::text_error(kDockOff);
  const auto monitor = desk::primary_display(platform.monitors());
  if (!monitor) return state::text_error(state::kNoDisplay);
  bool whole = false;
  std::string position;
  {
    // The lock covers only the copying of the two settings and is released before the shell is
    // asked to move or size the window.
    auto data = state::app_state(shell).lock();
    whole = data->config.dock && data->config.hide_taskbar;  // the taskbar is hidden
    position = data->config.dock_position;
  }
  const DockBand band = dock_band(whole ? monitor->rect : monitor->work, monitor->scale, position);
  auto shared = dock_shared(shell);
  if (shared->placement() == band.placed) return {};
  // Moved first, so that the logical size is taken at the primary monitor's scale and not at
  // that of whichever monitor lies nearest the parking place.
  QB_TRY_OK(shell.set_position(kLabel, band.placed.x, band.placed.y));
  QB_TRY_OK(shell.set_size(kLabel, band.width, band.height));
  // Stored only once both calls have succeeded; after a failure the old record still differs from
  // this band, so the next call tries again.
  shared->store_placement(band.placed);
  return {};
}

void close_dock_window(shell::Shell& shell) {
  if (shell.has_window(kLabel)) (void)shell.destroy(kLabel);
}

void reset_dock_placement(shell::Shell& shell) { dock_shared(shell)->invalidate_placement(); }

platform::Hwnd main_window_hwnd(shell::Shell& shell) {
  if (!shell.has_window("main")) return 0;
  // A window whose native handle cannot be read also gives 0.
  return shell.native_handle("main").value_or(0);
}

void set_dock_hit_rect(shell::Shell& shell, double x, double y, double w, double h) {
  dock_shared(shell)->set_hit_rect({x, y, w, h});
}

}  // namespace dock
