// The sim's taskkill: "/PID <n>" ends that process (with "/T" its descendants too) and takes its
// windows away; exit code 128 when there is no such process.
#pragma once

#include <optional>

#include "platform/system.h"

namespace sim {

class SimProcesses;

// nullopt for a command line without "/PID <n>" (left to the default answer).
std::optional<platform::RunOutput> answer_taskkill(SimProcesses& processes, const platform::RunRequest& req);

}  // namespace sim
