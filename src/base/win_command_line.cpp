/*
 * Joins arguments into a Windows command line and splits such a line again. Both directions count
 * backslashes before writing them, because their meaning depends on what follows: before a quote
 * two stand for one and an odd one makes the quote literal; elsewhere they stand for themselves.
 */
#include "base/win_command_line.h"

namespace base {

std::string quote_windows_arg(std::string_view arg) {
  // An empty argument needs quotes too, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(arg);
  return quoted_windows_arg(arg);
}

std::string quoted_windows_arg(std::string_view arg) {
  std::string out = "\"";
  std::size_t slashes = 0;
  for (const char c : arg) {
    // For a\"b one backslash is pending at the quote, so 2 * 1 + 1 = 3 are written before it.
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes count double only before a quote.
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  // The closing quote follows: the backslashes before it are doubled too.
  out.append(2 * slashes, '\\');
  out += '"';
  return out;
}

std::string windows_command_line(const std::vector<std::string>& argv) {
  std::string out;
  for (const auto& a : argv) {
    if (!out.empty()) out += ' ';
    out += quote_windows_arg(a);
  }
  return out;
}

std::vector<std::string> split_windows_args(std::string_view line) {
  std::vector<std::string> out;
  std::string arg;
  bool in_arg = false, quoted = false;
  std::size_t slashes = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\') {
      ++slashes;
      in_arg = true;
      continue;
    }
    if (c == '"') {
      arg.append(slashes / 2, '\\');
      if (slashes % 2 == 1) {
        arg += '"';
      } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        // Inside quotes a doubled quote is one literal quote, and the quoted part goes on.
        arg += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
      slashes = 0;
      // Set even though no character was added, so that "" yields an empty argument.
      in_arg = true;
      continue;
    }
    arg.append(slashes, '\\');
    slashes = 0;
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_arg) out.push_back(std::move(arg));
      arg.clear();
      in_arg = false;
      continue;
    }
    arg += c;
    in_arg = true;
  }
  arg.append(slashes, '\\');
  if (in_arg) out.push_back(std::move(arg));
  return out;
}

std::optional<std::string> explorer_select_argument(std::string_view path) {
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    // The path is inserted unescaped, so a quote in it would end the quoted part early.
    if (c == '"' || u < 0x20 || u == 0x7F) return std::nullopt;
  }
  return "/select,\"" + std::string(path) + "\"";
}

}  // namespace base
