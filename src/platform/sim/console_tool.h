// The sim's cmd.exe and winget.exe: enough of both for the commands the core starts. cmd runs
// "/c <command>" and "/c start <title> cmd /k <command>" (a new console window), where the
// command is pieces joined by "&&" (echo, echo. and winget). winget installs the one package it
// knows, FFmpeg, by linking the machine's own ffmpeg program into the user's package folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/system.h"

namespace sim {

struct ConsoleRun {
  std::optional<std::string> window_title;  // set when a console window was opened
  platform::RunOutput result;               // its transcript in `out`
};

ConsoleRun run_cmd(const platform::RunRequest& req);

// argv without the program name ("install", "--id", "Gyan.FFmpeg", ...).
platform::RunOutput run_winget(const std::vector<std::string>& args);

}  // namespace sim
