// The sim's reg.exe: "reg add", "reg delete" and "reg query" on the registry model, with the
// exit codes and much of the text of the Windows program (English messages).
#pragma once

#include "platform/system.h"

namespace sim {

class SimRegistry;

// argv[0] is the program ("reg", "REG.EXE"); stdin_data answers the Yes/No prompts.
platform::RunOutput run_reg(SimRegistry& registry, const platform::RunRequest& req);

}  // namespace sim
