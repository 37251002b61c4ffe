// Opening what the dock, the launcher and the start panel ask for: a file, folder, program, web
// address or shell location, with optional arguments for a program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/system.h"
#include "state/lang.h"

namespace dock {

// The error of a target that is not opened.
inline constexpr state::TextTriple kCouldNotOpen{"Couldn't open", "No se pudo abrir", "Impossible d'ouvrir"};

// Everything before the last component of a Windows or POSIX path, without the separators in
// between ("C:\Tools\app.exe" gives "C:\Tools", "C:\app.exe" gives "C:\"); empty when the path
// has no parent ("app.exe", "D:\").
std::string parent_folder(std::string_view path);

// The parameter string of a program: each argument in double quotes with its quotes and the
// backslashes before them escaped, so the program reads back exactly these arguments; one blank
// between them.
std::string shell_parameters(const std::vector<std::string>& args);

// "shell:", "::" and "ms-" targets go to Explorer alone (the arguments are dropped); anything
// else is opened by the shell with the parameter string, in the target's parent folder. The
// error is the system's text when Explorer cannot start, else "Couldn't open" in the UI language.
base::Status open_path(platform::Processes& processes, const std::string& target, const std::vector<std::string>& args);

}  // namespace dock
