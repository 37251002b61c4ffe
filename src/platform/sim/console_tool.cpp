/*
 * Imitates a command prompt and a package installer in-process: it recognises a few commands and
 * writes their transcript itself, starting no shell. run_cmd checks the shape of argv and joins
 * the rest into one text, run_command_text splits that text at "&&", and winget pieces go through
 * run_winget to the install step. Output and exit code travel back up in a RunOutput. Nothing is
 * kept in memory between calls; the links an install makes on disk are its lasting effect.
 */
#include "platform/sim/console_tool.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/sim/process_runner.h"

namespace sim {
namespace fs = std::filesystem;

namespace {

// The signed 32-bit reading of the HRESULT 0x8A150014, since exit codes are held as signed numbers
// here.
constexpr int kNoPackageFound = -1978335212;  // APPINSTALLER_CLI_ERROR_NO_APPLICATIONS_FOUND
constexpr std::string_view kFfmpegPackage = "Gyan.FFmpeg";

// Strips spaces only, not tabs. Text of nothing but spaces returns early, because substr from npos
// would throw.
std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// Runs of spaces give no empty words. Quotes have no special meaning, so a quoted argument
// containing a space becomes two words.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::string w;
  for (char c : s) {
    if (c == ' ') {
      if (!w.empty()) out.push_back(std::move(w));
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(std::move(w));
  return out;
}

// One command line of pieces joined by "&&": each runs only when the one before succeeded.
platform::RunOutput run_command_text(std::string_view text) {
  platform::RunOutput out;
  while (true) {
    const auto cut = text.find("&&");
    const std::string piece = trim(text.substr(0, cut));
    if (piece == "echo.") {
      out.out += "\n";
    } else if (piece.rfind("echo ", 0) == 0) {
      out.out += piece.substr(5) + "\n";
    } else if (const auto w = words(piece); !w.empty() && (w[0] == "winget" || w[0] == "winget.exe")) {
      auto r = run_winget({w.begin() + 1, w.end()});
      out.out += r.out;
      out.err += r.err;
      out.exit_code = r.exit_code;
    } else if (!piece.empty()) {
      out.err += "'" + (w.empty() ? piece : w[0]) +
                 "' is not recognized as an internal or external command,\noperable program or batch file.\n";
      out.exit_code = 1;
    }
    // With "echo a && foo && echo b", "a" is printed, foo sets exit code 1 and the loop returns
    // here, so "b" never appears but the earlier output is kept.
    if (out.exit_code != 0 || cut == std::string_view::npos) return out;
    text.remove_prefix(cut + 2);
  }
}

// Argument boundaries are lost: {"echo", "a b"} and {"echo", "a", "b"} both become "echo a b".
std::string joined(const std::vector<std::string>& argv, std::size_t from) {
  std::string s;
  for (std::size_t i = from; i < argv.size(); ++i) s += (s.empty() ? "" : " ") + argv[i];
  return s;
}

platform::RunOutput install_ffmpeg_package() {
  platform::RunOutput out;
  const char* local = std::getenv("LOCALAPPDATA");
  const char* path = std::getenv("PATH");
  const auto real = find_program("ffmpeg", path ? path : "");
  // An unset or empty LOCALAPPDATA, or no ffmpeg on PATH, is reported exactly like an unknown
  // package.
  if (!local || !*local || !real) {
    out.out = "No package found matching input criteria.\n";
    out.exit_code = kNoPackageFound;
    return out;
  }
  const fs::path winget = fs::path(local) / "Microsoft" / "WinGet";
  const fs::path bin = winget / "Packages" / "Gyan.FFmpeg_Microsoft.Winget.Source_8wekyb3d8bbwe" / "ffmpeg-full_build" / "bin";
  std::error_code ec;
  fs::create_directories(bin, ec);
  fs::create_directories(winget / "Links", ec);
  // The links form a chain, Links/ffmpeg to bin/ffmpeg to the real program, so the one in bin is
  // made first.
  for (const auto& [link, target] : {std::pair{bin / "ffmpeg", *real}, std::pair{winget / "Links" / "ffmpeg", bin / "ffmpeg"}}) {
    // create_symlink fails on a name that exists, so the old link goes first and a repeated
    // install succeeds.
    fs::remove(link, ec);
    fs::create_symlink(target, link, ec);
    if (ec) {
      out.out = "Installer failed: " + ec.message() + "\n";
      out.exit_code = 1;
      return out;
    }
  }
  out.out = "Found FFmpeg [Gyan.FFmpeg]\nStarting package install...\nSuccessfully installed\n";
  return out;
}

}  // namespace

platform::RunOutput run_winget(const std::vector<std::string>& args) {
  std::optional<std::string> id;
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--id" || args[i] == "-q" || args[i] == "--query") id = args[i + 1];
  // An id that was never given compares unequal to the package name, so it takes this branch too.
  if (args.empty() || args[0] != "install" || id != kFfmpegPackage) {
    platform::RunOutput out;
    out.out = "No package found matching input criteria.\n";
    out.exit_code = kNoPackageFound;
    return out;
  }
  return install_ffmpeg_package();
}

ConsoleRun run_cmd(const platform::RunRequest& req) {
  const auto& a = req.argv;
  ConsoleRun run;
  if (a.size() < 3 || (a[1] != "/c" && a[1] != "/k")) return run;  // an interactive prompt: nothing to do
  if (a[2] == "start" && a.size() >= 5) {
    // start <title> <program> <args...>: the program runs in a console window of its own.
    run.window_title = a[3];
    // For {"cmd", "/c", "start", "T", "cmd", "/k", "echo", "hi"} the title is "T" and the text run
    // is "echo hi". Another program still gets its title, with a default result.
    if (a.size() >= 7 && (a[4] == "cmd" || a[4] == "cmd.exe") && (a[5] == "/k" || a[5] == "/c"))
      run.result = run_command_text(joined(a, 6));
    return run;
  }
  run.result = run_command_text(joined(a, 2));
  return run;
}

}  // namespace sim
