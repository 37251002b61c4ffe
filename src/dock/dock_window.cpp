#include "dock/dock_window.h"

#include <string>

#include "state/lang.h"

namespace dock {

namespace {
constexpr state::TextTriple kNotYet{"The dock isn't part of this version yet",
                                    "El dock aún no forma parte de esta versión",
                                    "Le dock ne fait pas encore partie de cette version"};
}

// Arrives with its own window; until then no window is made, and callers are told so.
base::Status create_dock_window(shell::Shell&, platform::Platform&) {
  return state::text_error(kNotYet);
}
// Arrives with the dock window.
void close_dock_window(shell::Shell&) {}
// Arrives with the dock's placement.
void reset_dock_placement() {}
// Arrives with the dock's placement; there is no window to place until then.
base::Status place_dock_window(shell::Shell&, platform::Platform&) {
  return state::text_error(kNotYet);
}

}  // namespace dock
