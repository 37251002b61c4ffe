/*
 * Orders list rows by reading their fields afresh in each comparison. The JSON comparators use
 * small readers that turn a non-object, a missing key or a wrong type into an absent value, so
 * malformed rows still get a place. The comparator then decides what absence means: last place, or
 * the same as false or zero.
 */
#include "state/orderings.h"

#include <optional>

#include "base/unicode.h"

namespace state {
namespace {

const Json* member(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

std::optional<bool> as_flag(const Json& j, const char* key) {
  const Json* v = member(j, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

// A non-negative whole number stored as an integer (5.0 does not count).
std::optional<std::uint64_t> as_integer(const Json& j, const char* key) {
  const Json* v = member(j, key);
  if (!v) return std::nullopt;
  // Unsigned values are read first, so those above the signed 64-bit maximum stay intact; a stored
  // -1 counts as absent.
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
  return std::nullopt;
}

std::optional<double> as_number(const Json& j, const char* key) {
  const Json* v = member(j, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// Highest first; missing values after all others.
template <class T>
bool highest_first(const std::optional<T>& a, const std::optional<T>& b) {
  if (a && b) return *a > *b;
  // Two absent values tie, as neither goes first; a present 0 still goes before an absent one.
  return a.has_value() && !b.has_value();
}

}  // namespace

bool compare_bt_devices(const Json& a, const Json& b) {
  auto rank = [](const Json& j) {
    auto f = as_flag(j, "connected");
    return !f ? 2 : *f ? 0 : 1;
  };
  return rank(a) < rank(b);
}

bool compare_wifi_networks(const Json& a, const Json& b) {
  const bool ca = as_flag(a, "connected").value_or(false), cb = as_flag(b, "connected").value_or(false);
  // A later key counts only when the earlier ones tie: a known network with signal 20 goes before
  // an unknown one with 90.
  if (ca != cb) return ca;
  const bool ka = as_flag(a, "known").value_or(false), kb = as_flag(b, "known").value_or(false);
  if (ka != kb) return ka;
  return as_integer(a, "signal").value_or(0) > as_integer(b, "signal").value_or(0);
}

bool compare_process_cpu(const Json& a, const Json& b) {
  return highest_first(as_number(a, "cpu"), as_number(b, "cpu"));
}

bool compare_process_mem(const Json& a, const Json& b) {
  return highest_first(as_integer(a, "mem"), as_integer(b, "mem"));
}

bool compare_app_names(const AppEntry& a, const AppEntry& b) { return base::to_lower_full(a.name) < base::to_lower_full(b.name); }

bool compare_file_hits(const FileHit& a, const FileHit& b) {
  // A 30-byte name in class 0 goes before a 3-byte name in class 1.
  if (a.match != b.match) return a.match < b.match;
  return a.entry.name.size() < b.entry.name.size();
}

}  // namespace state
