// The JSON rules shared by every writer and strict reader of the system.
//
// Writer: keys in declared (insertion) order, shortest round-trip floats laid out as
// "12.5", "100.0", "1e21", "1.5e-7", null for non-finite numbers; compact or two-space indented.
// Strict reader: a SAX reader that refuses duplicate keys and keeps integers and floats apart.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

using Json = nlohmann::ordered_json;

// Compact form (no spaces), as sent to pages.
std::string to_json(const Json& j);
// Two-space indented form, as written to files.
std::string to_json_pretty(const Json& j);
// One double in the writer's float form (null for NaN and infinities).
std::string format_double(double v);

struct ReadOptions {
  bool refuse_duplicate_keys = true;
};

// Parses `text` strictly: the whole text must be one JSON value. Errors name the problem
// ("duplicate key `a`", or the parser's "parse error at line 1, column 9: ...").
Result<Json> parse_json(std::string_view text, ReadOptions opts = {});

// True for an integer literal only: 30.0 is a float even though its value is whole.
bool is_whole_number(const Json& j);

}  // namespace base
