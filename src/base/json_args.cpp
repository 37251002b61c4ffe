/*
 * Turns the named arguments of a command into typed values, or into an error that names the
 * command and the argument. Each decode form looks its key up with member and copies the value out
 * once its form accepts it; integers share whole and rectangles share rect_of. Nothing is
 * converted from another JSON type, so the string "5" is no number. The helpers at the end decode
 * through these forms and supply a value for an argument that is left out.
 */
#include "base/json_args.h"

#include <cmath>
#include <limits>

namespace base {

Error arg_error(std::string_view command, std::string_view key, const std::string& reason) {
  return err("invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason);
}

namespace {

// The reader's description of a value of the wrong type.
std::string found(const Json& v) {
  // Scalars are quoted with their value, 30.0 as "floating point `30.0`", while arrays and objects
  // are named by kind only, which keeps their contents out of the message.
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + format_double(v.get<double>()) + "`";
    case Json::value_t::string: return "string " + v.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

}  // namespace

std::string type_mismatch(const Json& v, std::string_view expected) {
  return "invalid type: " + found(v) + ", expected " + std::string(expected);
}

namespace {

Error invalid(std::string_view command, std::string_view key, const std::string& reason) {
  return arg_error(command, key, reason);
}

// The reason repeats both names: "invalid args `id` for command `open`: command open missing
// required key id".
Error missing(std::string_view command, std::string_view key) {
  return invalid(command, key, "command " + std::string(command) + " missing required key " + std::string(key));
}

// Arguments that are no object and a key that is not there both give nullptr, so callers have one
// case to handle. A key with the value null gives a pointer to that null. The pointer reaches into
// args and is good only while args stays unchanged.
const Json* member(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(std::string(key));
  return it == args.end() ? nullptr : &*it;
}

// Whole numbers written without fraction or exponent, in [lo, hi].
template <class T>
Result<T> whole(std::string_view command, std::string_view key, const Json* v, const char* expected) {
  // Callers pass the result of member unchecked; a null pointer is reported here.
  if (!v) return missing(command, key);
  // Unsigned has to be tested first, because is_number_integer is true for both kinds. The readers
  // store literals without a minus as unsigned.
  if (v->is_number_unsigned()) {
    const auto n = v->get<std::uint64_t>();
    // For a 32-bit unsigned T, 4294967295 passes and 4294967296 is an invalid value.
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
      return invalid(command, key, "invalid value: integer `" + v->dump() + "`, expected " + expected);
    return static_cast<T>(n);
  }
  if (v->is_number_integer()) {
    const auto n = v->get<std::int64_t>();
    // The lower bound is compared as signed and the upper as unsigned, since the largest uint64
    // does not fit in int64. The n > 0 test keeps a negative number from turning into a huge
    // unsigned one. For an unsigned T the minimum is 0, so -1 fails the first test.
    if (n < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (n > 0 && static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
      return invalid(command, key, "invalid value: integer `" + v->dump() + "`, expected " + expected);
    return static_cast<T>(n);
  }
  // Floats end here even when whole: 5.0 is reported as an invalid type, not as an invalid value.
  return invalid(command, key, type_mismatch(*v, expected));
}

// The length is judged before the elements, and the first element that is no number decides the
// error. Integers are accepted and become doubles.
Result<HitRect> rect_of(std::string_view command, std::string_view key, const Json& v) {
  if (!v.is_array()) return invalid(command, key, type_mismatch(v, "an array of 4 numbers"));
  if (v.size() != 4)
    return invalid(command, key, "invalid length " + std::to_string(v.size()) + ", expected an array of 4 numbers");
  double n[4];
  for (std::size_t i = 0; i < 4; ++i) {
    if (!v[i].is_number()) return invalid(command, key, type_mismatch(v[i], "f64"));
    n[i] = v[i].get<double>();
  }
  return HitRect{n[0], n[1], n[2], n[3]};
}

// Optional forms treat an explicit null as left out. Required forms test the pointer alone, so
// there null is a type error, not a missing key.
bool absent(const Json* v) { return !v || v->is_null(); }

}  // namespace

template <>
Result<std::string> decode<form::Text>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (!v) return missing(c, k);
  if (!v->is_string()) return invalid(c, k, type_mismatch(*v, "a string"));
  return v->get<std::string>();
}

// Left out or null gives an empty optional; a value of another type is still an error, not a
// silent default.
template <>
Result<std::optional<std::string>> decode<form::TextOpt>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (absent(v)) return std::optional<std::string>{};
  if (!v->is_string()) return invalid(c, k, type_mismatch(*v, "a string"));
  return std::optional<std::string>(v->get<std::string>());
}

template <>
Result<bool> decode<form::Flag>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (!v) return missing(c, k);
  if (!v->is_boolean()) return invalid(c, k, type_mismatch(*v, "a boolean"));
  return v->get<bool>();
}

template <>
Result<std::optional<bool>> decode<form::FlagOpt>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (absent(v)) return std::optional<bool>{};
  if (!v->is_boolean()) return invalid(c, k, type_mismatch(*v, "a boolean"));
  return std::optional<bool>(v->get<bool>());
}

// Integer literals count as numbers too; beyond 2^53 the conversion to double may round them.
template <>
Result<double> decode<form::Number>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (!v) return missing(c, k);
  if (!v->is_number()) return invalid(c, k, type_mismatch(*v, "f64"));
  return v->get<double>();
}

template <>
Result<std::optional<double>> decode<form::NumberOpt>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (absent(v)) return std::optional<double>{};
  if (!v->is_number()) return invalid(c, k, type_mismatch(*v, "f64"));
  return std::optional<double>(v->get<double>());
}

// Covers 0 to the largest uint64. The readers store a larger literal as a float, so it is refused
// for its type.
template <>
Result<std::uint64_t> decode<form::Index>(std::string_view c, const Json& a, std::string_view k) {
  return whole<std::uint64_t>(c, k, member(a, k), "usize");
}

template <>
Result<std::uint32_t> decode<form::U32>(std::string_view c, const Json& a, std::string_view k) {
  return whole<std::uint32_t>(c, k, member(a, k), "u32");
}

// Negative literals take the signed branch of whole, so -2147483648 passes and -2147483649 does
// not.
template <>
Result<std::int32_t> decode<form::I32>(std::string_view c, const Json& a, std::string_view k) {
  return whole<std::int32_t>(c, k, member(a, k), "i32");
}

// All or nothing: one element that is no string fails the list. The error names the argument but
// not the element's position.
template <>
Result<std::vector<std::string>> decode<form::TextList>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (!v) return missing(c, k);
  if (!v->is_array()) return invalid(c, k, type_mismatch(*v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& e : *v) {
    if (!e.is_string()) return invalid(c, k, type_mismatch(e, "a string"));
    out.push_back(e.get<std::string>());
  }
  return out;
}

template <>
Result<std::vector<std::uint32_t>> decode<form::U32List>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (!v) return missing(c, k);
  if (!v->is_array()) return invalid(c, k, type_mismatch(*v, "a sequence"));
  std::vector<std::uint32_t> out;
  out.reserve(v->size());
  for (const auto& e : *v) {
    // Passing the element's own address reuses the range checks of whole; it is never null, so an
    // element cannot be reported as missing.
    QB_TRY(n, whole<std::uint32_t>(c, k, &e, "u32"));
    out.push_back(*n);
  }
  return out;
}

template <>
Result<HitRect> decode<form::Rect>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (!v) return missing(c, k);
  return rect_of(c, k, *v);
}

template <>
Result<std::optional<HitRect>> decode<form::RectOpt>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (absent(v)) return std::optional<HitRect>{};
  QB_TRY(r, rect_of(c, k, *v));
  return std::optional<HitRect>(*r);
}

// A given null is a value here and is returned as such; only a key left out is an error.
template <>
Result<Json> decode<form::AnyJson>(std::string_view c, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  if (!v) return missing(c, k);
  return *v;
}

// Cannot fail, which is why the command goes unnamed. The caller cannot tell a key left out from
// one given as null.
template <>
Result<Json> decode<form::JsonOpt>(std::string_view, const Json& a, std::string_view k) {
  const Json* v = member(a, k);
  return v ? *v : Json(nullptr);
}

// The fallback stands in for a missing or null argument only; an empty string that was given stays
// empty.
Result<std::string> text_or(std::string_view command, const Json& args, std::string_view key, std::string fallback) {
  QB_TRY(v, decode<form::TextOpt>(command, args, key));
  return v->value_or(std::move(fallback));
}

// A given false wins over a fallback of true.
Result<bool> flag_or(std::string_view command, const Json& args, std::string_view key, bool fallback) {
  QB_TRY(v, decode<form::FlagOpt>(command, args, key));
  return v->value_or(fallback);
}

Result<double> number_or(std::string_view command, const Json& args, std::string_view key, double fallback) {
  QB_TRY(v, decode<form::NumberOpt>(command, args, key));
  return v->value_or(fallback);
}

// The test comes first because the list form demands its key. A null inside the list is still an
// error.
Result<std::vector<std::string>> texts_or_none(std::string_view command, const Json& args, std::string_view key) {
  if (absent(member(args, key))) return std::vector<std::string>{};
  return decode<form::TextList>(command, args, key);
}

}  // namespace base
