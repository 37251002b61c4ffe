// The page command that installs FFmpeg: a console window running the Windows Package Manager,
// or the project's download page in the browser when no console can be started.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "platform/system.h"

namespace wall {

// winget's identifier of the FFmpeg build it installs, and the download page of the project.
inline constexpr const char* kFfmpegWingetId = "Gyan.FFmpeg";
inline constexpr const char* kFfmpegDownloadPage = "https://ffmpeg.org/download.html";

// The arguments of the console start, in the current UI language: cmd /c start <title> cmd /k
// "winget install ... && echo. && echo <closing message>".
std::vector<std::string> ffmpeg_console_argv();

// Starts the console (or the download page) without waiting for the installation.
base::Status install_ffmpeg(platform::Processes& processes);

}  // namespace wall
