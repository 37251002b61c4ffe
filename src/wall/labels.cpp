/*
 * Writes monitor indexes as window labels and reads them back through one strict number parser.
 */
#include "wall/labels.h"

namespace wall {

std::optional<std::uint64_t> parse_index(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication: v * 10 + d fits in 64 bits exactly when v is at most
    // (UINT64_MAX - d) / 10.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

std::string wall_label(std::uint64_t index) { return "wall-" + std::to_string(index); }

std::uint64_t monitor_from_label(std::string_view label) {
  while (label.substr(0, 5) == "wall-") label.remove_prefix(5);
  return parse_index(label).value_or(0);
}

}  // namespace wall
