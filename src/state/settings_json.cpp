/*
 * Reads and writes the settings by walking config_fields(), where each entry pairs a JSON name
 * with a member pointer whose type selects the rule. Both readers share read_value, which lays the
 * given values over the defaults; read_settings adds the refusal of duplicate names, the opening
 * of secrets and fit_config. The writers share build and differ in the two functions they pass for
 * the AI key and the widget layout, which decide whether secrets are shown, blanked or written in
 * protected form.
 */
#include "state/settings_json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "state/bounds.h"
#include "state/secrets.h"
#include "state/strict_reader.h"
#include "state/widget_item.h"

namespace state {
namespace {

std::string quoted(std::string_view name) { return "`" + std::string(name) + "`"; }

constexpr std::string_view kU32 = "an integer from 0 to 4294967295";

base::Status read_u32(std::string_view name, const Json& v, std::uint32_t& out) {
  if (!v.is_number_integer()) return wrong_type(quoted(name), kU32, v);
  // Checked before the unsigned read, where -1 would wrap to 18446744073709551615 and be reported
  // as too large.
  if (!v.is_number_unsigned() && v.get<std::int64_t>() < 0)
    return wrong_value(quoted(name), "expected " + std::string(kU32) + ", found a negative integer");
  const auto u = v.get<std::uint64_t>();
  // Without this check 4294967296 would be cut to 0.
  if (u > std::numeric_limits<std::uint32_t>::max())
    return wrong_value(quoted(name), "expected " + std::string(kU32) + ", found a larger integer");
  out = static_cast<std::uint32_t>(u);
  return {};
}

base::Status read_f32(const Field& field, const Json& v, float& out) {
  if (!v.is_number()) return wrong_type(quoted(field.name), "a number", v);
  float f = 0;
  // Integers are cast from their own type so that they are rounded once; passing through double
  // could round them twice.
  if (v.is_number_unsigned())
    f = static_cast<float>(v.get<std::uint64_t>());
  else if (v.is_number_integer())
    f = static_cast<float>(v.get<std::int64_t>());
  else
    f = static_cast<float>(v.get<double>());
  // Beyond the 32-bit range the cast gives an infinity, which takes the end of the key's range.
  out = float_key_value(field, f, false);
  return {};
}

// The branch is chosen at compile time by the member's type. With a null `from_file`, secrets are
// taken as the text given.
base::Status read_key(Config& c, const Field& f, const Json& v, SecretsFromFile* from_file) {
  return std::visit(
      [&](auto member) -> base::Status {
        using T = std::remove_reference_t<decltype(c.*member)>;
        T& slot = c.*member;
        if constexpr (std::is_same_v<T, bool>) {
          if (!v.is_boolean()) return wrong_type(quoted(f.name), "a boolean", v);
          slot = v.get<bool>();
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
          return read_u32(f.name, v, slot);
        } else if constexpr (std::is_same_v<T, float>) {
          return read_f32(f, v, slot);
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (!v.is_string()) return wrong_type(quoted(f.name), "a string", v);
          slot = v.get<std::string>();
          // The AI key shares its type with other settings, so the member pointer tells it apart.
          // The file's text is replaced in place by the opened key, and the seal keeps what the
          // file held.
          if (from_file && member == &Config::ai_key) from_file->open(slot, c.ai_key_seal);
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          if (!v.is_array()) return wrong_type(quoted(f.name), "an array of strings", v);
          // Filled aside and moved in at the end, so a bad element does not leave half a list in
          // the record.
          T list;
          list.reserve(v.size());
          for (const auto& e : v) {
            if (!e.is_string()) return wrong_type("an element of " + quoted(f.name), "a string", e);
            list.push_back(e.get<std::string>());
          }
          slot = std::move(list);
        } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
          if (!v.is_object()) return wrong_type(quoted(f.name), "an object of strings", v);
          T map;
          for (auto it = v.begin(); it != v.end(); ++it) {
            if (!it->is_string()) return wrong_type("a member of " + quoted(f.name), "a string", *it);
            map[it.key()] = it->template get<std::string>();
          }
          slot = std::move(map);
        } else {
          // The widget layout is the type left over here; a setting of a new type needs its own
          // branch above.
          QB_TRY(layout, widget_item_from_value(v, from_file));
          slot = std::move(*layout);
        }
        return {};
      },
      f.ref);
}

base::Result<Config> read_value(const Json& value, SecretsFromFile* from_file) {
  const auto& fields = config_fields();
  Config c = default_config();
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      auto index = settings_field_index(it.key());
      // Unknown names are skipped and not carried in the record, so a later write does not contain
      // them.
      if (!index) continue;
      QB_TRY_OK(read_key(c, fields[*index], it.value(), from_file));
    }
    return c;
  }
  if (value.is_array()) {
    // Values in an array are matched by position, which makes the order of config_fields() part of
    // the format. A shorter array leaves the remaining settings at their defaults; a longer one
    // has values with no field to go to.
    if (value.size() > fields.size())
      return base::err("invalid length " + std::to_string(value.size()) + ", expected at most " +
                       std::to_string(fields.size()) + " settings");
    for (std::size_t i = 0; i < value.size(); ++i)
      QB_TRY_OK(read_key(c, fields[i], value[i], from_file));
    return c;
  }
  return base::err("invalid type: expected the settings as an object or an array, found " + json_kind(value));
}

// `ai_key`/`layout` give the two secret-bearing values; everything else is the same in every form.
template <class AiKey, class Layout>
base::Result<Json> build(const Config& c, AiKey&& ai_key, Layout&& layout) {
  static const Config defaults;
  Json j = Json::object();
  for (const auto& f : config_fields()) {
    // Creating the member first fixes its place in table order. The reference is used before the
    // next insertion, which could move the members.
    Json& out = j[std::string(f.name)];
    base::Status status = std::visit(
        [&](auto member) -> base::Status {
          using T = std::remove_cvref_t<decltype(c.*member)>;
          const T& v = c.*member;
          if constexpr (std::is_same_v<T, float>) {
            // Nothing non-finite is read, and none is written: null would fail the next reading.
            out = f32_json(std::isfinite(v) ? v : defaults.*member);
          } else if constexpr (std::is_same_v<T, std::string>) {
            if (member == &Config::ai_key) {
              QB_TRY(text, ai_key());
              out = std::move(*text);
            } else {
              out = v;
            }
          } else if constexpr (std::is_same_v<T, std::vector<WidgetItem>>) {
            QB_TRY(value, layout());
            out = std::move(*value);
          } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
            // Makes an empty map {} instead of null, which read_key would refuse.
            out = Json::object();
            for (const auto& [k, id] : v) out[k] = id;
          } else {
            out = v;
          }
          return {};
        },
        f.ref);
    QB_TRY_OK(status);
  }
  return j;
}

}  // namespace

// Widening 0.1f gives 0.10000000149011612. Its shortest digits are "0.1", and the double read from
// them is written as 0.1. Should that double not turn back into the same float, the plain widening
// is used.
Json f32_json(float v) {
  if (!std::isfinite(v)) return Json(static_cast<double>(v));
  // The shortest form of a float fits easily, as in "-1.17549435e-38" with 15 characters. No
  // terminator is written, so res.ptr marks the end.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, res.ptr, d);
  // The double nearest to the float's shortest digits writes as those digits.
  return Json(static_cast<float>(d) == v ? d : static_cast<double>(v));
}

// A withheld AI key is written as an empty string, so the member does not disappear.
Json settings_json(const Config& c, bool ai_key, bool service_keys) {
  auto j = build(
      c, [&]() -> base::Result<std::string> { return ai_key ? c.ai_key : std::string(); },
      [&]() -> base::Result<Json> { return widget_layout_json(c.widget_layout, service_keys); });
  return std::move(*j);
}

std::string serialize_settings(const Config& c) { return base::to_json(settings_json(c, true, false)); }

std::string serialize_settings_shared(const Config& c, bool service_keys) {
  return base::to_json(settings_json(c, false, service_keys));
}

bool receives_service_keys(std::string_view label) {
  if (label == "wedit") return true;
  constexpr std::string_view kWall = "wall-";
  // The length test refuses a bare "wall-", which the digit loop would let through. "wall-12"
  // passes and "wall-1a" does not.
  if (label.substr(0, kWall.size()) != kWall || label.size() == kWall.size()) return false;
  for (char ch : label.substr(kWall.size()))
    if (ch < '0' || ch > '9') return false;
  return true;
}

// The main window gets the AI key without the service keys, the editor and wall windows get the
// reverse, and other labels get neither.
Json settings_for_window(const Config& c, std::string_view label) {
  if (label == "main") return settings_json(c, true, false);
  return settings_json(c, false, receives_service_keys(label));
}

base::Result<std::string> serialize_settings_pretty(const Config& c, platform::Files& files) {
  // A key that is neither sealed nor protectable makes the whole call fail, so it does not reach
  // the text in the clear.
  QB_TRY(j, build(
                c, [&] { return stored_secret(files, c.ai_key, c.ai_key_seal); },
                [&] { return widget_layout_file_json(c.widget_layout, files); }));
  return base::to_json_pretty(*j);
}

base::Result<SettingsRead> read_settings(std::string_view text, platform::Files& files) {
  enum { kOther, kRecord, kRecordArray, kLayout, kWidget };
  // The dereference needs "widgetLayout" to be in the field table. The position finds the layout
  // when the settings come as an array.
  static const std::size_t kLayoutPosition = *settings_field_index("widgetLayout");
  ReadRules rules;
  // Each container gets its role from its parent's. In {"widgetLayout": [{}]} the roles run
  // kRecord, kLayout, kWidget; in the array form kRecordArray takes the first place. `key` is
  // followed just under kRecord, where the child is a named member, and `index` is used for the
  // array form.
  rules.child_role = [](int parent, const std::string* key, std::size_t index, bool is_object) -> int {
    if (parent == kTop) return is_object ? kRecord : kRecordArray;
    if (!is_object && parent == kRecord && *key == "widgetLayout") return kLayout;
    if (!is_object && parent == kRecordArray && index == kLayoutPosition) return kLayout;
    if (is_object && parent == kLayout) return kWidget;
    return kOther;
  };
  // A repeated known name is refused in the settings and in a widget. Unknown names, and names in
  // other objects, may repeat.
  rules.refuse_duplicate = [](int role, std::string_view key) {
    if (role == kRecord) return settings_field_index(key).has_value();
    if (role == kWidget) return widget_item_field_index(key).has_value();
    return false;
  };
  QB_TRY(parsed, read_json_text(text, rules));
  SecretsFromFile from_file{files};
  QB_TRY(c, read_value(*parsed, &from_file));
  // Works on the record in place, so it has to run before the record is moved into the result.
  const bool bounded = fit_config(*c);
  return SettingsRead{std::move(*c), from_file.met_plain, parsed->is_object(), bounded};
}

base::Result<Config> settings_from_value(const Json& value) { return read_value(value, nullptr); }

}  // namespace state
