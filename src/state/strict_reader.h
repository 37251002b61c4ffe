// The strict JSON text reader of the settings files: the shared strict reader with the record
// rules (a key given twice refused where the keys are record fields, elsewhere the last value
// wins), and the error texts of values that do not fit.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace state {

using base::Json;

// child_role and refuse_duplicate say which objects are records.
using ReadRules = base::ReadOptions;

inline constexpr int kTop = base::kTopRole;

// Parses the whole text as one JSON value; a key given twice is named a "field" in the error.
base::Result<Json> read_json_text(std::string_view text, ReadRules rules);
// The same, for a text holding a list of records (the top-level array's objects): a key for
// which `is_field` holds may not be given twice in one of them.
base::Result<Json> read_record_list_text(std::string_view text, std::function<bool(std::string_view)> is_field);

// "null", "a boolean", "an integer", "a negative integer", "a float", "a string", "an array",
// "an object": for error texts, which never quote the value.
std::string json_kind(const Json& j);

// "invalid type for <place>: expected <expected>, found <kind of v>".
base::Status wrong_type(std::string_view place, std::string_view expected, const Json& v);
// "invalid value for <place>: <why>".
base::Status wrong_value(std::string_view place, std::string_view why);

}  // namespace state
