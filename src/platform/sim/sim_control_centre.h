// The control operations of the sim's sound outputs and display brightness:
//
//   audio_add     {name, id?}                        -> {id}  a new active output
//   audio_remove  {id}                               -> {}
//   audio_change  {id, active?, volume?, muted?}     -> {}    keys left out stay as they are
//   audio_default {id, role?}                        -> {}    role 0..2; all three when left out
//   brightness    {levels}                           -> {}    one level per display that has the
//                                                             interface; [] for none
//   device_hang   {call, hang}                       -> {}    call: an audio call ("audio_volume",
//                                                             ...) or "brightness"; a hung call
//                                                             waits until let go (PowerShell until
//                                                             its time limit)
#pragma once

#include <optional>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace sim {

class SimPlatform;

// nullopt for the other operations.
std::optional<base::Result<base::Json>> apply_control_core_control(SimPlatform& sim, std::string_view op,
                                                                   const base::Json& args);

}  // namespace sim
