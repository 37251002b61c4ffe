// The Files and Sync areas: known folders, DPAPI, the user's language and name, file security,
// the environment, and named mutexes.
#pragma once

#include "platform/system.h"

namespace win32 {

class WinFiles final : public platform::Files {
 public:
  base::Result<std::filesystem::path> known_folder(platform::KnownFolder id) override;
  base::Result<std::string> protect(const std::string& plain) override;
  base::Result<std::string> unprotect(const std::string& blob) override;
  std::string ui_language() override;
  std::string user_name() override;
  base::Result<bool> users_can_write(const std::filesystem::path& path) override;
  base::Status restrict_to_administrators(const std::filesystem::path& folder) override;
  base::Result<bool> owned_by_administrators(const std::filesystem::path& path) override;
  std::optional<std::string> environment_variable(const std::string& name) override;
};

class WinSync final : public platform::Sync {
 public:
  platform::MutexResult create_mutex(const std::string& name) override;
};

}  // namespace win32
