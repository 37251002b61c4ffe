/*
 * Each control operation is turned from JSON into a call on the sim's sound endpoints or its
 * display brightness. Arguments are read in full before that call, so a missing or mistyped key
 * ends in an error with nothing changed. The entry point compares the operation name with each one
 * it handles and answers nullopt when none fits, which keeps "not mine" apart from "mine, but
 * failed".
 */
#include "platform/sim/sim_control_centre.h"

#include "platform/sim/json_util.h"
#include "platform/sim/sim_audio.h"
#include "platform/sim/sim_brightness.h"
#include "platform/sim/sim_platform.h"

namespace sim {
using base::Json;

namespace {

// The two wrappers carry two answers: a key left out is a success holding an empty optional, and a
// value that cannot be read is an error. {"muted": false} therefore differs from a call without
// `muted`.
base::Result<std::optional<bool>> optional_flag(const Json& args, const char* key) {
  if (!args.contains(key)) return std::optional<bool>();
  QB_TRY(v, get_bool_or(args, key, false));
  return std::optional<bool>(*v);
}

base::Result<Json> audio_change(SimAudio& audio, const Json& args) {
  QB_TRY(id, get_string(args, "id"));
  QB_TRY(active, optional_flag(args, "active"));
  QB_TRY(muted, optional_flag(args, "muted"));
  std::optional<float> volume;
  if (args.contains("volume")) {
    if (!args["volume"].is_number()) return base::err("`volume` must be a number from 0 to 1");
    // Only the type is checked here; the number goes on to change_endpoint, whose status becomes
    // the reply.
    volume = args["volume"].get<float>();
  }
  return empty_or_error(audio.change_endpoint(*id, *active, volume, *muted));
}

base::Result<Json> brightness_levels(SimBrightness& brightness, const Json& args) {
  if (!args.contains("levels") || !args["levels"].is_array()) return base::err("`levels` must be a list");
  std::vector<int> levels;
  for (const auto& v : args["levels"]) {
    // The comparison is made on long long, before the narrowing to int below: 4294967346 cut to 32
    // bits would otherwise pass as 50. A fraction such as 50.5 is refused by the first test.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 100)
      return base::err("each level must be an integer from 0 to 100");
    levels.push_back(v.get<int>());
  }
  // Reached only when the whole list is good, so one bad entry leaves the earlier levels in place.
  // An empty list passes.
  brightness.set_levels(std::move(levels));
  return Json::object();
}

}  // namespace

std::optional<base::Result<Json>> apply_control_core_control(SimPlatform& sim, std::string_view op, const Json& args) {
  SimAudio& audio = sim.sound();
  if (op == "audio_add") {
    QB_TRY(name, get_string(args, "name"));
    std::optional<std::string> id;
    if (args.contains("id")) {
      QB_TRY(given, get_string(args, "id"));
      id = *given;
    }
    QB_TRY(made, audio.add_endpoint(*name, id));
    return Json{{"id", *made}};
  }
  if (op == "audio_remove") {
    QB_TRY(id, get_string(args, "id"));
    return empty_or_error(audio.remove_endpoint(*id));
  }
  if (op == "audio_change") return audio_change(audio, args);
  if (op == "audio_default") {
    QB_TRY(id, get_string(args, "id"));
    // Stays empty when `role` is left out, rather than 0, because 0 is a role of its own.
    std::optional<int> role;
    if (args.contains("role")) {
      QB_TRY(r, get_int(args, "role"));
      role = static_cast<int>(*r);
    }
    return empty_or_error(audio.set_default(*id, role));
  }
  if (op == "brightness") return brightness_levels(sim.brightness(), args);
  if (op == "device_hang") {
    QB_TRY(call, get_string(args, "call"));
    // Leaving out `hang` means hang, so letting a call go again needs an explicit false.
    QB_TRY(hang, get_bool_or(args, "hang", true));
    if (*call == "brightness") {
      sim.brightness().set_hung(*hang);
    } else if (SimAudio::known_call(*call)) {
      audio.set_hung(*call, *hang);
    } else {
      return base::err("`call` must be brightness or an audio call");
    }
    return Json::object();
  }
  return std::nullopt;
}

}  // namespace sim
