/*
 * Takes the first chord that can be registered, then waits for presses until told to stop.
 * Registering, waiting and unregistering all happen on the one thread, since Windows ties such a
 * hot key to the thread that registered it. The toggle itself is posted to the event loop, not run
 * here.
 */
#include "spot/hotkey.h"

#include <array>
#include <iostream>

#include "spot/spot_state.h"
#include "spot/spot_window.h"
#include "state/lang.h"

namespace spot {

namespace {

using Keys = platform::HotKeys;

struct Chord {
  std::uint32_t modifiers;
  state::TextTriple label;
};

// Order is preference: the second chord is tried only when the first cannot be registered.
constexpr std::array<Chord, 2> kChords = {{
    {Keys::kModAlt, {"Alt+Space", "Alt+Espacio", "Alt+Espace"}},
    {Keys::kModAlt | Keys::kModControl, {"Ctrl+Alt+Space", "Ctrl+Alt+Espacio", "Ctrl+Alt+Espace"}},
}};

}  // namespace

std::optional<std::string> register_spot_hot_key(platform::HotKeys& keys) {
  for (const auto& chord : kChords)
    if (keys.register_hot_key(kSpotHotKeyId, chord.modifiers | Keys::kModNoRepeat, platform::vk::kSpace))
      return std::string(state::pick_text(chord.label));
  return std::nullopt;
}

void spot_hotkey_thread(shell::Shell& shell, platform::Platform& platform, std::stop_token stop) {
  auto& keys = platform.hot_keys();
  auto label = register_spot_hot_key(keys);
  if (!label) {
    std::cerr << "Buscar: ningún atajo libre\n";
    return;
  }
  spot_state(shell)->set_hotkey_label(std::move(*label));
  while (!stop.stop_requested()) {
    const auto id = keys.wait_hot_key(stop);
    // A wait that ends without an id, or with another one, posts nothing and the loop tests stop
    // again.
    if (id && *id == kSpotHotKeyId) shell.post([&shell, &platform] { toggle_spot(shell, platform); });
  }
  (void)keys.unregister_hot_key(kSpotHotKeyId);
}

}  // namespace spot
