// The command line Windows builds from an argument vector for CreateProcess: each argument is
// quoted so that the child's CommandLineToArgvW reads back exactly the same vector, whatever
// quotes, backslashes or blanks an argument holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

// One argument: as it is when it holds no blank, tab, newline or double quote (and is not
// empty); otherwise in double quotes, with each quote and the backslashes before it escaped.
std::string quote_windows_arg(std::string_view arg);
// The arguments quoted and joined by single blanks.
std::string windows_command_line(const std::vector<std::string>& argv);

}  // namespace base
