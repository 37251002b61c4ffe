// Limits the operating system puts on this process. Each system has its own implementation file
// beside this one.
#pragma once

#include <cstdint>

#include "base/result.h"

namespace base::os {

// Raises the number of files and sockets the process may hold open to the most the system
// allows it, so that a flood of connections meets the servers' own bounds first. Returns the
// limit now in force.
Result<std::uint64_t> raise_open_file_limit();

}  // namespace base::os
