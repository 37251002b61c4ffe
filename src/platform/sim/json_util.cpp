/*
 * Converts handles and rectangles to and from JSON and reads typed fields, turning a missing field
 * or a wrong type into an error result. Each field reader looks the key up, checks its type and
 * only then converts. rect_from_json leans on int_field's bound for its arithmetic, and the two
 * readers for optional values treat null like an absent key.
 */
#include "platform/sim/json_util.h"

#include <charconv>

namespace sim {

base::Json hwnd_json(platform::Hwnd h) { return std::to_string(h); }

base::Result<platform::Hwnd> hwnd_from_json(const base::Json& j) {
  // Taken before the signed branch because an unsigned value can exceed what long long holds, and
  // is_number_integer is true for it as well.
  if (j.is_number_unsigned()) return j.get<platform::Hwnd>();
  if (j.is_number_integer()) {
    const auto v = j.get<long long>();
    if (v < 0) return base::err("a window handle cannot be negative");
    return static_cast<platform::Hwnd>(v);
  }
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    platform::Hwnd v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must be consumed: "12a" stops at the a and fails, and a number too large
    // for the type sets ec.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
      return base::err("`" + s + "` is not a window handle");
    return v;
  }
  return base::err("a window handle must be a decimal string or an integer");
}

base::Json rect_json(const platform::Rect& r) {
  return base::Json{{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
}

namespace {

base::Result<int> int_field(const base::Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return base::err(std::string("missing `") + key + "`");
  if (!it->is_number_integer()) return base::err(std::string("`") + key + "` must be an integer");
  const auto v = it->get<long long>();
  // With each value within a million of zero, x + w and y + h stay within two million and cannot
  // overflow an int.
  if (v < -1000000 || v > 1000000) return base::err(std::string("`") + key + "` is out of range");
  return static_cast<int>(v);
}

}  // namespace

base::Result<platform::Rect> rect_from_json(const base::Json& j) {
  if (!j.is_object()) return base::err("a rectangle must be an object");
  platform::Rect r;
  // "left" alone picks the form: an object with left but no right fails as missing a field, even
  // if x and width are there.
  if (j.contains("left")) {
    for (auto [key, slot] : {std::pair{"left", &r.left}, {"top", &r.top}, {"right", &r.right}, {"bottom", &r.bottom}}) {
      auto v = int_field(j, key);
      if (!v) return base::err("rectangle: " + v.error());
      *slot = *v;
    }
  } else {
    int x = 0, y = 0, w = 0, h = 0;
    for (auto [key, slot] : {std::pair{"x", &x}, {"y", &y}, {"width", &w}, {"height", &h}}) {
      auto v = int_field(j, key);
      if (!v) return base::err("rectangle: " + v.error());
      *slot = *v;
    }
    r = {x, y, x + w, y + h};
  }
  // Equal edges pass, so an empty rectangle is valid. A negative width is caught here too: x 10
  // with width -3 gives right 7.
  if (r.right < r.left || r.bottom < r.top) return base::err("rectangle: right/bottom before left/top");
  return r;
}

base::Result<std::string> get_string(const base::Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return base::err(std::string("missing `") + key + "`");
  if (!it->is_string()) return base::err(std::string("`") + key + "` must be a string");
  return it->get<std::string>();
}

base::Result<long long> get_int(const base::Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end()) return base::err(std::string("missing `") + key + "`");
  if (!it->is_number_integer()) return base::err(std::string("`") + key + "` must be an integer");
  return it->get<long long>();
}

base::Result<bool> get_bool_or(const base::Json& obj, const char* key, bool fallback) {
  auto it = obj.find(key);
  // Only an absent or null value gives the fallback; one of another type is still an error.
  if (it == obj.end() || it->is_null()) return fallback;
  if (!it->is_boolean()) return base::err(std::string("`") + key + "` must be true or false");
  return it->get<bool>();
}

base::Result<std::optional<std::string>> get_opt_string(const base::Json& obj, const char* key) {
  auto it = obj.find(key);
  // Success without a value, which callers can tell from the error for a wrong type.
  if (it == obj.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return base::err(std::string("`") + key + "` must be a string");
  return std::optional<std::string>{it->get<std::string>()};
}

base::Result<base::Json> empty_or_error(const base::Status& s) {
  if (!s) return base::err(s.error());
  return base::Json::object();
}

}  // namespace sim
