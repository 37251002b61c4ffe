// The hot keys of the sim as the user and other programs meet them: pressing a chord (once, or
// as the auto-repeat of a held chord) and another program holding a chord.
//
//   press_hot_key {modifiers, vk, repeat?}      -> {id: number|null}   (in control.cpp)
//   hold_hot_key  {modifiers, vk, held?}        -> {}   another program registers the chord
//                                                       (held true by default) or lets it go
#pragma once

#include <optional>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "platform/sim/sim_platform.h"

namespace sim {

// The hold operation; nullopt for any other.
std::optional<base::Result<base::Json>> apply_hot_key_control(SimPlatform& sim, std::string_view op, const base::Json& args);

}  // namespace sim
