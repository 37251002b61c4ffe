#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/win_command_line.h"

namespace {

// How a child splits its command line (CommandLineToArgvW for the arguments after the first):
// 2n backslashes before a quote give n and toggle quoting, 2n+1 give n and a literal quote, a
// doubled quote inside quotes is one literal quote.
std::vector<std::string> split_like_windows(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') ++slashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) arg += line[i++];
      }
    }
    out.push_back(arg);
  }
  return out;
}

TEST(WindowsCommandLine, PlainArgumentsStayBareAndBlanksAreQuoted) {
  EXPECT_EQ(base::windows_command_line({"shutdown", "/r", "/t", "0"}), "shutdown /r /t 0");
  EXPECT_EQ(base::windows_command_line({"rundll32.exe", "powrprof.dll,SetSuspendState", "0,1,0"}),
            "rundll32.exe powrprof.dll,SetSuspendState 0,1,0");
  EXPECT_EQ(base::windows_command_line({"explorer.exe", "C:\\Program Files\\App\\app.exe"}),
            "explorer.exe \"C:\\Program Files\\App\\app.exe\"");
  EXPECT_EQ(base::quote_windows_arg(""), "\"\"");
  EXPECT_EQ(base::quote_windows_arg("C:\\a b\\"), "\"C:\\a b\\\\\"");
}

TEST(WindowsCommandLine, AQuoteOrBackslashNeverAddsOrSplitsAnArgument) {
  const std::vector<std::string> hostile = {
      "x\" /c calc",      "\"",          "a\\\"b",        "C:\\dir with space\\", "\\\\\"\\\\",
      "tab\there",        "new\nline",   "end\\",         "\"\"",                 "https://a.example/?q=\"x y\"&z",
      "plain",            "",            "a b\\\\\" c d",
  };
  for (const auto& arg : hostile) {
    const std::vector<std::string> argv = {"explorer.exe", arg};
    EXPECT_EQ(split_like_windows(base::windows_command_line(argv)), argv) << arg;
  }
}

}  // namespace
