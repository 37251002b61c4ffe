// One string in the JSON writer's form, for writers that build their text by hand.
#pragma once

#include <string>

namespace base {

// Appends `s` quoted and escaped as the JSON writer writes it.
void append_json_string(std::string& out, const std::string& s);

}  // namespace base
