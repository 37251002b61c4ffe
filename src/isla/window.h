// The island window `isla` at the top centre of the primary monitor, as a floating pill or a
// notch glued to the top edge, and IslaStyle, which tells its page the shape and side items.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/json.h"
#include "base/result.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "state/config.h"

namespace isla {

inline constexpr const char* kIslaLabel = "isla";

// The island's largest footprint in logical pixels; its page draws inside and reports the solid
// part with isla_resize.
inline constexpr double kWindowW = 420;
inline constexpr double kWindowH = 340;

// The primary monitor's full bounds (not its work area) in physical pixels, with its scale.
struct MonitorRect {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  double scale = 1.0;
  friend bool operator==(const MonitorRect&, const MonitorRect&) = default;
};

// The monitor that holds the virtual-screen origin; none when there is none. The second form
// looks in a list read once.
std::optional<MonitorRect> primary_monitor_rect(platform::Monitors& monitors);
std::optional<MonitorRect> primary_monitor_rect(std::span<const platform::DisplayMonitor> monitors);

struct IslaStyle {
  std::string style = "pill";  // "notch" only for the setting "notch" exactly
  double notch_w = 0;
  double notch_h = 0;
  bool hardware = false;
  bool sides = true;
  bool mac = false;
  std::string left;
  std::string right;
  bool shortcut = false;  // shortcutName is not blank
  friend bool operator==(const IslaStyle&, const IslaStyle&) = default;
};

IslaStyle isla_style_from(const state::Config& config);
// Read from the settings under the shared-state lock; nothing is cached.
IslaStyle build_isla_style(shell::Shell& shell);
// {style, notchW, notchH, hardware, sides, mac, left, right, shortcut}, the numbers as floats.
base::Json isla_style_json(const IslaStyle& style);

// The island's distance below the monitor's top edge in logical pixels: 0 as a notch, else 6.
double top_offset(const IslaStyle& style);
double isla_top_offset(shell::Shell& shell);

// Where the window's top-left corner goes in physical pixels: centred on the monitor, `offset`
// logical pixels below its top.
platform::Point isla_window_position(const MonitorRect& monitor, double offset);

// Creates, places, makes click-through and shows the window; succeeds at once when it exists
// (neither placing nor showing it again). A window that cannot be placed is closed again, so no
// island is ever left parked off-screen. It does not read the setting `isla`: callers decide.
base::Status create_isla_window(shell::Shell& shell, platform::Platform& platform);
// Moves the existing window into place and sizes it. An error text when it is missing, when
// there is no primary monitor, or the shell's own when it cannot size or move it.
base::Status place_isla_window(shell::Shell& shell, platform::Platform& platform);
// Destroys the window when it exists, with the files still waiting for its page; the shell's
// errors are ignored.
void close_isla_window(shell::Shell& shell);
// Places the window again (its error dropped) and sends it isla:style.
void apply_isla_style(shell::Shell& shell, platform::Platform& platform);

}  // namespace isla
