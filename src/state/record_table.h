// Records read from JSON and written back through one table of their fields: the JSON name, the
// member and, by the member's type, the rule its value follows. A record is read from an object
// by name (other names skipped) or from an array by position, and written with every field in
// the table's order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/json.h"
#include "base/result.h"

namespace state {

using base::Json;

// Where a value stands, for error texts: "`x` of widget 2".
struct FieldPlace {
  std::string_view name;
  std::string_view noun;
  std::size_t index = 0;  // of the record in its list, from 0
  std::string text() const;
};

// The rules by type: a string; a string or null (absent); true or false; an integer from 0 to
// 2^64-1 written without fraction or exponent; any finite number; any JSON value or null
// (absent), its objects held with their keys in byte order and no number that is not finite.
base::Status read_field_value(const Json& v, std::string& out, const FieldPlace& at);
base::Status read_field_value(const Json& v, std::optional<std::string>& out, const FieldPlace& at);
base::Status read_field_value(const Json& v, bool& out, const FieldPlace& at);
base::Status read_field_value(const Json& v, std::uint64_t& out, const FieldPlace& at);
base::Status read_field_value(const Json& v, double& out, const FieldPlace& at);
base::Status read_field_value(const Json& v, std::optional<Json>& out, const FieldPlace& at);

Json field_value_json(const std::string& v);
Json field_value_json(const std::optional<std::string>& v);
Json field_value_json(bool v);
Json field_value_json(std::uint64_t v);
Json field_value_json(double v);
Json field_value_json(const std::optional<Json>& v);

// A record given as neither an object nor an array, or as an array of a length out of bounds.
base::Error not_a_record(const Json& v, std::string_view noun, std::size_t index);
base::Error wrong_record_length(std::size_t size, std::string_view noun, std::size_t index, std::size_t required,
                                 std::size_t count);

template <class R>
using FieldMember = std::variant<std::string R::*, std::optional<std::string> R::*, bool R::*, std::uint64_t R::*,
                                 double R::*, std::optional<Json> R::*>;

template <class R>
struct RecordField {
  std::string_view name;
  FieldMember<R> member;
};

template <class R, std::size_t N>
struct RecordTable {
  std::string_view noun;  // how error texts name one record: "item", "widget"
  std::size_t required;   // the first `required` fields must be given
  std::array<RecordField<R>, N> fields;

  // The field named exactly `name` (case-sensitive), or nothing.
  std::optional<std::size_t> index_of(std::string_view name) const {
    for (std::size_t i = 0; i < N; ++i)
      if (fields[i].name == name) return i;
    return std::nullopt;
  }

  // The record at `index` of its list; fields not given keep the record's defaults.
  base::Result<R> read(const Json& v, std::size_t index) const {
    R r;
    if (v.is_object()) {
      std::array<bool, N> seen{};
      for (auto it = v.begin(); it != v.end(); ++it) {
        auto field = index_of(it.key());
        if (!field) continue;
        seen[*field] = true;
        QB_TRY_OK(read_field(r, *field, it.value(), index));
      }
      for (std::size_t i = 0; i < required; ++i)
        if (!seen[i])
          return base::err("missing field " + FieldPlace{fields[i].name, noun, index}.text());
      return r;
    }
    if (!v.is_array()) return not_a_record(v, noun, index);
    if (v.size() < required || v.size() > N) return wrong_record_length(v.size(), noun, index, required, N);
    for (std::size_t i = 0; i < v.size(); ++i) QB_TRY_OK(read_field(r, i, v[i], index));
    return r;
  }

  // Every field, in the table's order.
  Json to_json(const R& r) const {
    Json j = Json::object();
    for (const auto& f : fields)
      j[std::string(f.name)] = std::visit([&](auto member) { return field_value_json(r.*member); }, f.member);
    return j;
  }

 private:
  base::Status read_field(R& r, std::size_t field, const Json& v, std::size_t index) const {
    const FieldPlace at{fields[field].name, noun, index};
    return std::visit([&](auto member) { return read_field_value(v, r.*member, at); }, fields[field].member);
  }
};

}  // namespace state
