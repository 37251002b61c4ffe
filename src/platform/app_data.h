// The program's own folder in the user's roaming application data (%APPDATA%\<identifier>),
// the one place every part of the program takes it from.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/path_text.h"
#include "platform/system.h"

namespace platform {

inline base::Result<std::filesystem::path> app_data_folder(Files& files, std::string_view identifier) {
  QB_TRY(roaming, files.known_folder(KnownFolder::kRoamingAppData));
  return *roaming / base::to_path(identifier);
}

}  // namespace platform
