/*
 * Plays the keyboard's side of global hot keys against two lists in the core: the chords this
 * program registered and those another program holds. A press is matched against both and, if it
 * fires, its id is queued and the waiters on the condition variable are woken. Chords are compared
 * without the no-repeat flag, which says how a key repeats and not which key it is.
 */
#include "platform/sim/sim_hot_keys.h"

#include <algorithm>

#include "platform/sim/core.h"
#include "platform/sim/json_util.h"

namespace sim {
using base::Json;
using Lock = std::unique_lock<std::mutex>;

namespace {

constexpr std::uint32_t kNoRepeat = platform::HotKeys::kModNoRepeat;

// Checks the range before narrowing to unsigned, so a negative number is refused and does not turn
// into a large flag set.
base::Result<std::pair<std::uint32_t, int>> chord_arg(const Json& args) {
  QB_TRY(mods, get_int(args, "modifiers"));
  QB_TRY(vk, get_int(args, "vk"));
  if (*mods < 0 || *mods > 0xFFFF) return base::err("`modifiers` is out of range");
  if (*vk < 1 || *vk > 0xFE) return base::err("`vk` is out of range");
  return std::pair{static_cast<std::uint32_t>(*mods) & ~kNoRepeat, static_cast<int>(*vk)};
}

}  // namespace

std::optional<int> SimPlatform::press_hot_key(std::uint32_t modifiers, int vk, bool repeat) {
  const std::uint32_t mods = modifiers & ~kNoRepeat;
  const auto same_chord = [&](const HotKey& k) { return k.modifiers == mods && k.vk == vk; };
  Lock l(core_->mu);
  std::optional<int> id;
  bool fired = false;
  const bool held = std::any_of(core_->held_hot_keys.begin(), core_->held_hot_keys.end(), same_chord);
  if (auto it = std::find_if(core_->hot_keys.begin(), core_->hot_keys.end(), same_chord); !held && it != core_->hot_keys.end()) {
    id = it->id;
    // An auto-repeat of a chord registered with no-repeat is still journalled with its id, but
    // queues nothing and the caller gets nullopt.
    fired = !(repeat && it->no_repeat);
  }
  core_->journal.add("hot_key_pressed", {{"modifiers", modifiers}, {"vk", vk}, {"repeat", repeat},
                                         {"id", id ? Json(*id) : Json()}, {"heldElsewhere", held}});
  if (fired) {
    // Noted under the same lock as the queued id, so whoever takes the id finds the input already
    // recorded.
    core_->model.note_own_input();
    core_->hot_key_queue.push_back(*id);
    core_->hot_key_cv.notify_all();
  }
  return fired ? id : std::nullopt;
}

base::Status SimPlatform::hold_hot_key(std::uint32_t modifiers, int vk, bool held) {
  const std::uint32_t mods = modifiers & ~kNoRepeat;
  const auto same_chord = [&](const HotKey& k) { return k.modifiers == mods && k.vk == vk; };
  {
    Lock l(core_->mu);
    if (std::any_of(core_->hot_keys.begin(), core_->hot_keys.end(), same_chord))
      return base::err("this program has registered that chord");
    // Erasing first keeps a chord in the list at most once when it is held twice, and also serves
    // as the release when `held` is false. Releasing a chord nobody holds succeeds.
    std::erase_if(core_->held_hot_keys, same_chord);
    if (held) core_->held_hot_keys.push_back({0, mods, vk, false});
    core_->journal.add("hot_key_held", {{"modifiers", mods}, {"vk", vk}, {"held", held}});
  }
  // Runs after the inner scope has released the model lock.
  core_->notifier.notify();
  return {};
}

Json SimPlatform::hot_keys_json() {
  Lock l(core_->mu);
  Json registered = Json::array(), held = Json::array();
  for (const auto& k : core_->hot_keys)
    registered.push_back({{"id", k.id}, {"modifiers", k.modifiers}, {"vk", k.vk}, {"noRepeat", k.no_repeat}});
  for (const auto& k : core_->held_hot_keys) held.push_back({{"modifiers", k.modifiers}, {"vk", k.vk}});
  return {{"registered", std::move(registered)}, {"held", std::move(held)}};
}

std::optional<base::Result<Json>> apply_hot_key_control(SimPlatform& sim, std::string_view op, const Json& args) {
  // nullopt means the operation is not handled here, which differs from an error in its arguments.
  if (op != "hold_hot_key") return std::nullopt;
  QB_TRY(chord, chord_arg(args));
  QB_TRY(held, get_bool_or(args, "held", true));
  QB_TRY_OK(sim.hold_hot_key(chord->first, chord->second, *held));
  return Json::object();
}

}  // namespace sim
