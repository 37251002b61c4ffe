/*
 * Parses the settings texts strictly and words the errors for values that do not fit. A caller
 * with rules of its own enters at read_json_text; read_record_list_text builds the rules for a
 * list of records and then goes the same way.
 */
#include "state/strict_reader.h"

namespace state {

base::Result<Json> read_json_text(std::string_view text, ReadRules rules) {
  rules.duplicate_word = "field";
  return base::parse_json(text, rules);
}

base::Result<Json> read_record_list_text(std::string_view text, std::function<bool(std::string_view)> is_field) {
  enum { kOther, kList, kRecord };
  ReadRules rules;
  // Roles pass from parent to child: in [{"id":"a","opts":{"k":1,"k":2}}] the array is kList, its
  // object kRecord and opts kOther, so the repeated "k" is accepted while a second "id" is
  // refused.
  rules.child_role = [](int parent, const std::string*, std::size_t, bool is_object) {
    if (parent == kTop) return is_object ? kOther : kList;
    return parent == kList && is_object ? kRecord : kOther;
  };
  rules.refuse_duplicate = [is_field = std::move(is_field)](int role, std::string_view key) {
    return role == kRecord && is_field(key);
  };
  return read_json_text(text, std::move(rules));
}

std::string json_kind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    // The parser stores non-negative integers as unsigned, but a value built in code from a signed
    // int can be zero or more here, hence the sign test.
    case Json::value_t::number_integer: return j.get<std::int64_t>() < 0 ? "a negative integer" : "an integer";
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a float";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value of another kind";
  }
}

base::Status wrong_type(std::string_view place, std::string_view expected, const Json& v) {
  return base::err("invalid type for " + std::string(place) + ": expected " + std::string(expected) + ", found " +
                   json_kind(v));
}

base::Status wrong_value(std::string_view place, std::string_view why) {
  return base::err("invalid value for " + std::string(place) + ": " + std::string(why));
}

}  // namespace state
