#include "isla/island.h"

#include <string>

#include "base/json.h"
#include "shell/shell.h"
#include "state/events.h"
#include "state/lang.h"

namespace isla {

namespace {
constexpr state::TextTriple kNotYet{"The island isn't part of this version yet",
                                    "La isla aún no forma parte de esta versión",
                                    "L'île ne fait pas encore partie de cette version"};
}

// Arrives with its own window; until then no window is made, and callers are told so.
base::Status create_isla_window(shell::Shell&, platform::Platform&) {
  return state::text_error(kNotYet);
}
// Arrives with the island window.
void close_isla_window(shell::Shell&) {}
// Arrives with the island window.
void apply_isla_style(shell::Shell&, platform::Platform&) {}
// Arrives with the clipboard history.
void clear_clip_history() {}
// Arrives with the island's watchers; until then there is nothing to start.
std::vector<base::Thread> start_isla_threads(shell::Shell&, platform::Platform&) { return {}; }

void emit_isla_alert(shell::Shell& shell, std::string_view icon, std::string_view title,
                     std::string_view text, std::uint32_t ms) {
  const bool important = icon == "bell" || icon == "battery-low";
  base::Json alert{{"icon", icon}, {"title", title}, {"text", text}, {"ms", ms}, {"important", important}};
  state::emit_to(shell, "isla", state::event::kIslaAlert, alert);
}

}  // namespace isla
