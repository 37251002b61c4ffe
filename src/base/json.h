// The JSON rules shared by every writer and strict reader of the system.
//
// Writer: keys in declared (insertion) order, shortest round-trip floats laid out as
// "12.5", "100.0", "1e21", "1.5e-7", null for non-finite numbers; compact or two-space indented.
// Strict reader: a SAX reader that refuses duplicate keys and keeps integers and floats apart.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

using Json = nlohmann::ordered_json;

// Compact form (no spaces), as sent to pages.
std::string to_json(const Json& j);
// The compact form appended to `out`.
void append_json(std::string& out, const Json& j);
// Two-space indented form, as written to files.
std::string to_json_pretty(const Json& j);
// One double in the writer's float form (null for NaN and infinities).
std::string format_double(double v);

// The role of the top-level value for ReadOptions::child_role.
inline constexpr int kTopRole = -1;

struct ReadOptions {
  // A key given twice in any object makes the text invalid, unless `refuse_duplicate` decides.
  bool refuse_duplicate_keys = true;
  // Finer rules for records: the role of a new object or array, from its parent's role (kTopRole
  // for the top level), the key it stands under (objects; nullptr in arrays) or its position
  // (arrays); and whether a key given twice in an object of a role makes the text invalid
  // (elsewhere the last value wins).
  std::function<int(int parent_role, const std::string* key, std::size_t index, bool is_object)> child_role;
  std::function<bool(int role, std::string_view key)> refuse_duplicate;
  std::size_t max_depth = 127;
  // How errors name a key given twice: "duplicate key `a`", or "duplicate field `a`".
  std::string_view duplicate_word = "key";
};

// Parses `text` strictly: the whole text must be one JSON value, without a byte-order mark,
// nested at most max_depth levels. Errors name the problem ("duplicate key `a`", or the parser's
// "parse error at line 1, column 9: ...") and never quote the text itself.
Result<Json> parse_json(std::string_view text, const ReadOptions& opts = {});

// A copy of `j` with the keys of every object in it in ascending byte order.
Json sorted_keys(const Json& j);

// True for an integer literal only: 30.0 is a float even though its value is whole.
bool is_whole_number(const Json& j);

}  // namespace base
