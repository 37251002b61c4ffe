/*
 * Builds, places, restyles and destroys the island's window. Shape and offset are worked out
 * afresh from the settings each time, so a changed setting must be stored before apply_isla_style
 * is called. Placement combines that offset with the primary monitor's bounds and scale. Creation
 * and restyling share place_isla_window, and a failed creation goes through close_isla_window,
 * which also clears the file state shared with the watcher.
 */
#include "isla/window.h"

#include "base/unicode.h"
#include "isla/isla_state.h"
#include "overlay/watcher.h"
#include "shell/overlay_window.h"
#include "state/app_state.h"
#include "state/events.h"
#include "state/lang.h"

namespace isla {

namespace {
constexpr state::TextTriple kIslandOff{"The Island is off", "La Isla está apagada", "L'Île est désactivée"};

shell::WindowOptions window_options() {
  return shell::parked_overlay(kIslaLabel, "isla.html", "Quillbeam Isla", kWindowW, kWindowH);
}

}  // namespace

std::optional<MonitorRect> primary_monitor_rect(platform::Monitors& monitors) {
  return primary_monitor_rect(monitors.enum_display_monitors());
}

std::optional<MonitorRect> primary_monitor_rect(std::span<const platform::DisplayMonitor> monitors) {
  for (const auto& m : monitors) {
    // Windows puts the primary monitor's top-left corner at the origin, so the monitor containing
    // that point is the primary one.
    if (!m.rect.contains({0, 0})) continue;
    return MonitorRect{m.rect.left, m.rect.top, static_cast<std::uint32_t>(m.rect.width()),
                       static_cast<std::uint32_t>(m.rect.height()), m.scale};
  }
  return std::nullopt;
}

IslaStyle isla_style_from(const state::Config& c) {
  IslaStyle s;
  // Any value other than "notch" falls back to the pill, whose notch sizes stay 0.
  const bool notch = c.isla_style == "notch";
  s.style = notch ? "notch" : "pill";
  s.notch_w = notch ? 150.0 : 0.0;
  s.notch_h = notch ? 30.0 : 0.0;
  s.sides = c.isla_sides;
  s.left = c.notch_left;
  s.right = c.notch_right;
  s.shortcut = !base::trim_unicode_space(c.shortcut_name).empty();
  return s;
}

IslaStyle build_isla_style(shell::Shell& shell) {
  auto data = state::app_state(shell).lock();
  return isla_style_from(data->config);
}

base::Json isla_style_json(const IslaStyle& s) {
  return base::Json{{"style", s.style},   {"notchW", s.notch_w}, {"notchH", s.notch_h},
                    {"hardware", s.hardware}, {"sides", s.sides}, {"mac", s.mac},
                    {"left", s.left},     {"right", s.right},    {"shortcut", s.shortcut}};
}

double top_offset(const IslaStyle& style) { return style.style == "notch" ? 0.0 : 6.0; }
double isla_top_offset(shell::Shell& shell) { return top_offset(build_isla_style(shell)); }

platform::Point isla_window_position(const MonitorRect& m, double offset) {
  // Signed 64-bit arithmetic keeps a monitor narrower than the window from wrapping round: the
  // difference turns negative and the window overhangs both sides. At 2560 pixels and scale 1.5
  // the window is 630 wide, 1930 pixels are free and x is 965 from the monitor's left edge; an
  // offset of 6 gives y 9.
  const std::int64_t free = std::int64_t{m.width} - overlay::px_round(kWindowW * m.scale);
  const double x = static_cast<double>(m.x + free / 2);
  const double y = static_cast<double>(m.y) + overlay::px_round(offset * m.scale);
  return {overlay::px(x), overlay::px(y)};
}

base::Status create_isla_window(shell::Shell& shell, platform::Platform& platform) {
  if (shell.has_window(kIslaLabel)) return {};
  QB_TRY_OK(shell.create_window(window_options()));
  // The window is created parked, so it is placed and made click-through before it is shown. Shown
  // earlier, it could appear in the wrong place or catch clicks meant for what lies under it.
  if (auto placed = place_isla_window(shell, platform); !placed) {
    close_isla_window(shell);
    return placed;
  }
  (void)shell.set_ignore_cursor_events(kIslaLabel, true);
  (void)shell.show(kIslaLabel);
  return {};
}

base::Status place_isla_window(shell::Shell& shell, platform::Platform& platform) {
  if (!shell.has_window(kIslaLabel)) return state::text_error(kIslandOff);
  const auto monitor = primary_monitor_rect(platform.monitors());
  if (!monitor) return state::text_error(state::kNoDisplay);
  // Moved first, so that the logical size is taken at the primary monitor's scale and not at
  // that of whichever monitor lies nearest the parking place.
  const platform::Point at = isla_window_position(*monitor, isla_top_offset(shell));
  QB_TRY_OK(shell.set_position(kIslaLabel, at.x, at.y));
  return shell.set_size(kIslaLabel, kWindowW, kWindowH);
}

void close_isla_window(shell::Shell& shell) {
  // This runs even when the window is already gone, so no stale files wait for a later island.
  // Clearing made_for_files makes IslaOverlay::enabled depend on the setting alone again.
  if (auto st = find_isla_state(shell)) st->with([](IslaShared& s) {
    s.files_waiting.reset();
    s.made_for_files = false;
  });
  if (shell.has_window(kIslaLabel)) (void)shell.destroy(kIslaLabel);
}

void apply_isla_style(shell::Shell& shell, platform::Platform& platform) {
  (void)place_isla_window(shell, platform);
  // The style is sent even if placing failed, so the page's look does not depend on the move.
  state::emit_to(shell, kIslaLabel, state::event::kIslaStyle, isla_style_json(build_isla_style(shell)));
}

}  // namespace isla
