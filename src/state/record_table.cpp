/*
 * Supplies the rules that RecordTable applies to single values: it visits a field's member
 * pointer, and the member's type picks the read_field_value or field_value_json overload. Reading
 * converts nothing except integers to double, and a refused value leaves the target member as it
 * was while the error names the field and the record. A type added to FieldMember needs an
 * overload of both functions.
 */
#include "state/record_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "state/strict_reader.h"

namespace state {
namespace {

// Objects with their keys in byte order; refuses numbers that are not finite.
base::Result<Json> canonical(const Json& v) {
  if (v.is_object()) {
    // Pointers into `v` avoid copying whole subtrees for the sort; they hold because `v` is not
    // changed during the call.
    std::vector<std::pair<const std::string*, const Json*>> members;
    for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(&it.key(), &it.value());
    // Byte order puts "Z" before "a".
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    Json out = Json::object();
    for (const auto& [k, value] : members) {
      // The recursion sorts nested objects as well, and the first number refused at any depth ends
      // the whole call.
      QB_TRY(inner, canonical(*value));
      out[*k] = std::move(*inner);
    }
    return out;
  }
  // Elements keep their places, since order has meaning in an array; objects inside them are still
  // sorted.
  if (v.is_array()) {
    Json out = Json::array();
    for (const auto& e : v) {
      QB_TRY(inner, canonical(e));
      out.push_back(std::move(*inner));
    }
    return out;
  }
  if (v.is_number_float() && !std::isfinite(v.get<double>())) return base::err("a number that is not finite");
  return v;
}

}  // namespace

std::string FieldPlace::text() const {
  return "`" + std::string(name) + "` of " + std::string(noun) + " " + std::to_string(index + 1);
}

base::Status read_field_value(const Json& v, std::string& out, const FieldPlace& at) {
  if (!v.is_string()) return wrong_type(at.text(), "a string", v);
  out = v.get<std::string>();
  return {};
}

base::Status read_field_value(const Json& v, std::optional<std::string>& out, const FieldPlace& at) {
  // A null clears a default already in `out`, whereas "" is kept as a present, empty string.
  if (v.is_null())
    out.reset();
  else if (v.is_string())
    out = v.get<std::string>();
  else
    return wrong_type(at.text(), "a string or null", v);
  return {};
}

base::Status read_field_value(const Json& v, bool& out, const FieldPlace& at) {
  if (!v.is_boolean()) return wrong_type(at.text(), "a boolean", v);
  out = v.get<bool>();
  return {};
}

base::Status read_field_value(const Json& v, std::uint64_t& out, const FieldPlace& at) {
  // Whole numbers written as integers only: 1.5, 1e3 and -1 do not fit.
  if (!v.is_number_unsigned()) return wrong_type(at.text(), "an integer from 0 to 18446744073709551615", v);
  out = v.get<std::uint64_t>();
  return {};
}

// Integers are taken too, but above 2^53 they may be rounded: 9007199254740993 becomes
// 9007199254740992.
base::Status read_field_value(const Json& v, double& out, const FieldPlace& at) {
  if (!v.is_number()) return wrong_type(at.text(), "a number", v);
  const double d = v.get<double>();
  if (!std::isfinite(d)) return wrong_value(at.text(), "not a finite number");
  out = d;
  return {};
}

base::Status read_field_value(const Json& v, std::optional<Json>& out, const FieldPlace& at) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  // Sorting on the way in makes two values that differ just in key order write the same text
  // later.
  auto c = canonical(v);
  if (!c) return wrong_value(at.text(), c.error());
  out = std::move(*c);
  return {};
}

Json field_value_json(const std::string& v) { return Json(v); }
Json field_value_json(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
Json field_value_json(bool v) { return Json(v); }
Json field_value_json(std::uint64_t v) { return Json(v); }
Json field_value_json(double v) { return Json(v); }
Json field_value_json(const std::optional<Json>& v) { return v ? *v : Json(nullptr); }

base::Error not_a_record(const Json& v, std::string_view noun, std::size_t index) {
  return base::err("invalid type for " + std::string(noun) + " " + std::to_string(index + 1) +
                   ": expected an object or an array, found " + json_kind(v));
}

base::Error wrong_record_length(std::size_t size, std::string_view noun, std::size_t index, std::size_t required,
                                 std::size_t count) {
  // With 2 required of 5 fields, six values for the first widget give "invalid length 6 of widget
  // 1, expected 2 to 5 values".
  const std::string bounds =
      required == 0 ? "at most " + std::to_string(count) : std::to_string(required) + " to " + std::to_string(count);
  return base::err("invalid length " + std::to_string(size) + " of " + std::string(noun) + " " +
                   std::to_string(index + 1) + ", expected " + bounds + " values");
}

}  // namespace state
