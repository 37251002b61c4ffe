// The command line Windows builds from an argument vector for CreateProcess: each argument is
// quoted so that the child's CommandLineToArgvW reads back exactly the same vector, whatever
// quotes, backslashes or blanks an argument holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// One argument: as it is when it holds no blank, tab, newline or double quote (and is not
// empty); otherwise in double quotes, with each quote and the backslashes before it escaped.
std::string quote_windows_arg(std::string_view arg);
// One argument always in double quotes, escaped the same way.
std::string quoted_windows_arg(std::string_view arg);
// The arguments quoted and joined by single blanks.
std::string windows_command_line(const std::vector<std::string>& argv);
// The arguments a program's run-time reads from a command line that holds arguments only (the
// program name left out): blanks and tabs part them outside quotes, 2n backslashes before a
// quote give n and open or close quoting, 2n+1 give n and a literal quote, a doubled quote
// inside quotes is one literal quote, other backslashes are literal.
std::vector<std::string> split_windows_args(std::string_view line);

// The file manager's argument that shows `path` selected, as it reads its own command line:
// /select,"<path>" with nothing escaped. None when the path holds a double quote or a control
// character, which would end the argument (no Windows file name holds either).
std::optional<std::string> explorer_select_argument(std::string_view path);

}  // namespace base
