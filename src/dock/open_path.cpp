/*
 * Opens a target by one of two routes: shell locations are passed to a detached Explorer process,
 * and the rest goes to the system's shell open with quoted parameters and a folder derived from
 * the target.
 */
#include "dock/open_path.h"

#include <cctype>

#include "base/win_command_line.h"
#include "state/lang.h"

namespace dock {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_shell_location(std::string_view target) {
  return target.starts_with("shell:") || target.starts_with("::") || target.starts_with("ms-");
}

}  // namespace

// "C:/a//b/" has root 3; end steps back from 8 to 7, start to 6 and then over both separators to
// 4, which gives "C:/a".
std::string parent_folder(std::string_view path) {
  // The drive and the root separator stay with the parent.
  std::size_t root = 0;
  // The cast is needed because std::isalpha is undefined for negative char values, such as UTF-8
  // bytes.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) root = 2;
  if (root < path.size() && is_separator(path[root])) ++root;
  std::size_t end = path.size();
  while (end > root && is_separator(path[end - 1])) --end;
  if (end == root) return {};
  std::size_t start = end;
  while (start > root && !is_separator(path[start - 1])) --start;
  while (start > root && is_separator(path[start - 1])) --start;
  return std::string(path.substr(0, start));
}

std::string shell_parameters(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) {
    if (!out.empty()) out += ' ';
    out += base::quoted_windows_arg(a);
  }
  return out;
}

base::Status open_path(platform::Processes& processes, const std::string& target, const std::vector<std::string>& args) {
  if (is_shell_location(target)) {
    QB_TRY_OK(processes.spawn_detached({"explorer", target}, true));
    return {};
  }
  if (processes.shell_open(target, shell_parameters(args), parent_folder(target))) return {};
  return state::text_error(kCouldNotOpen);
}

}  // namespace dock
