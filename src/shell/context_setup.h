// The shell's setup made from the context record it is built with.
#pragma once

#include "context/app_context.h"
#include "shell/shell_core.h"

namespace shell {

// The declared windows become window options; identity, permissions, icon and page-API scripts
// are taken over; the record itself is kept.
ShellSetup setup_from_context(context::AppContext ctx, std::vector<std::string> plugins);

WindowOptions window_options(const context::WindowDecl& decl);

}  // namespace shell
