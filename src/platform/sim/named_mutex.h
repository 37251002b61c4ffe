// Named mutexes across processes, like CreateMutexW: a lock file per name under one folder.
// Every open handle holds a shared flock on the name's file; the creator is whoever finds no
// other holder, tested under a short exclusive lock of a guard file so that two creators
// cannot both win. The locks go with the process.
#pragma once

#include <filesystem>
#include <string>

#include "platform/system.h"

namespace sim {

// A file name for a mutex name: letters, digits and '-' kept, everything else as %XX, long
// names shortened with a hash. Distinct names give distinct files.
std::string mutex_file_name(const std::string& name);

platform::MutexResult create_named_mutex(const std::filesystem::path& dir, const std::string& name);

}  // namespace sim
