#include "base/os/process_limits.h"

namespace base::os {

// Windows puts no lower limit on a process's handles (files and sockets among them) than the
// one of every process, 2^24 of them, and none that a process could raise.
Result<std::uint64_t> raise_open_file_limit() { return std::uint64_t{1} << 24; }

}  // namespace base::os
