/*
 * Counts down injected failures by operation name: arm() sets how many calls are to fail, and
 * take() uses one up when a call of that name asks.
 */
#include "platform/sim/fail_points.h"

#include <array>

namespace sim {
namespace {

// arm() refuses a name not listed here. Keep the array size equal to the number of names: a larger
// size would leave empty names that known() accepts.
constexpr std::array<std::string_view, 40> kOps = {
    "set_parent", "set_window_pos", "send_message_timeout", "find_window", "create_window", "create_mutex",
    "registry_write", "protect", "unprotect", "run", "set_foreground_window",
    "get_system_metrics", "get_module_handle", "load_image", "get_icon_info", "get_di_bits", "delete_object",
    "destroy_icon", "get_power_status", "load_library", "send_input", "lock_workstation",
    "audio_enumerator", "audio_default_endpoint", "audio_endpoints", "audio_item", "audio_id", "audio_name",
    "audio_activate", "audio_volume", "audio_set_volume", "audio_set_mute", "audio_policy_config",
    "audio_set_default", "audio_set_default_role", "brightness", "save_shortcut", "elevate", "enum_display_monitors", "activate_for_files"};

}  // namespace

bool FailPoints::known(std::string_view op) {
  for (auto k : kOps)
    if (k == op) return true;
  return false;
}

std::string FailPoints::known_list() {
  std::string s;
  for (auto k : kOps) {
    if (!s.empty()) s += ", ";
    s += k;
  }
  return s;
}

base::Status FailPoints::arm(const std::string& op, int count) {
  if (!known(op)) return base::err("unknown operation `" + op + "` (known: " + known_list() + ")");
  if (count < 0) return base::err("count must not be negative");
  // Zero removes the entry, so a stored count is at least 1. Arming again replaces the count and
  // does not add to it.
  if (count == 0)
    left_.erase(op);
  else
    left_[op] = count;
  return {};
}

bool FailPoints::take(std::string_view op) {
  if (left_.empty()) return false;
  auto it = left_.find(op);
  if (it == left_.end()) return false;
  // Armed with 2, an operation gets true, true, then false.
  if (--it->second == 0) left_.erase(it);
  return true;
}

}  // namespace sim
