#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/win_command_line.h"

namespace {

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
    EXPECT_EQ(base::split_windows_args(base::windows_command_line(argv)), argv) << arg;
  }
}

TEST(WindowsCommandLine, AlwaysQuotedArgumentsReadBackTheSame) {
  for (const std::string arg : {"D:\\", "plain", "", "a \"b\"", "\\\\server\\share\\"})
    EXPECT_EQ(base::split_windows_args(base::quoted_windows_arg(arg) + " next"), (std::vector<std::string>{arg, "next"})) << arg;
  EXPECT_EQ(base::quoted_windows_arg("c"), "\"c\"");
}

// How a program's run-time splits what follows its name.
TEST(WindowsCommandLine, SplitsAsTheRunTimeDoes) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"a b\tc", {"a", "b", "c"}},
      {"  \"a b\"  c ", {"a b", "c"}},
      {"\"D:\\\" \"x\"", {"D:\" x"}},  // the naive quoting of a dropped drive swallows the next one
      {"\"D:\\\\\" \"x\"", {"D:\\", "x"}},
      {"a\\\\\"b c\"", {"a\\b c"}},    // 2n backslashes before a quote: n, and the quote opens
      {"a\\\\\\\"b", {"a\\\"b"}},      // 2n+1: n and a literal quote
      {"a\\b\\\\c", {"a\\b\\\\c"}},  // backslashes elsewhere stay as they are
      {"\"a\"\"b\"", {"a\"b"}},            // a doubled quote inside quotes
      {"\"\" x", {"", "x"}},
      {"", {}},
  };
  for (const auto& [line, args] : cases) EXPECT_EQ(base::split_windows_args(line), args) << line;
}

}  // namespace
