/*
 * Moves every assigned monitor on to another wallpaper. plan_rotation works only from its
 * arguments, which makes a given seed repeatable; rotate_wallpapers runs it under the shared-state
 * lock, stores and saves the result, and releases the lock before it messages the windows. The
 * configuration is sent last, from a copy taken under a second lock.
 */
#include "wall/rotation.h"

#include <algorithm>

#include "state/app_state.h"
#include "state/events.h"
#include "state/store.h"
#include "wall/labels.h"
#include "wall/texts.h"

namespace wall {

std::uint64_t rotation_seed(std::chrono::system_clock::time_point now) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  if (ns < 0) return 1;
  return static_cast<std::uint64_t>(ns) / 7;
}

std::optional<std::vector<RotationChange>> plan_rotation(const std::vector<state::Item>& library,
                                                         const state::Config& config, std::uint64_t seed) {
  // The pointers refer into `library`, which must not change while planning; each chosen item is
  // copied into its change.
  std::vector<const state::Item*> pool;
  if (config.rotate_favorites) {
    const auto& favs = config.favorites;
    for (const auto& item : library)
      if (std::find(favs.begin(), favs.end(), item.id) != favs.end()) pool.push_back(&item);
  }
  // Favourites missing from the library do not count here. The pool is emptied first so that a
  // lone favourite is not listed twice.
  if (pool.size() < 2) {
    pool.clear();
    for (const auto& item : library) pool.push_back(&item);
  }
  if (pool.size() < 2) return std::nullopt;

  const std::uint64_t len = pool.size();
  std::vector<RotationChange> changes;
  for (const auto& [key, id] : config.assignments) {
    // Stays empty when the assigned wallpaper is not in the pool; rotation in order then starts at
    // item 0.
    std::optional<std::uint64_t> current;
    for (std::uint64_t i = 0; i < len; ++i)
      if (pool[i]->id == id) {
        current = i;
        break;
      }
    std::uint64_t c = 0;
    if (config.rotate_shuffle) {
      const std::uint64_t n = changes.size();
      // `n` counts the changes planned so far, which spreads the monitors out. With 5 items and
      // seed 100, key "0" gives 131 % 5 = 1 and then key "1" gives 144 % 5 = 4.
      c = (n * 13 + seed + static_cast<std::uint64_t>(key.size()) * 31) % len;
      // Landing on the current item moves one further, wrapping at the end; with at least two
      // items in the pool that is always a different one.
      if (current && c == *current) c = *current + 1 == len ? 0 : *current + 1;
    } else {
      c = current ? (*current + 1 == len ? 0 : *current + 1) : 0;
    }
    const auto monitor = parse_index(key);
    if (!monitor) continue;
    changes.push_back({*monitor, *pool[c]});
  }
  return changes;
}

void rotate_wallpapers(const Env& env) {
  std::vector<RotationChange> changes;
  {
    auto s = state::app_state(env.shell).lock();
    auto plan = plan_rotation(s->library, s->config, rotation_seed(env.clock.system()));
    // Too small a pool leaves the state unsaved and sends nothing. Having no assignments is
    // different: the plan is empty, but the state is still saved and the configuration sent.
    if (!plan) return;
    changes = std::move(*plan);
    // Written only after planning has ended, because plan_rotation iterates over this same map.
    for (const auto& ch : changes) s->config.assignments[std::to_string(ch.monitor)] = ch.item.id;
    state::save_state(*s);
  }
  for (const auto& ch : changes) {
    const std::string label = wall_label(ch.monitor);
    state::emit_to(env.shell, label, state::event::kLoad,
                         state::load_message_sorted_json(state::LoadMessage{label, ch.item}));
  }
  // One alert covers the whole rotation and names the first changed monitor's wallpaper.
  if (!changes.empty() && env.alert)
    env.alert("image", state::pick_text(text::kNewWallpaper), changes.front().item.name, 3000);
  state::Config copy;
  {
    // Locked again so that the copy also carries changes made while the messages went out.
    auto s = state::app_state(env.shell).lock();
    copy = state::clone_config(s->config);
  }
  state::emit_config(env.shell, copy);
}

}  // namespace wall
