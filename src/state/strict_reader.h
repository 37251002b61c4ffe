// The strict JSON text reader of the settings files: standard JSON only, no byte-order mark,
// at most 127 levels deep, integers and floats kept apart, and a key given twice refused where
// the keys are record fields (elsewhere the last value wins).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace state {

using base::Json;

struct ReadRules {
  // The role of a new object or array: from its parent's role (kTop for the top level), the key
  // it stands under (objects; nullptr in arrays) or its position (arrays).
  std::function<int(int parent_role, const std::string* key, std::size_t index, bool is_object)> child_role;
  // Whether a key given twice in an object of `role` makes the text invalid.
  std::function<bool(int role, std::string_view key)> refuse_duplicate;
  std::size_t max_depth = 127;
};

inline constexpr int kTop = -1;

// Parses the whole text as one JSON value. Error texts never quote the text itself.
base::Result<Json> read_json_text(std::string_view text, const ReadRules& rules);

// "null", "a boolean", "an integer", "a negative integer", "a float", "a string", "an array",
// "an object": for error texts, which never quote the value.
std::string json_kind(const Json& j);

}  // namespace state
